// One open editor embedded in a host's window, for the formats that give the plug-in the
// window and call it back (VST 3, CLAP): the model editor, its window inside the host's,
// its scale, and what a host's run loop or timer serves. On Linux the editor
// is an X11 child of the host's window on a connection of its own, served only by
// Serve (the host's timer and the connection's descriptor); on Windows a child of the
// host's HWND, served by the host's message loop and a window timer of its own that
// calls Serve. UI thread only; no lock but the editor's own.
#pragma once

#include "editor/ModelEditor.h"
#include "plugin/EditorScale.h"

#include <cstdint>
#include <functional>
#include <memory>

class CEditorSession {
public:
    ~CEditorSession() { Close(); }

    // The host's scale call, open or not: false when refused (see CScaleWatch::FromHost),
    // else the editor is at that scale from now on.
    bool SetHostScale(double factor);
    double GetScale();
    // Pixels at the scale.
    int Width() { return KestrelScaledLength(KestrelEditorWidth, GetScale()); }
    int Height() { return KestrelScaledLength(KestrelEditorHeight, GetScale()); }

    // Builds the editor inside the host's window (an X11 Window id, or an HWND); false
    // when it could not. The link outlives the session.
    bool Open(uintptr_t hostWindow, CKestrelEditorLink* link);
    void Close();
    bool IsOpen() const { return Editor != nullptr; }
    // The display connection's descriptor, for the host's run loop (-1: none, Windows).
    int Descriptor() const;
    // The editor's idle: the model follows its link, draws, and this session's windows,
    // timers and connection are served. True when the desktop asked for another scale
    // (its resolution changed, or on Windows the monitor): the new size is Width ×
    // Height, and the caller tells its host.
    bool Serve();

    // Windows: called from the session's own timer when Serve rescaled the editor (the
    // monitor's DPI changed), for the owner to ask its host for the new size. UI thread.
    std::function<void()> Rescaled;

private:
    void SetScale(double scale);

    std::unique_ptr<CModelEditor> Editor;
    HWND Parent = nullptr; // Linux: our window inside the host's
    double Scale = 0;      // 0: chosen from the desktop when first asked
    CScaleWatch ScaleWatch;
};
