// One half's side of the connection between the processor and the controller: the peer
// the host connected (maybe a proxy of its own, so never cast to our class) and the
// host application that makes messages. Hosts built on the SDK's helpers refuse a
// plug-in whose halves cannot be connected; a host that never connects them loses only
// the messages. UI thread only; no lock.
#pragma once

#include "vst3/Vst3Messages.h"

namespace KestrelVst3 {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The processor tells the controller the rate setupProcessing set, in Hz.
constexpr const char* RateMessage = "KestrelSampleRate";
constexpr const char* RateAttribute = "rate";

class CConnection {
public:
    ~CConnection() { Forget(); }
    // initialize's context: kept when it is a host application.
    void Begin(FUnknown* context);
    // terminate: every host object released.
    void Forget();
    tresult Connect(IConnectionPoint* other);
    tresult Disconnect(IConnectionPoint* other);
    bool Connected() const { return Peer != nullptr; }
    // Sends id with one integer attribute; false without a peer or a host to make it.
    bool Send(const char* id, const char* attribute, int64 value);

private:
    IConnectionPoint* Peer = nullptr;
    IHostApplication* Host = nullptr;
};

// The integer a message carries, when it is the message named id.
bool ReadMessage(IMessage* message, const char* id, const char* attribute, int64& value);

} // namespace KestrelVst3
