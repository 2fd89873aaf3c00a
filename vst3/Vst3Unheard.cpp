#include "vst3/Vst3Unheard.h"

#include <chrono>
#include <map>
#include <mutex>

namespace KestrelVst3 {

namespace {

std::mutex RegistryGuard;
std::map<int64_t, std::weak_ptr<CUnheard>> Registry;
// Tokens start from the clock, so that a copy of this module in another process (a host
// that bridges the halves) does not hand out the same ones.
int64_t NextToken =
    std::chrono::steady_clock::now().time_since_epoch().count() & 0x3FFFFFFFFFFFFFFF;

} // namespace

std::shared_ptr<CUnheard> CUnheard::Make(int64_t* token) {
    auto made = std::make_shared<CUnheard>();
    std::lock_guard<std::mutex> lock(RegistryGuard);
    for (auto it = Registry.begin(); it != Registry.end();) // forget the processors gone
        it = it->second.expired() ? Registry.erase(it) : std::next(it);
    *token = ++NextToken;
    Registry[*token] = made;
    return made;
}

std::shared_ptr<CUnheard> CUnheard::Find(int64_t token) {
    std::lock_guard<std::mutex> lock(RegistryGuard);
    const auto it = Registry.find(token);
    return it == Registry.end() ? nullptr : it->second.lock();
}

} // namespace KestrelVst3
