// The VST 3 edit controller: the fourteen parameters (ids 0 … 13 in the VST 2 order), the
// host's bypass switch (14) and the program list's parameter (15), their texts, the one
// unit with the factory presets as its program list, the processor's state read back,
// and the editor. UI thread (setParamNormalized from a host's audio thread too); no lock:
// it shares with the processor only what the host passes between them and the values it
// took that the processor has not heard yet (CUnheard, atomics).
#pragma once

#include "editor/ModelEditor.h"
#include "plugin/BlockSplitter.h"
#include "reverb/Kestrel.h"
#include "vst3/Vst3Connection.h"
#include "vst3/Vst3Editing.h"
#include "vst3/Vst3Object.h"
#include "vst3/Vst3Unheard.h"

namespace KestrelVst3 {

using namespace Steinberg::Vst;

class CController final : public CObject<IEditController>,
                          public IConnectionPoint,
                          public IUnitInfo,
                          public CKestrelEditorLink {
public:
    CController();
    ~CController() override;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return CObject::addRef(); }
    uint32 PLUGIN_API release() override { return CObject::release(); }

    tresult PLUGIN_API initialize(FUnknown* context) override {
        Link.Begin(context);
        return kResultOk;
    }
    tresult PLUGIN_API terminate() override;
    tresult PLUGIN_API setComponentState(IBStream* state) override;
    // The controller's own state is its view of the values, in the processor's format,
    // with a word that marks the values (and the bypass switch) the host or the editor set here
    // since the processor's state came: a host that never ran the processor between such a change
    // and saving saves a stale processor state, and this brings those values back, as
    // the host sends the controller's values to the processor after loading. Only those:
    // the others may be stale here (a host that passes its own changes to the controller
    // late, or a program's values the processor took). Empty: nothing changes; no mark
    // (an older state): all.
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;
    int32 PLUGIN_API getParameterCount() override { return KestrelPointKinds; }
    // A program chosen here sets the controller's fourteen values to the program's and
    // tells the host of those that change, as edits; the processor sets its own.
    tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) override;
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue value,
                                             String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string, ParamValue& value) override;
    // Plain values are the normalized ones, as the VST 2 plug-in's parameters are.
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID, ParamValue value) override {
        return value;
    }
    ParamValue PLUGIN_API plainParamToNormalized(ParamID, ParamValue value) override {
        return value;
    }
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override;
    IPlugView* PLUGIN_API createView(FIDString name) override;

    // The processor's connection: it tells the rate it runs at, for the texts and the
    // editor, and the token of the values this side took that it has not heard yet.
    tresult PLUGIN_API connect(IConnectionPoint* other) override { return Link.Connect(other); }
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override {
        return Link.Disconnect(other);
    }
    tresult PLUGIN_API notify(IMessage* message) override;

    // IUnitInfo: one root unit, whose program list (id 15, the parameter's) is "Default"
    // and then the factory presets, each with its bank as its "MusicalInstrument".
    int32 PLUGIN_API getUnitCount() override { return 1; }
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) override;
    int32 PLUGIN_API getProgramListCount() override { return 1; }
    tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
    tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex,
                                      String128 name) override;
    tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                      String128 attributeValue) override;
    tresult PLUGIN_API hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
    tresult PLUGIN_API getProgramPitchName(ProgramListID, int32, int16, String128) override {
        return kResultFalse;
    }
    UnitID PLUGIN_API getSelectedUnit() override { return kRootUnitId; }
    tresult PLUGIN_API selectUnit(UnitID unitId) override {
        return unitId == kRootUnitId ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API getUnitByBus(MediaType, BusDirection, int32, int32,
                                    UnitID& unitId) override {
        unitId = kRootUnitId;
        return kResultOk;
    }
    tresult PLUGIN_API setUnitProgramData(int32, int32, IBStream*) override {
        return kNotImplemented;
    }

    // CKestrelEditorLink: the editor's values are these; its gestures go to the handler.
    double GetValue(int index) override { return Values[index]; }
    int GetSampleRate() override { return Rate; }
    void BeginEdit(int index) override;
    void PerformEdit(int index, double value) override;
    void EndEdit(int index) override;

private:
    // A property block's values into the parameters; a bad block changes nothing. own:
    // the controller's own state (above), else the processor's.
    tresult TakeValues(IBStream* state, bool own);
    // A value taken here: stored, and told to the processor until it hears it from the host.
    void Take(int index, double value);

    double Values[KestrelPointKinds]; // then the bypass switch, 0 or 1, and the program
    // The processor's rate, as its messages tell; the Cutoff's texts and the editor use it.
    // Until one comes (a host that never connects the halves), the shell's default.
    int Rate = KestrelDefaultSampleRate;
    // Bit i: value i (the bypass switch too) was set here since the processor's state came.
    uint32_t Edited = 0;
    CConnection Link;
    std::shared_ptr<CUnheard> Unheard; // the connected processor's, once it tells
    IComponentHandler* Handler = nullptr;
};

} // namespace KestrelVst3
