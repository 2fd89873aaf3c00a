// The VST 3 bundle's Windows DLL under Wine, as a Windows host loads it: the entry
// points, the factory, the same fixed input as the VST 2 DLL (compared with the Linux
// build's output), the texts, and the editor in a real Win32 window with a knob drag.
//
//   winhost3 BMKestrel.vst3 REFERENCE_FOLDER
#include "plugin/FormatIds.h"
#include "vst3/Vst3Host.h"

#include <windows.h>

#include "tests/windows/HostDesktop.h"
#include "tests/windows/WinCheck.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Vst3Test;

// Every check is counted, not fatal: the program stops early only when nothing later could run,
// returning 2 for missing arguments and 1 for an absent module, entry point or instance, and
// otherwise 0 only when no check failed.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: winhost3 BMKestrel.vst3 REFERENCE_FOLDER\n");
        return 2;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    Check(library != nullptr, "the module loads");
    if (!library) return 1;
    using Init = bool(PLUGIN_API*)();
    using Factory = IPluginFactory*(PLUGIN_API*)();
    auto init = reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(library, "InitDll")));
    auto getFactory = reinterpret_cast<Factory>(
        reinterpret_cast<void*>(GetProcAddress(library, "GetPluginFactory")));
    // ExitDll's export is only looked up here; InitDll and GetPluginFactory are the two that get
    // called.
    Check(init && getFactory && GetProcAddress(library, "ExitDll"),
          "GetPluginFactory, InitDll and ExitDll exported undecorated");
    if (!init || !getFactory) return 1;
    Check(init(), "InitDll");
    IPluginFactory* factory = getFactory();
    PClassInfo info{};
    // Exactly two classes are expected, with the processor at index 0, its 16 class-ID bytes
    // compared with the expected ID exactly as they lie in memory.
    Check(factory && factory->countClasses() == 2 && factory->getClassInfo(0, &info) == kResultOk &&
              std::memcmp(info.cid, KestrelVst3Processor.Bytes, 16) == 0 &&
              std::strcmp(info.name, "BM Kestrel") == 0,
          "the factory's processor class, its ID in the Windows layout");
    void* obj = nullptr;
    factory->createInstance(KestrelVst3Processor.Bytes, IComponent_iid.Bytes, &obj);
    auto* component = static_cast<IComponent*>(obj);
    factory->createInstance(KestrelVst3Controller.Bytes, IEditController_iid.Bytes, &obj);
    auto* controller = static_cast<IEditController*>(obj);
    Check(component && controller, "both classes made");
    if (!component || !controller) return 1;
    // Both halves are initialized with no host context.
    component->initialize(nullptr);
    controller->initialize(nullptr);
    IAudioProcessor* processor = nullptr;
    component->queryInterface(IAudioProcessor_iid.Bytes, reinterpret_cast<void**>(&processor));
    // Realtime, 32-bit float, at most 256 samples per block, 44100 Hz; the loop below never passes
    // more than 256.
    ProcessSetup setup{kRealtime, kSample32, 256, 44100.0};
    Check(processor && processor->setupProcessing(setup) == kResultOk, "setupProcessing");
    component->setActive(1);
    processor->setProcessing(1);

    const int frames = 20000;
    const std::vector<float> input = Input(frames);
    std::vector<float> output;
    // 20000 frames make 78 full blocks of 256 (19968 frames) and a last block of 32.
    for (int at = 0; at < frames; at += 256) {
        const int n = frames - at < 256 ? frames - at : 256;
        // The right channel is a copy of the left, and the same two arrays serve as input and
        // output, so the effect processes in place and l holds the left output afterwards.
        std::vector<float> l(input.begin() + at, input.begin() + at + n), r = l;
        float* channels[2] = {l.data(), r.data()};
        AudioBusBuffers in{}, out{};
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = out.channelBuffers32 = channels;
        ProcessData data{};
        data.symbolicSampleSize = kSample32;
        data.numSamples = n;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        processor->process(data);
        // Only the left channel is collected for the comparison.
        output.insert(output.end(), l.begin(), l.end());
    }
    CheckAgainstLinux(output, argv[2], "VST 3");
    String128 text{};
    // Parameter 8 at the normalized value 0.5 must read exactly "20m", ending at index 3.
    controller->getParamStringByValue(8, 0.5, text); // Room Width
    Check(text[0] == u'2' && text[1] == u'0' && text[2] == u'm' && text[3] == 0, "Room Width 20m");

    // The editor, a child of the host's HWND, served by the host's message loop.
    SHandler handler;
    controller->setComponentHandler(&handler);
    IPlugView* view = controller->createView("editor");
    HWND frame = HostFrame();
    SFrame plugFrame;
    // The frame is set before attaching, so that resize requests made while attaching have
    // somewhere to go.
    if (view) view->setFrame(&plugFrame);
    // Without a view, kInternalError stands in, so the check below fails instead of crashing.
    const tresult attached = view ? view->attached(frame, "HWND") : kInternalError;
    std::printf("attached: %ld\n", static_cast<long>(attached));
    Check(view && view->isPlatformTypeSupported("HWND") == kResultTrue && attached == kResultOk,
          "the view attaches to an HWND");
    // About 100 ms of dispatching with no idle callback, giving the editor's window time to
    // appear.
    PumpMessages(10);
    HWND editor = GetWindow(frame, GW_CHILD);
    Check(editor != nullptr, "the editor is a child of the host's window");
    if (editor) {
        // The same point the VST 2 host drags, then 30 pixels upward in 3-pixel steps, ending with
        // the button released.
        const int x = 264 + 16, y = 158 + 19;
        SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        for (int dy = 3; dy <= 30; dy += 3)
            SendMessageA(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y - dy));
        SendMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(x, y - 30));
        // At least three handler entries: the gesture opens with "begin 11" and closes with "end
        // 11", with at least one edit in between.
        Check(handler.Edits.size() >= 3 && handler.Edits.front() == "begin 11" &&
                  handler.Edits.back() == "end 11",
              "a knob drag is begin, perform, end on the component handler");

        // A monitor of 168 dpi, told as a per-monitor-aware host's child is told: the
        // editor's own timer rescales it and asks the frame for the size.
        Check(SetMonitorDpi(168), "GetDpiForWindow can stand for a monitor");
        SendMessageA(editor, 0x02E3 /* WM_DPICHANGED_AFTERPARENT */, 0, 0);
        PumpMessages(10);
        RECT client{};
        GetClientRect(editor, &client);
        // 168/96 = 1.75, so 430 becomes 752.5, rounded to 753, and 200 becomes 350; the frame must
        // have been asked for that size too.
        Check(client.right == 753 && client.bottom == 350 && !plugFrame.Resized.empty() &&
                  plugFrame.Resized.back().right == 753 && plugFrame.Resized.back().bottom == 350,
              "at 168 dpi the editor is 753 x 350, asked of the frame");
        // Back to 96 dpi so the patched GetDpiForWindow no longer reports 168 to any window.
        SetMonitorDpi(96);
    }
    // Detaching comes before clearing the frame; the view must then hold its last reference.
    if (view) {
        view->removed();
        view->setFrame(nullptr);
        Check(view->release() == 0, "the view's last reference");
    }
    controller->setComponentHandler(nullptr);
    processor->setProcessing(0);
    component->setActive(0);
    component->terminate();
    controller->terminate();
    // The processor pointer from queryInterface holds its own reference; it is released first so
    // the component's release can reach zero.
    processor->release();
    Check(component->release() == 0 && controller->release() == 0, "every reference returned");
    factory->release();
    // The host's window is destroyed only after the view has been removed from it.
    DestroyWindow(frame);
    std::printf("windows VST 3 host: %d checks passed, %d failed\n", Passes, Failures);
    return Failures == 0 ? 0 : 1;
}
