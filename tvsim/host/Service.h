// What a service of tvsim consists of, and what it gets from tvsim.
//
// A service is one file in services/: its per-client main interface object (a
// Session over the interface's stub), its entry object, and a ServiceDef that
// registers both under the service's names at static initialisation:
//
//   const bool registered = registerService({"tv", "zorva.TvManager", kOperations, 3, makeEntry, sendEvent});
//
// Every service shares the one Model; tvsim wraps each transaction in the
// scenario's delay and keeps the connected clients for events.
#pragma once

#include "../model/Model.h"
#include "../model/Scenario.h"
#include "ClientSet.h"

#include <binder/IInterface.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tvsim {

class ServiceContext;

struct OperationName {
    uint32_t code;
    const char* name;  // overloads share a name
};

struct ServiceDef {
    const char* name;                       // as --services and the scenario call it
    const char* registeredName;             // with the service manager
    std::vector<OperationName> operations;  // of the main interface, for delays by name
    size_t eventValues;                     // int32 values of each event; fewer given are sent as 0
    // The entry object registered under registeredName.
    android::sp<android::IBinder> (*makeEntry)(const std::shared_ptr<ServiceContext>& context);
    // Sends one event to a client's callback object; returns "" or what went wrong.
    std::string (*sendEvent)(const android::sp<android::IBinder>& callback, uint32_t code,
                             const std::vector<int32_t>& args);
    // Optional: the values of event `code` where they differ from code to code.
    size_t (*eventValuesOf)(uint32_t code) = nullptr;
    // Optional: sends a scan step to a client (the service whose callback carries scan progress).
    std::string (*sendScanReport)(const android::sp<android::IBinder>& callback, const ScanReport& report) = nullptr;
    // Optional: looks at the model after anything may have changed it (every transaction of
    // every service, every scan step) and sends the events the change calls for.
    void (*watch)(ServiceContext& context) = nullptr;
};

// Adds a service to those tvsim can serve; each service file calls it once.
bool registerService(const ServiceDef& def);
const ServiceDef* findService(const std::string& name);

// Pads the values of event `code` with 0 to the count it carries; "" or why they do not fit.
std::string padEventValues(const ServiceDef& def, uint32_t code, std::vector<int32_t>& args);

// Sends an event whose values are all int32 as a plain transaction: the token of
// `descriptor`, then the values. For codes that a callback interface does not know.
std::string sendRawEvent(const android::sp<android::IBinder>& callback, const android::String16& descriptor,
                         uint32_t code, const std::vector<int32_t>& args);

// The scenario's reply delays of one service, resolved to transaction codes.
class Pacing {
public:
    Pacing() = default;
    // Throws ScenarioError for an operation name or code the service does not have.
    Pacing(const ServiceDef& def, const ServiceDelays& delays, const std::string& origin);
    uint32_t delayMs(uint32_t code) const;
    uint32_t connectDelayMs() const { return mConnectMs; }

private:
    uint32_t mDefaultMs = 0;
    uint32_t mConnectMs = 0;
    std::vector<std::pair<uint32_t, uint32_t>> mPerCode;  // code, ms
};

// What one service gets from tvsim: the model, the scenario's pacing and events,
// and its connected clients.
class ServiceContext {
public:
    ServiceContext(const ServiceDef& def, std::shared_ptr<Model> model, Pacing pacing,
                   std::vector<ScenarioEvent> connectEvents);

    const ServiceDef& def() const { return mDef; }
    Model& model() { return *mModel; }
    ClientSet& clients() { return mClients; }

    // Waits the scenario's delay for transaction `code` (or for CONNECT) through the clock.
    void pace(uint32_t code) const;
    void paceConnect() const;

    // A client connected: keeps its callback binder and queues the scenario's
    // connect events for it.
    uint64_t clientConnected(const android::sp<android::IBinder>& callback);
    void clientGone(uint64_t id) { mClients.remove(id); }
    // Queues one event for every connected client; returns how many.
    size_t broadcast(uint32_t code, const std::vector<int32_t>& args);
    // Queues a scan step for every connected client (sendScanReport must be set).
    size_t broadcast(const ScanReport& report);

    // Called after each transaction: the model may have changed.
    void touched() const {
        if (mTouched) mTouched();
    }
    void onTouched(std::function<void()> touched) { mTouched = std::move(touched); }

private:
    ClientSet::Send eventSend(uint32_t code, const std::vector<int32_t>& args) const;

    const ServiceDef& mDef;
    std::shared_ptr<Model> mModel;
    Pacing mPacing;
    std::vector<ScenarioEvent> mConnectEvents;
    ClientSet mClients;
    std::function<void()> mTouched;  // set before the service is published
};

// Held by each per-client main interface object: the client stays registered for
// events until DISCONNECT, until its process dies, or until the object goes.
class ClientTicket {
public:
    ClientTicket(std::shared_ptr<ServiceContext> context, const android::sp<android::IBinder>& callback)
        : mContext(std::move(context)), mId(mContext->clientConnected(callback)) {}
    ~ClientTicket() { release(); }
    void release() {
        if (!mReleased.exchange(true)) mContext->clientGone(mId);
    }
    ServiceContext& context() const { return *mContext; }

private:
    std::shared_ptr<ServiceContext> mContext;
    uint64_t mId;
    std::atomic<bool> mReleased{false};
};

// The per-client main interface object of a service: Stub is the interface's
// BnX, and the service's class derives from Session<BnX> and implements the operations.
template <class Stub>
class Session : public Stub {
public:
    Session(std::shared_ptr<ServiceContext> context, const android::sp<android::IBinder>& callback)
        : mTicket(std::move(context), callback) {}

    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags) override {
        mTicket.context().pace(code);
        const android::status_t status = Stub::onTransact(code, data, reply, flags);
        mTicket.context().touched();
        return status;
    }

protected:
    // Runs `f` on the set under the model's lock (const operations of an interface too).
    template <class F>
    auto set(F&& f) const {
        return mTicket.context().model().with(std::forward<F>(f));
    }
    Model& model() const { return mTicket.context().model(); }
    // DISCONNECT: no more events for this client.
    void releaseClient() { mTicket.release(); }

private:
    ClientTicket mTicket;
};

// The entry object of a service: CONNECT answers a new SessionT for the client.
template <class EntryStub, class SessionT, class Main, class Callback>
class Entry : public EntryStub {
public:
    explicit Entry(std::shared_ptr<ServiceContext> context) : mContext(std::move(context)) {}

    android::sp<Main> connect(const android::sp<Callback>& client) override {
        mContext->paceConnect();
        return new SessionT(mContext, client != nullptr ? client->asBinder() : nullptr);
    }

private:
    std::shared_ptr<ServiceContext> mContext;
};

}  // namespace tvsim
