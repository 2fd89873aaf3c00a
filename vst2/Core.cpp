#include "vst2/Core.h"
#include "editor/KestrelGUI.h"
#include "editor/ModelEditor.h"
#include "platform/Module.h"
#include "plugin/FormatIds.h"
#include "reverb/Kestrel.h"
#include "vst2/OrbisAdapter.h"

#include <memory>
#include <mutex>
#include <new>

extern "C" {
CCore* Core = nullptr;
}

namespace {

// Two hosts threads creating the first two instances must not build two cores.
std::mutex CoreGuard;

} // namespace

int DetectProcessorFeatures() {
    return 0;
}

CCore::CCore(int processorFeatures, audioMasterCallback callback)
    : ProcessorFeatures(processorFeatures), Graphics{}, Host(nullptr) {
    LoadKestrelGraphics(&Graphics);
    try {
        Host = new CHostAdapter(callback);
    } catch (...) {
        FreeKestrelGraphics(&Graphics);
        throw;
    }
}

CCore::~CCore() {
    delete Host;
    FreeKestrelGraphics(&Graphics);
}

AudioEffect* createEffectInstance(audioMasterCallback callback, HINSTANCE module) {
    SetKestrelEditorFactory(CModelEditor::Create);
    {
        std::lock_guard<std::mutex> lock(CoreGuard);
        // The same handle every time from the same library: written only when it differs,
        // so that instances made on several host threads at once do not race on it.
        if (AppInstance != module) AppInstance = module;
        if (!Core) Core = new CCore(DetectProcessorFeatures(), callback);
    }
    std::unique_ptr<CKestrel> machine(new CKestrel(Core->Host, &Core->Graphics));
    machine->SetName(KestrelProductName); // the product string hosts list it by
    auto* adapter = new COrbisAdapter(machine.get(), callback, KestrelVst2UniqueId);
    machine.release(); // the adapter owns it now
    return adapter;
}
