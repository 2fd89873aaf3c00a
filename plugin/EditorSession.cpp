/*
 * Builds, serves and closes one embedded editor. Open makes the model editor inside the host's
 * window; on Windows it also files the session under the editor's window and starts a 33 ms timer,
 * whose callback finds the session there and calls Serve, then Rescaled. Close undoes both before
 * the editor goes. The scale stays 0 until first needed; a host's scale stops the desktop being
 * followed.
 */
#include "plugin/EditorSession.h"
#include "plugin/SharedArtwork.h"
#if !defined(_WIN32)
#include "platform/NativeParent.h"
#include "platform/Presenter.h"
#endif

#include <algorithm>
#include <map>

namespace {

#if defined(_WIN32)
constexpr UINT_PTR IdleTimer = 0x4B56;
// The sessions with an open editor, by the editor's window: their timer's way back.
std::map<HWND, CEditorSession*>& Sessions() {
    static std::map<HWND, CEditorSession*> sessions;
    return sessions;
}
// A tick that finds no session for its window, as after Close, does nothing.
void CALLBACK IdleTick(HWND window, UINT, UINT_PTR, DWORD) {
    auto it = Sessions().find(window);
    if (it == Sessions().end()) return;
    CEditorSession* session = it->second;
    try {
        if (session->Serve() && session->Rescaled) session->Rescaled();
    } catch (...) { // nothing crosses into the host's message loop
    }
}
#endif

} // namespace

bool CEditorSession::SetHostScale(double factor) {
    double scale = 0;
    // A refused factor leaves the current scale as it was.
    if (!ScaleWatch.FromHost(factor, &scale)) return false;
    SetScale(scale);
    return true;
}

void CEditorSession::SetScale(double scale) {
    Scale = scale;
    // With no editor open, the scale is only kept: Width, Height and the next Open use it.
    if (!Editor) return;
#if !defined(_WIN32)
    KestrelResizeNativeParent(Parent, Width(), Height());
#endif
    Editor->SetScale(Scale);
}

double CEditorSession::GetScale() {
    if (!Scale) Scale = KestrelEditorScale(nullptr);
    return Scale;
}

bool CEditorSession::Open(uintptr_t hostWindow, CKestrelEditorLink* link) {
    Close();
    if (!hostWindow) return false;
#if defined(_WIN32)
    // Only an unset scale is taken from the host window's DPI, so a host's earlier scale stands.
    if (!Scale) Scale = KestrelEditorScale(reinterpret_cast<void*>(hostWindow));
    Editor = std::make_unique<CModelEditor>(reinterpret_cast<HWND>(hostWindow), link,
                                            KestrelSharedArtwork());
    Editor->SetScale(Scale);
    HWND window = Editor->GetEditorWindow();
    Sessions()[window] = this;
    SetTimer(window, IdleTimer, 33, IdleTick);
#else
    // The parent is sized at the scale before the editor is built inside it.
    Parent = KestrelAttachNativeParent(hostWindow, Width(), Height());
    Editor = std::make_unique<CModelEditor>(Parent, link, KestrelSharedArtwork());
    Editor->SetScale(GetScale());
    KestrelPumpEvents(Parent);
#endif
    return true;
}

void CEditorSession::Close() {
#if defined(_WIN32)
    // The timer stops and the map entry goes before the editor is destroyed, so no tick reaches a
    // freed window.
    if (Editor) {
        HWND window = Editor->GetEditorWindow();
        KillTimer(window, IdleTimer);
        Sessions().erase(window);
    }
    Editor.reset();
#else
    Editor.reset();
    if (Parent) KestrelDetachNativeParent(Parent);
    Parent = nullptr;
#endif
}

int CEditorSession::Descriptor() const {
#if defined(_WIN32)
    return -1;
#else
    return Parent ? KestrelNativeParentDescriptor(Parent) : -1;
#endif
}

bool CEditorSession::Serve() {
    if (!Editor) return false;
    Editor->OnIdle();
    // The current scale is passed in, so an unchanged desktop leaves it as it is.
    double scale = Scale;
#if defined(_WIN32)
    const bool rescaled = ScaleWatch.Changed(Editor->GetEditorWindow(), Scale, &scale);
    if (rescaled) SetScale(scale);
#else
    const bool rescaled = ScaleWatch.Changed(Parent, Scale, &scale);
    if (rescaled) SetScale(scale);
    KestrelPumpEvents(Parent); // this editor's session alone
#endif
    return rescaled;
}
