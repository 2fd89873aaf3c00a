/*
 * Implements the edit controller. It keeps a normalized value for each property plus the bypass
 * and program switches, tells hosts how to name, show, parse and group them, and reports editor
 * moves and program changes through the host's component handler. State arrives in two steps:
 * setComponentState takes the processor's state as the truth, and setState then adds back only the
 * values this side marked as edited. getState writes the values together with those marks.
 * Messages from the processor, arriving through notify, supply the sample rate used for value text
 * and the Unheard set, and Take keeps that set in step with Values.
 */
#include "vst3/Vst3Controller.h"
#include "plugin/Bypass.h"
#include "plugin/HostRules.h"
#include "plugin/PropertyState.h"
#include "vst3/Vst3Stream.h"
#include "vst3/Vst3Text.h"
#include "vst3/Vst3View.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace KestrelVst3 {

namespace {

// ParamID is unsigned, so a negative index cast to it is also rejected here.
bool Known(ParamID id) {
    return id < static_cast<ParamID>(KestrelPointKinds);
}

// The program list's id: the parameter's, as hosts expect of a list with one parameter.
constexpr ProgramListID ProgramList = KestrelProgramIndex;

// Spreads the programs evenly over [0, 1]: with 5 programs, program 2 maps to 2 / 4 = 0.5.
double ProgramNormalized(int program) {
    return static_cast<double>(program) / (KestrelProgramCount - 1);
}

} // namespace

CController::CController() {
    // Starts from the machine's defaults, then sets bypass to off and the program to the first.
    for (int i = 0; i < KestrelPropertyCount; i++)
        Values[i] = CKestrel::DefaultValue(i);
    Values[KestrelBypassIndex] = 0;
    Values[KestrelProgramIndex] = 0;
}

CController::~CController() {
    if (Handler) Handler->release();
}

tresult PLUGIN_API CController::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (Is(iid, FUnknown_iid, static_cast<IEditController*>(this), obj) ||
        Is(iid, IPluginBase_iid, static_cast<IEditController*>(this), obj) ||
        Is(iid, IEditController_iid, static_cast<IEditController*>(this), obj) ||
        Is(iid, IConnectionPoint_iid, static_cast<IConnectionPoint*>(this), obj) ||
        Is(iid, IUnitInfo_iid, static_cast<IUnitInfo*>(this), obj))
        return Found(obj);
    return NotFound(obj);
}

tresult PLUGIN_API CController::notify(IMessage* message) {
    int64 said = 0;
    // The Unheard message is tried first; a message that matches neither ID gets kResultFalse.
    if (ReadMessage(message, UnheardMessage, UnheardAttribute, said)) {
        Unheard = CUnheard::Find(said);
        return kResultOk;
    }
    if (!ReadMessage(message, RateMessage, RateAttribute, said)) return kResultFalse;
    // A rate outside 1 … 0x7FFFFFFF is ignored and the previous Rate kept, so the int cast cannot
    // overflow.
    if (said > 0 && said <= 0x7FFFFFFF) Rate = static_cast<int>(said);
    return kResultOk;
}

// Every change to Values goes through here, so the Unheard set, once the processor has sent one,
// sees the same value.
void CController::Take(int index, double value) {
    Values[index] = value;
    if (Unheard) Unheard->Set(index, value);
}

// Releases host objects at terminate rather than at destruction, and nulls Handler so later edits
// reach no released object.
tresult PLUGIN_API CController::terminate() {
    Link.Forget();
    Unheard.reset();
    if (Handler) Handler->release();
    Handler = nullptr;
    return kResultOk;
}

// own is true for the controller's own state (setState) and false for the processor's
// (setComponentState).
tresult CController::TakeValues(IBStream* state, bool own) {
    try {
        std::vector<unsigned char> bytes;
        if (!ReadAll(state, bytes)) return kResultFalse;
        // An empty state of the controller's own is accepted and changes nothing.
        if (bytes.empty() && own) return kResultOk;
        double values[KestrelPropertyCount];
        int held = 0;
        if (!KestrelParseState(bytes.data(), bytes.size(), values, KestrelPropertyCount, &held))
            return kResultFalse;
        const SKestrelSwitches switches = KestrelReadSwitches(bytes.data(), bytes.size());
        // The processor's state is the truth; the controller's own adds only the values
        // set here, which the processor may not have had before the save. (Hosts that pass
        // their own changes to the controller late leave its other values stale.)
        const int64_t taken = own ? switches.Edited : -1;
        for (int i = 0; i < held && i < KestrelPropertyCount; i++)
            if (taken < 0 || ((taken >> i) & 1))
                setParamNormalized(static_cast<ParamID>(i), values[i]);
        // The controller's own state carries its marks forward; the processor's state clears them.
        Edited = own && taken >= 0 ? static_cast<uint32_t>(taken) : 0;
        if (taken < 0 || ((taken >> KestrelBypassIndex) & 1))
            Values[KestrelBypassIndex] = switches.Bypassed ? 1 : 0;
        // The controller's own state never moves the program; the processor's does, clamped to the
        // last program.
        if (own && taken >= 0) return kResultOk;
        Values[KestrelProgramIndex] =
            ProgramNormalized(std::min(switches.Program, KestrelProgramCount - 1));
        return kResultOk;
    } catch (...) {
        return kInternalError;
    }
}

tresult PLUGIN_API CController::setComponentState(IBStream* state) {
    return TakeValues(state, false);
}

// The values the editor moved stay marked until the processor's state comes again.

tresult PLUGIN_API CController::setState(IBStream* state) {
    return TakeValues(state, true);
}

tresult PLUGIN_API CController::getState(IBStream* state) {
    try {
        // Writes the values, then the bypass, the program number and the Edited marks, in the
        // layout TakeValues reads back.
        std::vector<unsigned char> bytes = KestrelWriteValues(Values, KestrelPropertyCount);
        KestrelAppendSwitches(bytes, {Values[KestrelBypassIndex] != 0,
                                      KestrelProgramOf(Values[KestrelProgramIndex]), Edited});
        return WriteAll(state, bytes) ? kResultOk : kResultFalse;
    } catch (...) {
        return kInternalError;
    }
}

tresult PLUGIN_API CController::getParameterInfo(int32 index, ParameterInfo& info) {
    if (index < 0 || index >= KestrelPointKinds) return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.id = static_cast<ParamID>(index);
    info.unitId = kRootUnitId;
    if (index == KestrelBypassIndex) { // the host's switch: hosts show it as their own
        ToUtf16(info.title, "Bypass");
        ToUtf16(info.shortTitle, "Bypass");
        info.stepCount = 1;
        info.flags = kCanAutomate | kIsBypass;
        return kResultOk;
    }
    if (index == KestrelProgramIndex) { // hosts show it as their program menu
        ToUtf16(info.title, "Program");
        ToUtf16(info.shortTitle, "Program");
        // A step count one below the program count gives a list of KestrelProgramCount entries.
        info.stepCount = KestrelProgramCount - 1;
        info.flags = kCanAutomate | kIsList | kIsProgramChange;
        return kResultOk;
    }
    ToUtf16(info.title, KestrelPropertyNames[index]);
    ToUtf16(info.shortTitle, KestrelParameters[index].ShortName);
    ToUtf16(info.units, CKestrel::Unit(index));
    // A step count of 0 makes the parameter continuous.
    info.stepCount = 0;
    info.defaultNormalizedValue = CKestrel::DefaultValue(index);
    info.flags = kCanAutomate;
    return kResultOk;
}

tresult PLUGIN_API CController::getParamStringByValue(ParamID id, ParamValue value,
                                                      String128 string) {
    if (!Known(id) || !string) return kInvalidArgument;
    // Bypass and program skip the machine's formatter; other ids are formatted with Rate, so text
    // that depends on the rate follows the rate the processor reported.
    if (id == KestrelBypassIndex) return ToUtf16(string, 128, KestrelBypassText(value)), kResultOk;
    if (id == KestrelProgramIndex)
        return ToUtf16(string, 128, KestrelProgramName(KestrelProgramOf(value))), kResultOk;
    char text[MachineTextSize];
    CKestrel::FormatValue(static_cast<int>(id), value, Rate, text);
    ToUtf16(string, 128, text);
    return kResultOk;
}

tresult PLUGIN_API CController::getParamValueByString(ParamID id, TChar* string,
                                                      ParamValue& value) {
    if (!Known(id) || !string) return kInvalidArgument;
    const std::string text = FromUtf16(string, 128);
    if (id == KestrelBypassIndex)
        return KestrelParseBypass(text.c_str(), &value) ? kResultOk : kResultFalse;
    if (id == KestrelProgramIndex) {
        for (int p = 0; p < KestrelProgramCount; p++)
            if (text == KestrelProgramName(p)) return value = ProgramNormalized(p), kResultOk;
        return kResultFalse;
    }
    double v = 0;
    if (!CKestrel::ParseValue(static_cast<int>(id), text.c_str(), Rate, &v)) return kResultFalse;
    value = v;
    return kResultOk;
}

ParamValue PLUGIN_API CController::getParamNormalized(ParamID id) {
    return Known(id) ? Values[id] : 0.0;
}

tresult PLUGIN_API CController::setParamNormalized(ParamID id, ParamValue value) {
    if (!Known(id)) return kInvalidArgument;
    // A host sends anything: the machine's rule, [0, 1] and nothing for NaN or ±inf.
    double held = 0;
    // A value KestrelHostValue rejects is dropped but still reported as handled.
    if (!KestrelHostValue(value, &held)) return kResultOk;
    if (id == KestrelProgramIndex) {
        // Only a change of program is one: hosts send the value in force again.
        const int program = KestrelProgramOf(held);
        // Compares program numbers rather than raw values, so a value that maps to the program in
        // force changes nothing.
        if (program == KestrelProgramOf(Values[id])) return kResultOk;
        Take(KestrelProgramIndex, ProgramNormalized(program));
        // The values that change reach the host as edits, which it shows, records and
        // saves with the session. (A restartComponent from here deadlocks hosts that call
        // this under a lock their handler takes; changes the processor would report
        // instead come back late and undo the user's next move.)
        for (int i = 0; i < KestrelPropertyCount; i++) {
            // Only properties whose value the program changes are taken and sent, each as its own
            // begin, perform and end edit.
            const double v = KestrelProgramValue(program, i);
            if (v == Values[i]) continue;
            Take(i, v);
            if (Handler) {
                Handler->beginEdit(static_cast<ParamID>(i));
                Handler->performEdit(static_cast<ParamID>(i), v);
                Handler->endEdit(static_cast<ParamID>(i));
            }
        }
        return kResultOk;
    }
    // Bypass snaps to 0 or 1 at 0.5; other values pass through as held.
    const double v = id == KestrelBypassIndex ? (held >= 0.5 ? 1 : 0) : held;
    // A change of the host's own is marked; the host echoing a value back is none.
    if (id <= KestrelBypassIndex && v != Values[id]) {
        Edited |= 1u << id;
        Take(id, v);
    }
    return kResultOk;
}

tresult PLUGIN_API CController::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    // There is one unit, the root, and it owns the program list.
    if (unitIndex != 0) return kResultFalse;
    std::memset(&info, 0, sizeof info);
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    ToUtf16(info.name, "Root");
    info.programListId = ProgramList;
    return kResultOk;
}

tresult PLUGIN_API CController::getProgramListInfo(int32 listIndex, ProgramListInfo& info) {
    if (listIndex != 0) return kResultFalse;
    std::memset(&info, 0, sizeof info);
    info.id = ProgramList;
    ToUtf16(info.name, "Factory Presets");
    info.programCount = KestrelProgramCount;
    return kResultOk;
}

tresult PLUGIN_API CController::getProgramName(ProgramListID listId, int32 programIndex,
                                               String128 name) {
    if (listId != ProgramList || programIndex < 0 || programIndex >= KestrelProgramCount || !name)
        return kResultFalse;
    ToUtf16(name, 128, KestrelProgramName(programIndex));
    return kResultOk;
}

tresult PLUGIN_API CController::getProgramInfo(ProgramListID listId, int32 programIndex,
                                               CString attributeId, String128 attributeValue) {
    // Program 0 has no preset entry, so it gets no attribute; program p reads the bank of preset p
    // − 1.
    if (listId != ProgramList || programIndex < 1 || programIndex >= KestrelProgramCount ||
        !attributeId || !attributeValue || std::strcmp(attributeId, "MusicalInstrument") != 0)
        return kResultFalse;
    ToUtf16(attributeValue, 128, KestrelPresetBanks[KestrelPresets[programIndex - 1].Bank]);
    return kResultOk;
}

tresult PLUGIN_API CController::setComponentHandler(IComponentHandler* handler) {
    // Adds the new reference before releasing the old one, so passing the handler already held
    // keeps it alive.
    if (handler) handler->addRef();
    if (Handler) Handler->release();
    Handler = handler;
    return kResultOk;
}

IPlugView* PLUGIN_API CController::createView(FIDString name) {
    try {
        // Only the view named "editor" is offered.
        if (!name || std::strcmp(name, "editor") != 0) return nullptr;
        return new CView(this);
    } catch (...) {
        return nullptr;
    }
}

void CController::BeginEdit(int index) {
    if (Handler) Handler->beginEdit(static_cast<ParamID>(index));
}

// The editor calls BeginEdit, then PerformEdit for each move, then EndEdit; PerformEdit marks the
// value, so a later setState restores it over the processor's.
void CController::PerformEdit(int index, double value) {
    Take(index, value);
    Edited |= 1u << index;
    if (Handler) Handler->performEdit(static_cast<ParamID>(index), value);
}

void CController::EndEdit(int index) {
    if (Handler) Handler->endEdit(static_cast<ParamID>(index));
}

} // namespace KestrelVst3
