/*
 * Implements one half's link to the other half and to the host. Begin keeps the host application
 * from initialize's context. Connect and Disconnect hold at most one referenced peer. Send has the
 * host create a message, sets one integer attribute on it and passes it to the peer, and
 * ReadMessage reads such a message back by its ID. Forget, which the destructor also runs,
 * releases whatever is held.
 */
#include "vst3/Vst3Connection.h"

#include <cstring>

namespace KestrelVst3 {

void CConnection::Begin(FUnknown* context) {
    // Drops any peer and host from an earlier initialize first, so a repeated Begin leaks no
    // reference.
    Forget();
    void* host = nullptr;
    if (context && context->queryInterface(IHostApplication_iid.Bytes, &host) == kResultOk)
        Host = static_cast<IHostApplication*>(host);
}

void CConnection::Forget() {
    if (Peer) Peer->release();
    if (Host) Host->release();
    Peer = nullptr;
    Host = nullptr;
}

tresult CConnection::Connect(IConnectionPoint* other) {
    if (!other) return kInvalidArgument;
    // A second connection is refused while one is held; Disconnect with the held peer frees the
    // slot.
    if (Peer) return kResultFalse; // one peer: the other half
    other->addRef();
    Peer = other;
    return kResultTrue;
}

tresult CConnection::Disconnect(IConnectionPoint* other) {
    if (!other || other != Peer) return kInvalidArgument;
    Peer->release();
    Peer = nullptr;
    return kResultTrue;
}

bool CConnection::Send(const char* id, const char* attribute, int64 value) {
    if (!Peer || !Host) return false;
    TUID iid;
    std::memcpy(iid, IMessage_iid.Bytes, sizeof iid);
    void* made = nullptr;
    if (Host->createInstance(iid, iid, &made) != kResultOk || !made) return false;
    auto* message = static_cast<IMessage*>(made);
    message->setMessageID(id);
    IAttributeList* attributes = message->getAttributes();
    const bool sent = attributes && attributes->setInt(attribute, value) == kResultOk &&
                      Peer->notify(message) == kResultOk;
    // Released after notify whether or not the send succeeded, so a peer that keeps the message
    // must add its own reference.
    message->release();
    return sent;
}

bool ReadMessage(IMessage* message, const char* id, const char* attribute, int64& value) {
    if (!message) return false;
    const char* name = message->getMessageID();
    IAttributeList* attributes =
        name && std::strcmp(name, id) == 0 ? message->getAttributes() : nullptr;
    return attributes && attributes->getInt(attribute, value) == kResultOk;
}

} // namespace KestrelVst3
