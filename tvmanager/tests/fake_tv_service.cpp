// A stand-in TV manager service for the client tests: registers "zorva.TvManager",
// answers CONNECT with a new main interface per client (or a null one with
// --refuse) and can be steered through its own operations:
//   setInputSource(99) and enterStrMode() block until setVexoInterfaceCommand("release");
//   setVexoInterfaceCommand("event CODE nEvt ext1 ext2") sends an event to every client;
//   getEnvironment("id") is the connection's number (1 for the first CONNECT),
//   getEnvironment("trace") lists the input-source switches ("begin S", "end S"),
//   getEnvironment("held") is "1" while an operation is blocked.
#include "RecordingTvManager.h"

#include <tvmanager/ITvManagerClient.h>
#include <tvmanager/ITvManagerService.h>

#include <platform/Console.h>
#include <testsupport/FakeService.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using android::sp;
using android::String8;

namespace {

constexpr int32_t kHoldSource = 99;

struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    int32_t source = 0;
    int connections = 0;
    std::vector<std::string> trace;
} shared;

void blockUntilReleased() {
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.held = true;
    shared.changed.wait(lock, [] { return shared.released; });
    shared.released = false;
    shared.held = false;
}

class FakeTv : public tvtest::RecordingTvManager {
public:
    FakeTv(testsupport::FakeSessions* sessions, const sp<ITvManagerClient>&)
        : mSessions(sessions), mId(nextId()) {}
    int calls() { return int(RecordingTvManager::calls().size()); }  // for the entry's report

    bool setInputSource(int32_t s) override { return switchTo(s); }
    bool setInputSource(int32_t s, bool, bool, bool) override { return switchTo(s); }
    int32_t getCurrentInputSource() override {
        std::lock_guard<std::mutex> lock(shared.mutex);
        return shared.source;
    }
    void enterStrMode() override { blockUntilReleased(); }
    String8 getEnvironment(String8 name) override {
        std::lock_guard<std::mutex> lock(shared.mutex);
        const std::string n = tvtest::text(name);
        if (n == "id") return String8(std::to_string(mId).c_str());
        if (n == "held") return String8(shared.held ? "1" : "0");
        if (n == "trace") {
            std::string out;
            for (const std::string& t : shared.trace) out += (out.empty() ? "" : ",") + t;
            return String8(out.c_str());
        }
        return String8();
    }
    bool setVexoInterfaceCommand(String8 cmd) override {
        unsigned code = 0;
        int a = 0, b = 0, c = 0;
        if (strcmp(cmd.string(), "release") == 0) {
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.released = true;
            shared.changed.notify_all();
            return true;
        }
        if (sscanf(cmd.string(), "event %u %d %d %d", &code, &a, &b, &c) == 4) {
            mSessions->sendToAll(code, a, b, c);  // any code, as the callback proxy would send it
            return true;
        }
        return false;
    }

private:
    static int nextId() {
        std::lock_guard<std::mutex> lock(shared.mutex);
        return ++shared.connections;
    }
    bool switchTo(int32_t s) {
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.trace.push_back("begin " + std::to_string(s));
        }
        if (s == kHoldSource) blockUntilReleased();
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.trace.push_back("end " + std::to_string(s));
        shared.source = s;
        return true;
    }
    testsupport::FakeSessions* mSessions;
    int mId;
};

using Entry = testsupport::FakeEntry<BnTvManagerService, ITvManager, ITvManagerClient, FakeTv>;

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    bool refuse = false;
    for (int i = 1; i < argc; ++i) refuse = refuse || strcmp(argv[i], "--refuse") == 0;
    sp<Entry> entry = new Entry(refuse);
    return testsupport::serveFakeService("zorva.TvManager", entry, entry.get(), "zorva.TvManager.control");
}
