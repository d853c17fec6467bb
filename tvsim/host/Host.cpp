/*
 * Builds one ServiceContext per served service around a single shared model, registers their entry
 * objects with the service manager, and runs the text commands of the control object. Session
 * transactions, clock commands and scan reports lead to touched(), which wakes the scan engine and
 * then gives watching services the chance to queue events. The order is construct, publish(),
 * startEvents() and at the end stop(). The context map is filled in the constructor and only read
 * afterwards, which lets several threads use it without a lock.
 */
#include "Host.h"

#include "ControlProtocol.h"

#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <platform/Clock.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace tvsim {

using android::IBinder;
using android::Parcel;
using android::sp;
using android::status_t;
using android::String16;
using android::String8;

namespace {

// tvsimctl's way in (ControlProtocol.h).
class ControlObject : public android::BBinder {
public:
    explicit ControlObject(Host& host) : mHost(host) {}

    const String16& getInterfaceDescriptor() const override { return descriptor(); }

protected:
    // Codes other than CONTROL_RUN go to the base class, which answers the standard binder ones
    // such as ping. A failed command is still a successful transaction: its failure travels as the
    // status in the reply, ahead of the text.
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        if (code != CONTROL_RUN) return BBinder::onTransact(code, data, reply, flags);
        if (!data.enforceInterface(descriptor())) return android::PERMISSION_DENIED;
        std::istringstream line(data.readString8().c_str());
        std::vector<std::string> words;
        for (std::string w; line >> w;) words.push_back(w);
        int status = 0;
        const std::string text = mHost.control(words, status);
        reply->writeInt32(status);
        reply->writeString8(String8(text.c_str()));
        return android::NO_ERROR;
    }

private:
    static const String16& descriptor() {
        static const String16 d(kControlDescriptor);
        return d;
    }
    Host& mHost;
};

// A 32-bit value in decimal or 0x hex; hex up to 0xffffffff gives the same bits.
bool parseValue(const std::string& text, int32_t& out) {
    // strtoll reports overflow only through errno, hence the reset before it. The wider type lets
    // both ranges through one check: -1 and 0xffffffff both end as -1, while 4294967296 is
    // refused.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < INT32_MIN || v > int64_t(UINT32_MAX))
        return false;
    out = int32_t(uint32_t(v));
    return true;
}

constexpr char kControlHelp[] =
    "commands:\n"
    "  event SERVICE CODE [VALUE...]  send event CODE with the values to every client of SERVICE\n"
    "  clients                        connected clients of each service\n"
    "  clock                          the set's time and clock settings\n"
    "  clock set YYYY-MM-DD hh:mm:ss  set the set's time\n"
    "  clock advance SECONDS          move the set's time (back, when negative)\n";

std::string describeClock(const SetClock& clock) {
    char zone[64];
    snprintf(zone, sizeof zone, " zone %+d s, daylight saving %s, %s\n", clock.timeZone,
             clock.daylightSaving ? "on" : "off", clock.format12h ? "12-hour" : "24-hour");
    return formatTime(clock.calendarNow()) + zone;
}

}  // namespace

Host::Host(const Scenario& scenario, const std::vector<std::string>& services)
    : mModel(std::make_shared<Model>(scenario.set)), mOrder(services) {
    std::map<std::string, std::vector<ScenarioEvent>> onConnect;
    for (size_t i = 0; i < scenario.events.size(); ++i) {
        ScenarioEvent e = scenario.events[i];
        const ServiceDef* def = findService(e.service);
        // An event for a service left out of this run is reported and dropped, so one scenario
        // also works with a shorter service list.
        if (def == nullptr || std::find(services.begin(), services.end(), e.service) == services.end()) {
            fprintf(stderr, "tvsim: event %u for %s ignored: that service is not served\n", e.code,
                    e.service.c_str());
            continue;
        }
        // Pads e.args in place, so the events stored here already carry their full count; too many
        // values end the construction with the event's index in the message.
        const std::string error = padEventValues(*def, e.code, e.args);
        if (!error.empty())
            throw ScenarioError(scenario.origin + ": events[" + std::to_string(i) + "].args: " + error);
        (e.when == ScenarioEvent::When::kStart ? mStartEvents : onConnect[e.service]).push_back(e);
    }
    // The senders subtract each event's time from the next one's in unsigned arithmetic, so
    // ascending order is required. The stable sort keeps events of equal time in scenario order.
    auto byTime = [](const ScenarioEvent& a, const ScenarioEvent& b) { return a.afterMs < b.afterMs; };
    std::stable_sort(mStartEvents.begin(), mStartEvents.end(), byTime);
    for (const std::string& name : services) {
        const ServiceDef* def = findService(name);
        if (def == nullptr) throw ScenarioError("tvsim has no service " + name);
        auto delays = scenario.delays.find(name);
        Pacing pacing(*def, delays == scenario.delays.end() ? ServiceDelays{} : delays->second,
                      scenario.origin);
        std::vector<ScenarioEvent>& events = onConnect[name];
        std::stable_sort(events.begin(), events.end(), byTime);
        mContexts[name] = std::make_shared<ServiceContext>(*def, mModel, pacing, events);
        // The hook holds a plain pointer to the host, so the host has to live as long as sessions
        // can call it.
        mContexts[name]->onTouched([this] { touched(); });
    }
    mScanEngine = std::make_unique<ScanEngine>(*mModel, mScanReports);
    touched();  // the watching services take the scenario's state as their start
}

void Host::touched() {
    if (mScanEngine) mScanEngine->wake();
    for (auto& entry : mContexts)
        if (entry.second->def().watch != nullptr) entry.second->def().watch(*entry.second);
}

void Host::ScanReports::report(const ScanReport& report) {
    for (auto& entry : mHost.mContexts)
        if (entry.second->def().sendScanReport != nullptr) entry.second->broadcast(report);
    // Comes after the broadcasts, so the scan step is queued ahead of what a watcher queues in
    // response.
    mHost.touched();
}

ServiceContext* Host::context(const std::string& service) const {
    auto it = mContexts.find(service);
    return it == mContexts.end() ? nullptr : it->second.get();
}

sp<IBinder> Host::entry(const std::string& service) {
    sp<IBinder>& entry = mEntries[service];
    if (entry == nullptr) {
        const std::shared_ptr<ServiceContext>& context = mContexts.at(service);
        entry = context->def().makeEntry(context);
    }
    return entry;
}

sp<IBinder> Host::controlObject() {
    if (mControl == nullptr) mControl = new ControlObject(*this);
    return mControl;
}

// Clients can connect as soon as addService accepts an entry, even while the rest are being
// registered, so the contexts must be complete before this runs. It stops at the first failure and
// leaves earlier registrations in place; the control object comes last.
bool Host::publish() {
    sp<android::IServiceManager> sm = android::defaultServiceManager();
    if (sm == nullptr) {
        fprintf(stderr, "tvsim: no service manager (is binderd running?)\n");
        return false;
    }
    auto add = [&](const char* name, const sp<IBinder>& object) {
        const status_t status = sm->addService(String16(name), object);
        if (status != android::NO_ERROR)
            fprintf(stderr, "tvsim: cannot register %s: status %d\n", name, status);
        return status == android::NO_ERROR;
    };
    for (const std::string& name : mOrder) {
        const char* registeredName = mContexts.at(name)->def().registeredName;
        if (!add(registeredName, entry(name))) return false;
        printf("tvsim: serving %s (%s)\n", registeredName, name.c_str());
    }
    if (!add(kControlName, controlObject())) return false;
    printf("tvsim: control %s (tvsimctl)\n", kControlName);
    return true;
}

void Host::startEvents() {
    if (mStartEvents.empty()) return;
    // The thread takes copies of the events and of the shared context pointers, so it does not
    // depend on the host. It is never joined: stop() does not end it, but sends it attempts
    // afterwards are refused by the client sets.
    std::thread([events = mStartEvents, contexts = mContexts] {
        uint32_t elapsedMs = 0;
        for (const ScenarioEvent& e : events) {
            // afterMs counts from the start, so only the difference is slept: events at 500, 500
            // and 2000 ms wait 500, 0 and 1500 ms.
            platform::sleepMicros(uint64_t(e.afterMs - elapsedMs) * 1000);
            elapsedMs = e.afterMs;
            contexts.at(e.service)->broadcast(e.code, e.args);
        }
    }).detach();
}

std::string Host::control(const std::vector<std::string>& words, int& status) {
    // Failure is the default, so the error returns below need not set it; each successful path
    // sets 0 itself.
    status = 1;
    if (words.empty() || words[0] == "help") {
        status = words.empty() ? 1 : 0;
        return kControlHelp;
    }
    if (words[0] == "clients" && words.size() == 1) {
        std::string text;
        for (const std::string& name : mOrder)
            text += name + ": " + std::to_string(mContexts.at(name)->clients().size()) + " client(s)\n";
        status = 0;
        return text;
    }
    if (words[0] == "event") {
        if (words.size() < 3) return "usage: event SERVICE CODE [VALUE...]\n";
        ServiceContext* target = context(words[1]);
        if (target == nullptr) return "no service " + words[1] + " in this tvsim\n";
        int32_t code = 0;
        // Codes from 0x80000000 up come out of parseValue negative and are refused together with
        // 0.
        if (!parseValue(words[2], code) || code <= 0) return "bad event code: " + words[2] + "\n";
        std::vector<int32_t> args;
        for (size_t i = 3; i < words.size(); ++i) {
            int32_t v = 0;
            if (!parseValue(words[i], v)) return "bad value: " + words[i] + " (a 32-bit integer)\n";
            args.push_back(v);
        }
        const std::string error = padEventValues(target->def(), uint32_t(code), args);
        if (!error.empty()) return error + "\n";
        const size_t sent = target->broadcast(uint32_t(code), args);
        status = 0;
        return "event " + std::to_string(code) + " queued for " + std::to_string(sent) + " " + words[1] +
               " client(s)\n";
    }
    if (words[0] == "clock") return clockCommand(words, status);
    return "unknown command: " + words[0] + "\n" + kControlHelp;
}

std::string Host::clockCommand(const std::vector<std::string>& words, int& status) {
    std::string error;
    if (words.size() == 4 && words[1] == "set") {
        const std::optional<CalendarTime> t = parseTime(words[2] + " " + words[3]);
        if (!t) return "bad time: " + words[2] + " " + words[3] + " (YYYY-MM-DD hh:mm:ss, 1970 to 2105)\n";
        mModel->with([&](SetState& s) { s.clock.set(toSeconds(*t)); });
    } else if (words.size() == 3 && words[1] == "advance") {
        errno = 0;
        char* end = nullptr;
        const long long seconds = std::strtoll(words[2].c_str(), &end, 10);
        if (errno != 0 || end == words[2].c_str() || *end != '\0')
            return "bad seconds: " + words[2] + "\n";
        mModel->with([&](SetState& s) { s.clock.advance(seconds); });
    } else if (words.size() != 1) {
        return "usage: clock | clock set YYYY-MM-DD hh:mm:ss | clock advance SECONDS\n";
    }
    // Called after with() has returned, so the model's lock is not held while the watchers look at
    // the new time.
    touched();
    status = 0;
    return mModel->with([](SetState& s) { return describeClock(s.clock); });
}

// Stops only the sending: the scan engine keeps running, and whatever it broadcasts from now on is
// refused.
void Host::stop() {
    for (auto& entry : mContexts) entry.second->clients().stop();
}

}  // namespace tvsim
