// Values the controller took that its processor has not heard yet. A host passes a
// value set on the controller to the processor with the next process call; one that
// saves the processor's state before that call (the transport stopped, a preset chosen
// from its menu, a copy of the plug-in made) would save the old value, and on restore
// read the old value back from the controller. The processor saves these in its state
// until its next process call, which brings them.
//
// The two halves find the same object through the connection the host makes: the
// processor sends a token, which the controller looks up here. A host that never
// connects the halves, or carries them to different processes, finds none: nothing
// changes then.
#pragma once

#include "plugin/BlockSplitter.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace KestrelVst3 {

// The processor tells the controller its token, once connected.
constexpr const char* UnheardMessage = "KestrelUnheard";
constexpr const char* UnheardAttribute = "token";

class CUnheard {
public:
    // Any thread (hosts set controller values from their audio thread too): atomics only.
    void Set(int index, double value) {
        if (index < 0 || index >= KestrelPointKinds) return;
        Values[index].store(value, std::memory_order_relaxed);
        Mask.fetch_or(1u << index, std::memory_order_release);
    }
    // Audio thread, as a process call starts: the host has queued what was set before.
    // UI thread, as a state comes: it replaces everything.
    void Heard() { Mask.store(0, std::memory_order_relaxed); }
    // UI thread, saving: true and the value when index is still unheard.
    bool Get(int index, double* value) const {
        if (!((Mask.load(std::memory_order_acquire) >> index) & 1)) return false;
        *value = Values[index].load(std::memory_order_relaxed);
        return true;
    }

    // UI thread: a new object registered under a token of its own.
    static std::shared_ptr<CUnheard> Make(int64_t* token);
    // UI thread: the object of a token; null for one unknown here.
    static std::shared_ptr<CUnheard> Find(int64_t token);

private:
    std::atomic<double> Values[KestrelPointKinds] = {};
    std::atomic<uint32_t> Mask{0};
    static_assert(KestrelPointKinds <= 32, "one bit a value");
};

} // namespace KestrelVst3
