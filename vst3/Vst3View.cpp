/*
 * Hosts a fixed-size editor window held by Session inside the host's parent window. attached
 * checks the parent and platform type, then (outside Windows) takes the frame's run loop, opens
 * the session, and registers the session's descriptor and a 30 ms timer. removed undoes that
 * registration before the session closes. The size is always the session's: host size requests are
 * ignored, and size changes from the session, a DPI change or the host's scale go to the frame
 * through resizeView.
 */
#include "vst3/Vst3View.h"
#include "vst3/Vst3Controller.h"

#include <cstdint>
#include <cstring>

namespace KestrelVst3 {

namespace {

#if defined(_WIN32)
constexpr const char* PlatformType = "HWND";
#else
constexpr const char* PlatformType = "X11EmbedWindowID";
constexpr Linux::TimerInterval IdleMs = 30;
#endif

} // namespace

CView::CView(CController* controller) : Controller(controller) {
    // The view holds a reference on the controller for its whole life; the destructor releases it.
    Controller->addRef();
    Session.Rescaled = [this] { Resized(); }; // Windows: a monitor of another DPI
}

CView::~CView() {
    // Closes the window and drops the frame even when the host never called removed or
    // setFrame(nullptr).
    removed();
    setFrame(nullptr);
    Controller->release();
}

tresult PLUGIN_API CView::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (Is(iid, FUnknown_iid, static_cast<IPlugView*>(this), obj) ||
        Is(iid, IPlugView_iid, static_cast<IPlugView*>(this), obj) ||
        Is(iid, IPlugViewContentScaleSupport_iid, static_cast<IPlugViewContentScaleSupport*>(this),
           obj) ||
        Is(iid, Linux::IEventHandler_iid, static_cast<Linux::IEventHandler*>(this), obj) ||
        Is(iid, Linux::ITimerHandler_iid, static_cast<Linux::ITimerHandler*>(this), obj))
        return Found(obj);
    return NotFound(obj);
}

tresult PLUGIN_API CView::isPlatformTypeSupported(FIDString type) {
    return type && std::strcmp(type, PlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API CView::getSize(ViewRect* size) {
    if (!size) return kInvalidArgument;
    *size = ViewRect{0, 0, Session.Width(), Session.Height()};
    return kResultTrue;
}

tresult PLUGIN_API CView::onSize(ViewRect*) {
    return kResultTrue; // a fixed size: our window keeps it
}

tresult PLUGIN_API CView::checkSizeConstraint(ViewRect* rect) {
    if (!rect) return kInvalidArgument;
    // Any rect the host proposes is overwritten with the fixed size.
    getSize(rect);
    return kResultTrue;
}

tresult PLUGIN_API CView::setFrame(IPlugFrame* frame) {
    // Taking the new reference before releasing the old one keeps a frame set twice alive.
    if (frame) frame->addRef();
    if (Frame) Frame->release();
    Frame = frame;
    return kResultOk;
}

tresult PLUGIN_API CView::attached(void* parent, FIDString type) {
    try {
        if (!parent || isPlatformTypeSupported(type) != kResultTrue) return kInvalidArgument;
        // A second attached first closes the earlier window and its registrations.
        removed();
#if !defined(_WIN32)
        // A successful query leaves RunLoop with a reference that Unregister releases. With no
        // frame, RunLoop stays null.
        if (!Frame || Frame->queryInterface(Linux::IRunLoop_iid.Bytes,
                                            reinterpret_cast<void**>(&RunLoop)) != kResultOk)
            RunLoop = nullptr;
        if (!RunLoop) return kResultFalse; // nothing would ever draw it
#endif
        if (!Session.Open(reinterpret_cast<uintptr_t>(parent), Controller)) return kResultFalse;
#if !defined(_WIN32)
        const int fd = Session.Descriptor();
        // A negative descriptor means the session has none to watch, so only the timer is
        // registered.
        if (fd >= 0) RunLoop->registerEventHandler(static_cast<Linux::IEventHandler*>(this), fd);
        RunLoop->registerTimer(static_cast<Linux::ITimerHandler*>(this), IdleMs);
#endif
        return kResultOk;
    } catch (...) {
        // Undoes whatever part of the attach succeeded before the throw.
        removed();
        return kInternalError;
    }
}

void CView::Unregister() {
    if (!RunLoop) return;
    RunLoop->unregisterEventHandler(static_cast<Linux::IEventHandler*>(this));
    RunLoop->unregisterTimer(static_cast<Linux::ITimerHandler*>(this));
    RunLoop->release();
    RunLoop = nullptr;
}

tresult PLUGIN_API CView::removed() {
    try {
        Unregister(); // before the display connection closes
        Session.Close();
        return kResultOk;
    } catch (...) {
        return kInternalError;
    }
}

// Exceptions are swallowed because this returns nothing to a caller. A true result from
// Session.Serve means the size changed.
void CView::Serve() {
    try {
        if (Session.Serve()) Resized();
    } catch (...) {
    }
}

void CView::Resized() {
    ViewRect rect{0, 0, Session.Width(), Session.Height()};
    // Without a frame, the host is not told of the new size.
    if (Frame) Frame->resizeView(this, &rect);
}

tresult PLUGIN_API CView::setContentScaleFactor(float factor) {
    try {
        const double before = Session.GetScale();
        if (!Session.SetHostScale(factor)) return kResultFalse;
        // The frame is told only when the effective scale changed; a host repeating the same
        // factor causes no resize.
        if (Session.GetScale() != before) Resized();
        return kResultTrue;
    } catch (...) {
        return kInternalError;
    }
}

} // namespace KestrelVst3
