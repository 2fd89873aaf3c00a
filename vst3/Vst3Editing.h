// The VST 3 edit side: the controller, its units and program list, the host's component
// handler, the view, its frame and content scale, and the Linux run loop that serves the
// view.
#pragma once

#include "vst3/Vst3Audio.h"

namespace Steinberg {

// The width is right minus left and the height is bottom minus top, e.g. left 0 and right 640 is
// 640 wide.
struct ViewRect {
    int32 left, top, right, bottom;
};

// Declared ahead so that IPlugView::setFrame can name the frame type before its full declaration.
class IPlugFrame;

class IPlugView : public FUnknown {
public:
    virtual tresult PLUGIN_API isPlatformTypeSupported(FIDString type) = 0;
    // parent is a native window of the platform type named by type; isPlatformTypeSupported is the
    // host's check before it attaches, and removed detaches the view.
    virtual tresult PLUGIN_API attached(void* parent, FIDString type) = 0;
    virtual tresult PLUGIN_API removed() = 0;
    virtual tresult PLUGIN_API onWheel(float distance) = 0;
    virtual tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    // getSize reports the view's current size, onSize carries the size the host gives it, and
    // checkSizeConstraint may adjust the rect to a size the view allows.
    virtual tresult PLUGIN_API getSize(ViewRect* size) = 0;
    virtual tresult PLUGIN_API onSize(ViewRect* newSize) = 0;
    virtual tresult PLUGIN_API onFocus(TBool state) = 0;
    // The frame set here is the one the view calls resizeView on to ask the host for a new size.
    virtual tresult PLUGIN_API setFrame(IPlugFrame* frame) = 0;
    virtual tresult PLUGIN_API canResize() = 0;
    virtual tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) = 0;
};

class IPlugFrame : public FUnknown {
public:
    virtual tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

class IPlugViewContentScaleSupport : public FUnknown {
public:
    // A factor of 1.5 draws a 400-wide layout across 600 pixels.
    virtual tresult PLUGIN_API setContentScaleFactor(float factor) = 0;
};

namespace Linux {
using TimerInterval = uint64;
using FileDescriptor = int;

// The view has no loop of its own here: it registers handlers with the host's IRunLoop, and
// onFDIsSet is called for a descriptor that was registered with it.
class IEventHandler : public FUnknown {
public:
    virtual void PLUGIN_API onFDIsSet(FileDescriptor fd) = 0;
};

class ITimerHandler : public FUnknown {
public:
    virtual void PLUGIN_API onTimer() = 0;
};

class IRunLoop : public FUnknown {
public:
    virtual tresult PLUGIN_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult PLUGIN_API unregisterEventHandler(IEventHandler* handler) = 0;
    // The interval is in milliseconds, e.g. 16 gives about sixty onTimer calls a second.
    virtual tresult PLUGIN_API registerTimer(ITimerHandler* handler, TimerInterval ms) = 0;
    virtual tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) = 0;
};

// Each id is four 32-bit words; queryInterface answers for an interface only when the asked id
// matches its id.
constexpr SUid IRunLoop_iid = MakeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
constexpr SUid IEventHandler_iid = MakeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
constexpr SUid ITimerHandler_iid = MakeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
} // namespace Linux

namespace Vst {

// Bit flags ORed into ParameterInfo::flags, e.g. an automatable bypass switch is kCanAutomate |
// kIsBypass = 0x10001, and a program list parameter is kIsList | kIsProgramChange = 0x8008.
enum {
    kCanAutomate = 0x1,
    kIsReadOnly = 0x2,
    kIsList = 0x8,
    kIsProgramChange = 0x8000,
    kIsBypass = 0x10000
};
// The root unit has id 0, and its parent is kNoParentUnitId.
enum { kRootUnitId = 0, kNoParentUnitId = -1 };

using UnitID = int32;
using ProgramListID = int32;
using CString = const char8*;

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};
// String128 is 128 UTF-16 units, 256 bytes, so 4 + 4 + 256 + 4 = 268.
static_assert(sizeof(UnitInfo) == 268, "UnitInfo is 268 bytes on every target");

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};
// 4 + 256 + 4 = 264.
static_assert(sizeof(ProgramListInfo) == 264, "ProgramListInfo is 264 bytes on every target");

// Programs are addressed by list id and index; getProgramInfo returns the text of one named
// attribute of a program.
class IUnitInfo : public FUnknown {
public:
    virtual int32 PLUGIN_API getUnitCount() = 0;
    virtual tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 PLUGIN_API getProgramListCount() = 0;
    virtual tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex,
                                              String128 name) = 0;
    virtual tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex,
                                              CString attributeId, String128 attributeValue) = 0;
    virtual tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex,
                                                   int16 midiPitch, String128 name) = 0;
    virtual UnitID PLUGIN_API getSelectedUnit() = 0;
    virtual tresult PLUGIN_API selectUnit(UnitID unitId) = 0;
    virtual tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex,
                                            int32 channel, UnitID& unitId) = 0;
    virtual tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                                  IBStream* data) = 0;
};

constexpr SUid IUnitInfo_iid = MakeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

struct ParameterInfo {
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // stepCount 0 means a continuous value, and n gives n + 1 discrete positions, e.g. 1 for an
    // on/off switch.
    int32 stepCount;
    ParamValue defaultNormalizedValue;
    int32 unitId;
    int32 flags;
};
// 4 + 3 × 256 = 772, and stepCount brings it to 776; the double then starts at an 8-byte boundary
// and ends at 784, and unitId and flags bring it to 792.
static_assert(sizeof(ParameterInfo) == 792, "ParameterInfo is 792 bytes on every target");

// Each gesture is bracketed: beginEdit, any number of performEdit calls with normalized values,
// then endEdit. The controller's BeginEdit, PerformEdit and EndEdit forward the editor's gestures
// here.
class IComponentHandler : public FUnknown {
public:
    virtual tresult PLUGIN_API beginEdit(ParamID id) = 0;
    virtual tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult PLUGIN_API endEdit(ParamID id) = 0;
    virtual tresult PLUGIN_API restartComponent(int32 flags) = 0;
};

class IEditController : public IPluginBase {
public:
    // setComponentState receives the processor's state, while setState and getState carry the
    // controller's own.
    virtual tresult PLUGIN_API setComponentState(IBStream* state) = 0;
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;
    virtual int32 PLUGIN_API getParameterCount() = 0;
    virtual tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string) = 0;
    virtual tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string,
                                                     ParamValue& valueNormalized) = 0;
    virtual ParamValue PLUGIN_API normalizedParamToPlain(ParamID id,
                                                         ParamValue valueNormalized) = 0;
    virtual ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    // Normalized values run from 0 to 1.
    virtual ParamValue PLUGIN_API getParamNormalized(ParamID id) = 0;
    virtual tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* PLUGIN_API createView(FIDString name) = 0;
};

constexpr SUid IEditController_iid = MakeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
constexpr SUid IComponentHandler_iid = MakeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

} // namespace Vst

constexpr SUid IPlugView_iid = MakeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
constexpr SUid IPlugFrame_iid = MakeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
constexpr SUid IPlugViewContentScaleSupport_iid =
    MakeUid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

} // namespace Steinberg
