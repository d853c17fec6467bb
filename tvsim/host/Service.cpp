/*
 * Holds the table of services and, for each one served, the context that paces its replies and
 * queues its events. Definitions are registered during static initialisation and looked up later
 * by name. Events, whether due at a connection or broadcast, become closures that the ClientSet
 * runs later on each client's thread, so a failed delivery is logged there and does not reach the
 * code that queued it.
 */
#include "Service.h"

#include <android/log.h>
#include <binder/Parcel.h>
#include <platform/Clock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tvsim {

using android::IBinder;
using android::Parcel;
using android::sp;

namespace {

std::vector<ServiceDef>& registry() {
    // Created on first use, because other files register during static initialisation, whose order
    // between files is not fixed.
    static std::vector<ServiceDef> services;
    return services;
}

bool isCode(const std::string& key, uint32_t& code) {
    // Nine digits at most keeps the value under 2^32 without an overflow check.
    if (key.empty() || key.size() > 9 || !std::all_of(key.begin(), key.end(), ::isdigit)) return false;
    code = uint32_t(std::strtoul(key.c_str(), nullptr, 10));
    return true;
}

}  // namespace

bool registerService(const ServiceDef& def) {
    // push_back can move the elements, so registration has to be finished before findService()
    // hands out pointers that are kept.
    registry().push_back(def);
    return true;
}

const ServiceDef* findService(const std::string& name) {
    for (const ServiceDef& def : registry())
        if (name == def.name) return &def;
    return nullptr;
}

std::string padEventValues(const ServiceDef& def, uint32_t code, std::vector<int32_t>& args) {
    const size_t values = def.eventValuesOf != nullptr ? def.eventValuesOf(code) : def.eventValues;
    if (args.size() > values) {
        return std::string(def.name) +
               (def.eventValuesOf != nullptr ? " event " + std::to_string(code) + " carries "
                                             : std::string(" events carry ")) +
               std::to_string(values) + " values";
    }
    // With three values per event, {7} becomes {7, 0, 0}.
    args.resize(values, 0);
    return "";
}

std::string sendRawEvent(const sp<IBinder>& callback, const android::String16& descriptor, uint32_t code,
                         const std::vector<int32_t>& args) {
    Parcel data, reply;
    data.writeInterfaceToken(descriptor);
    for (int32_t a : args) data.writeInt32(a);
    // Without the one-way flag the call waits for the client's answer, which is how its status is
    // known.
    const android::status_t status = callback->transact(code, data, &reply, 0);
    return status == android::NO_ERROR ? "" : "the client answered status " + std::to_string(status);
}

Pacing::Pacing(const ServiceDef& def, const ServiceDelays& delays, const std::string& origin)
    : mDefaultMs(delays.defaultMs), mConnectMs(delays.defaultMs) {
    for (const auto& [key, ms] : delays.perOperationMs) {
        if (key == "connect") {
            mConnectMs = ms;
            continue;
        }
        uint32_t code = 0;
        bool known = false;
        // A numeric key counts as known whether or not operations lists it.
        if (isCode(key, code)) {
            known = true;
            mPerCode.emplace_back(code, ms);
        }
        // No early exit: several codes can carry the same name, and the delay has to reach each of
        // them.
        for (const OperationName& op : def.operations) {
            if (key == op.name) {
                known = true;
                mPerCode.emplace_back(op.code, ms);
            }
        }
        if (!known)
            throw ScenarioError(origin + ": delays." + def.name + "." + key + ": " + def.name +
                                " has no operation of that name");
    }
}

uint32_t Pacing::delayMs(uint32_t code) const {
    // A listed 0 counts: with a default of 50, that operation does not wait. The first entry for a
    // code wins.
    for (const auto& [c, ms] : mPerCode)
        if (c == code) return ms;
    return mDefaultMs;
}

ServiceContext::ServiceContext(const ServiceDef& def, std::shared_ptr<Model> model, Pacing pacing,
                               std::vector<ScenarioEvent> connectEvents)
    : mDef(def),
      mModel(std::move(model)),
      mPacing(std::move(pacing)),
      mConnectEvents(std::move(connectEvents)),
      mClients(def.name) {}

void ServiceContext::pace(uint32_t code) const {
    if (const uint32_t ms = mPacing.delayMs(code)) platform::sleepMicros(uint64_t(ms) * 1000);
}

void ServiceContext::paceConnect() const {
    if (const uint32_t ms = mPacing.connectDelayMs()) platform::sleepMicros(uint64_t(ms) * 1000);
}

ClientSet::Send ServiceContext::eventSend(uint32_t code, const std::vector<int32_t>& args) const {
    const ServiceDef* def = &mDef;
    // Captures copies of the values, because the send runs later on another thread, when the
    // caller's args may be gone.
    return [def, code, args](const sp<IBinder>& callback) {
        const std::string error = def->sendEvent(callback, code, args);
        if (!error.empty())
            __android_log_print(ANDROID_LOG_WARN, "tvsim", "%s event %u not delivered: %s\n", def->name, code,
                                error.c_str());
    };
}

uint64_t ServiceContext::clientConnected(const sp<IBinder>& callback) {
    const uint64_t id = mClients.add(callback);
    uint32_t elapsedMs = 0;
    for (const ScenarioEvent& e : mConnectEvents) {  // sorted by afterMs
        // post() counts from the send before, so the absolute times become gaps: 100, 100 and 250
        // ms give 100, 0 and 150.
        mClients.post(id, eventSend(e.code, e.args), uint64_t(e.afterMs - elapsedMs) * 1000);
        elapsedMs = e.afterMs;
    }
    return id;
}

size_t ServiceContext::broadcast(uint32_t code, const std::vector<int32_t>& args) {
    return mClients.broadcast(eventSend(code, args));
}

size_t ServiceContext::broadcast(const ScanReport& report) {
    const ServiceDef* def = &mDef;
    return mClients.broadcast([def, report](const sp<IBinder>& callback) {
        const std::string error = def->sendScanReport(callback, report);
        if (!error.empty())
            __android_log_print(ANDROID_LOG_WARN, "tvsim", "%s scan step not delivered: %s\n", def->name,
                                error.c_str());
    });
}

}  // namespace tvsim
