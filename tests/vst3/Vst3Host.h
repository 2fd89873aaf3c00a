// A VST 3 host for tests, from the same interface facts as the plug-in: loads the
// bundle's binary as hosts do (ModuleEntry, GetPluginFactory) and offers the host's
// objects a plug-in meets: streams, parameter changes, a component handler that records
// the edits, and a frame with a run loop that the test serves.
#pragma once

#include "vst3/Vst3Editing.h"
#include "vst3/Vst3Messages.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vst3Test {

using namespace Steinberg;
using namespace Steinberg::Vst;

// A host's stereo process call in 32 bits: input and output channels (the same pair for
// one buffer in place), n frames. The data points at the buses held here.
struct SStereoCall {
    // Data.inputs and Data.outputs point at this object's own In and Out, which is why copying is
    // deleted below. Passing the same two arrays for inputs and outputs makes the call in place.
    // Every field not set here stays zero, so there are no parameter changes and no context.
    SStereoCall(float** inputs, float** outputs, int32 frames) {
        In.numChannels = Out.numChannels = 2;
        In.channelBuffers32 = inputs;
        Out.channelBuffers32 = outputs;
        Data.symbolicSampleSize = kSample32;
        Data.numSamples = frames;
        Data.numInputs = Data.numOutputs = 1;
        Data.inputs = &In;
        Data.outputs = &Out;
    }
    SStereoCall(const SStereoCall&) = delete;
    SStereoCall& operator=(const SStereoCall&) = delete;
    AudioBusBuffers In{}, Out{};
    ProcessData Data{};
};

// Host objects live on the test's stack: counting is all they need.
template <typename Interface> struct SHostObject : Interface {
    // Answers FUnknown and the one ID given at construction, adding a reference as COM rules
    // require. Any other ID sets obj to null.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (SameUid(iid, FUnknown_iid) || SameUid(iid, Id)) {
            *obj = static_cast<Interface*>(this);
            this->addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Only counts and never deletes. Count starts at 1 for the test that owns the object, so once
    // the plug-in has released everything it took, Count is back at 1.
    uint32 PLUGIN_API addRef() override { return ++Count; }
    uint32 PLUGIN_API release() override { return --Count; }
    explicit SHostObject(const SUid& id) : Id(id) {}
    SUid Id;
    uint32 Count = 1;
};

// A stream over bytes that delivers at most Piece bytes a read, as some hosts do.
struct SStream : SHostObject<IBStream> {
    SStream() : SHostObject(IBStream_iid) {}
    explicit SStream(std::vector<unsigned char> bytes) : SStream() { Bytes = std::move(bytes); }
    tresult PLUGIN_API read(void* buffer, int32 n, int32* got) override {
        // k is the smallest of the request, Piece and the bytes left. With 128 bytes, Piece 5 and
        // At at 125, a read of 8 delivers 3. Reaching the end still returns kResultOk, with *got
        // set to 0.
        const int32 k =
            std::max<int32>(0, std::min<int32>({n, Piece, static_cast<int32>(Bytes.size() - At)}));
        std::copy(Bytes.begin() + At, Bytes.begin() + At + k, static_cast<unsigned char*>(buffer));
        At += static_cast<size_t>(k);
        if (got) *got = k;
        return kResultOk;
    }
    tresult PLUGIN_API write(void* buffer, int32 n, int32* wrote) override {
        auto* b = static_cast<unsigned char*>(buffer);
        // Writes always append to the end, wherever At stands.
        Bytes.insert(Bytes.end(), b, b + n);
        if (wrote) *wrote = n;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 pos, int32, int64* result) override {
        // pos is taken as an offset from the start; the mode argument is not read.
        At = static_cast<size_t>(pos);
        if (result) *result = pos;
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) override {
        if (pos) *pos = static_cast<int64>(At);
        return kResultOk;
    }
    std::vector<unsigned char> Bytes;
    size_t At = 0;
    // With five bytes per read, even one 8-byte double needs two reads (5, then 3), which tests
    // that the reader gathers short reads.
    int32 Piece = 5;
};

struct SQueue : SHostObject<IParamValueQueue> {
    SQueue(ParamID id) : SHostObject(IParamValueQueue_iid), Id(id) {}
    ParamID PLUGIN_API getParameterId() override { return Id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(Points.size()); }
    tresult PLUGIN_API getPoint(int32 i, int32& offset, ParamValue& value) override {
        // Indices outside the list of points are refused.
        if (i < 0 || i >= getPointCount()) return kInvalidArgument;
        offset = Points[i].first;
        value = Points[i].second;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32 offset, ParamValue value, int32& index) override {
        index = static_cast<int32>(Points.size());
        // Points are kept in the order they were added, with no sorting or merging by offset.
        Points.push_back({offset, value});
        return kResultOk;
    }
    ParamID Id;
    std::vector<std::pair<int32, ParamValue>> Points;
};

struct SChanges : SHostObject<IParameterChanges> {
    SChanges() : SHostObject(IParameterChanges_iid) {}
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(Queues.size()); }
    IParamValueQueue* PLUGIN_API getParameterData(int32 i) override {
        // The pointer is into Queues, so it stays valid only until a later add makes the vector
        // grow.
        return i >= 0 && i < getParameterCount() ? &Queues[i] : nullptr;
    }
    // The plug-in's own changes (output): a queue a parameter, as hosts keep them.
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override {
        for (size_t q = 0; q < Queues.size(); q++)
            if (Queues[q].Id == id) return index = static_cast<int32>(q), &Queues[q];
        Queues.emplace_back(id);
        index = static_cast<int32>(Queues.size() - 1);
        return &Queues.back();
    }
    // Host-side input with the same rule of one queue per ID: Add(8, 0, 0.75) followed by Add(8,
    // 100, 0.5) gives one queue holding two points.
    void Add(ParamID id, int32 offset, double value) {
        for (SQueue& q : Queues)
            if (q.Id == id) return q.Points.push_back({offset, value});
        Queues.emplace_back(id);
        Queues.back().Points.push_back({offset, value});
    }
    std::vector<SQueue> Queues;
};

struct SHandler : SHostObject<IComponentHandler> {
    SHandler() : SHostObject(IComponentHandler_iid) {}
    tresult PLUGIN_API beginEdit(ParamID id) override {
        // Each call is recorded as a word plus the parameter ID, so a drag on parameter 11 shows
        // up as "begin 11", "perform 11", "end 11", in the order the calls arrived.
        return Edits.push_back("begin " + std::to_string(id)), kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
        // The values are kept apart from Edits, paired with their IDs.
        Performed.push_back({id, value});
        return Edits.push_back("perform " + std::to_string(id)), kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override {
        return Edits.push_back("end " + std::to_string(id)), kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32 flags) override {
        return Edits.push_back("restart " + std::to_string(flags)), kResultOk;
    }
    std::vector<std::string> Edits;
    std::vector<std::pair<ParamID, ParamValue>> Performed;
};

// The frame and its run loop: handlers and timers wait here until the test serves them.
struct SRunLoop : SHostObject<Linux::IRunLoop> {
    SRunLoop() : SHostObject(Linux::IRunLoop_iid) {}
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* h, int fd) override {
        // The loop holds a reference to each handler until it is unregistered, then releases it.
        h->addRef();
        Handlers[h] = fd;
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* h) override {
        // An unknown handler is refused and nothing is released.
        if (!Handlers.erase(h)) return kInvalidArgument;
        h->release();
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* t, Linux::TimerInterval ms) override {
        // Timers are held the same way, keyed by pointer, with the interval stored but not acted
        // on; the test fires them itself.
        t->addRef();
        Timers[t] = ms;
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* t) override {
        if (!Timers.erase(t)) return kInvalidArgument;
        t->release();
        return kResultOk;
    }
    std::map<Linux::IEventHandler*, int> Handlers;
    std::map<Linux::ITimerHandler*, Linux::TimerInterval> Timers;
};

struct SFrame : SHostObject<IPlugFrame> {
    SFrame() : SHostObject(IPlugFrame_iid) {}
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        // The run loop is handed out as the Loop member, and the reference goes on Loop's own
        // count. Every other ID goes to the base class.
        if (SameUid(iid, Linux::IRunLoop_iid)) {
            *obj = static_cast<Linux::IRunLoop*>(&Loop);
            Loop.addRef();
            return kResultOk;
        }
        return SHostObject::queryInterface(iid, obj);
    }
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* rect) override {
        // Records the requested rect, then passes it straight to the view's onSize and returns
        // that call's result.
        Resized.push_back(*rect);
        return view->onSize(rect);
    }
    SRunLoop Loop;
    std::vector<ViewRect> Resized;
};

// The host application: it makes the messages the halves send each other, as hosts do.
struct SAttributes : SHostObject<IAttributeList> {
    SAttributes() : SHostObject(IAttributeList_iid) {}
    // AttrID is converted to a std::string key. Only integers are kept, and every other kind is
    // refused or not found.
    tresult PLUGIN_API setInt(AttrID id, int64 v) override { return Ints[id] = v, kResultOk; }
    tresult PLUGIN_API getInt(AttrID id, int64& v) override {
        const auto at = Ints.find(id);
        if (at == Ints.end()) return kResultFalse;
        v = at->second;
        return kResultOk;
    }
    tresult PLUGIN_API setFloat(AttrID, double) override { return kNotImplemented; }
    tresult PLUGIN_API getFloat(AttrID, double&) override { return kResultFalse; }
    tresult PLUGIN_API setString(AttrID, const TChar*) override { return kNotImplemented; }
    tresult PLUGIN_API getString(AttrID, TChar*, uint32) override { return kResultFalse; }
    tresult PLUGIN_API setBinary(AttrID, const void*, uint32) override { return kNotImplemented; }
    tresult PLUGIN_API getBinary(AttrID, const void*&, uint32&) override { return kResultFalse; }
    std::map<std::string, int64> Ints;
};

// Messages live as long as a reference is held, as a host's do.
struct SMessage : IMessage {
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        *obj = SameUid(iid, IMessage_iid) || SameUid(iid, FUnknown_iid) ? this : nullptr;
        return *obj ? (addRef(), kResultOk) : kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++Count; }
    uint32 PLUGIN_API release() override {
        const uint32 left = --Count;
        // A message deletes itself when its last reference is released. Attributes is a member, so
        // the pointer from getAttributes lives exactly as long as the message.
        if (!left) delete this;
        return left;
    }
    FIDString PLUGIN_API getMessageID() override { return Id.c_str(); }
    // A null ID is stored as an empty string.
    void PLUGIN_API setMessageID(FIDString id) override { Id = id ? id : ""; }
    IAttributeList* PLUGIN_API getAttributes() override { return &Attributes; }
    virtual ~SMessage() = default;
    std::string Id;
    SAttributes Attributes;
    uint32 Count = 1;
};

struct SApplication : SHostObject<IHostApplication> {
    SApplication() : SHostObject(IHostApplication_iid) {}
    tresult PLUGIN_API getName(String128 name) override {
        // The name is the empty string.
        name[0] = 0;
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) override {
        // Only messages are made, and only when both the class and the interface ID are
        // IMessage_iid. The caller receives the message's first reference.
        if (!SameUid(cid, IMessage_iid) || !SameUid(iid, IMessage_iid)) return kNoInterface;
        *obj = static_cast<IMessage*>(new SMessage);
        return kResultOk;
    }
};

// The connection point of an object of the plug-in (null when it has none).
inline IConnectionPoint* PointOf(FUnknown* object) {
    void* point = nullptr;
    // A successful query adds a reference, so the caller has to release the point, as the plug-in
    // set-up in the tests does.
    object->queryInterface(IConnectionPoint_iid.Bytes, &point);
    return static_cast<IConnectionPoint*>(point);
}

#if !defined(_WIN32)
// The module, loaded once for the process as hosts keep it.
struct SModule {
    SModule() {
        // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here. RTLD_LOCAL
        // keeps the plug-in's symbols out of the process's global scope.
        Library = dlopen(KESTREL_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (!Library) throw std::runtime_error(dlerror());
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(Library, "ModuleEntry"));
        auto factory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(Library, "GetPluginFactory"));
        // ModuleEntry must return true, given the library handle, before the factory is fetched.
        // Any failure throws, and dlerror's text is used when the load itself fails.
        if (!entry || !factory || !entry(Library)) throw std::runtime_error("no module entry");
        Factory = factory();
    }
    template <typename T> T* Create(const SUid& cid, const SUid& iid) {
        void* obj = nullptr;
        // Returns null on any result other than kResultOk. A returned object carries a reference
        // that the caller owns.
        if (Factory->createInstance(cid.Bytes, iid.Bytes, &obj) != kResultOk) return nullptr;
        return static_cast<T*>(obj);
    }
    void* Library = nullptr;
    IPluginFactory* Factory = nullptr;
};
#endif

} // namespace Vst3Test
