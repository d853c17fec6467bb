// A player service for the client tests: registers as "zorva.PlayerImpl" and gives
// each connecting client a session that answers every transaction of the main
// interface with one word, the transaction's code, and counts it. Commands arrive
// through getRrtInformation (player_client_fake_control.h).
//   player_client_fake_service [--refuse]     --refuse: every connection is refused
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <platform/Console.h>
#include <playerimpl/IPlayerImplService.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "player_client_fake_control.h"

using namespace android;
using namespace playertest;

namespace {

// One record for the whole process, not one per session: transactions of different sessions, the
// entry's connect and a report may run on different binder threads, so every access holds mutex.
struct Seen {
    std::mutex mutex;
    int32_t calls = 0;
    int32_t connects = 0;
    uint32_t lastCode = 0;
    std::vector<int32_t> lastWords;
} seen;

// Reads from the parcel's current position to its end, so the token and any leading words must
// already have been read. Less than a whole word at the end is ignored.
std::vector<int32_t> remainingWords(const Parcel& data) {
    std::vector<int32_t> words;
    while (data.dataAvail() >= sizeof(int32_t)) words.push_back(data.readInt32());
    return words;
}

// Sends one event the way the service's own code would: records and values through
// playerEventArg.
void sendEvent(IPlayerImplClient& client, uint32_t code, std::vector<int32_t> w) {
    // Padding with zeros to 12 words lets every case index without a check; the widest,
    // EVENT_HBBTV_UI_EVENT, reaches w[11].
    w.resize(12, 0);
    switch (code) {
        case IPlayerImplClient::NOTIFY_CALLBACK:
            client.notify(w[0], w[1], w[2]);
            break;
        case IPlayerImplClient::EVENT_ATV_AUTO_TUNING_SCAN_INFO: {
            // The casts are needed because brace initialization refuses narrowing. The words {42,
            // 45200, 12, 3, 1, 7} give the record {42, 45200, 12, 3, true}, and 7 travels beside
            // it as the second argument.
            const stAtvEventScan scan{int8_t(w[0]), w[1], int16_t(w[2]), int16_t(w[3]), w[4] != 0};
            client.PostEvent_AtvAutoTuning(playerEventArg(scan), w[5]);
            break;
        }
        case IPlayerImplClient::EVENT_DTV_AUTO_TUNING_SCAN_INFO: {
            const stDtvEventScan scan{uint32_t(w[0]), uint8_t(w[1]),  uint8_t(w[2]),  uint16_t(w[3]),
                                      uint16_t(w[4]), uint16_t(w[5]), uint16_t(w[6]), uint16_t(w[7]),
                                      uint32_t(w[8]), uint32_t(w[9])};
            client.PostEvent_DtvAutoTuning(playerEventArg(scan), w[10]);
            break;
        }
        case IPlayerImplClient::EVENT_HBBTV_UI_EVENT: {
            stHbbtvEventInfo info{uint32_t(w[0]), {}};
            for (int i = 0; i < 10; ++i) info.aU32Param[i] = uint32_t(w[1 + i]);
            client.PostEvent_HbbtvEvent(playerEventArg(info), w[11]);
            break;
        }
        case IPlayerImplClient::EVENT_PVR_NOTIFY_RECORD_SIZE: {
            const uint32_t size = uint32_t(w[0]);
            client.PostEvent_PvrRecordSize(playerEventArg(size), w[1]);
            break;
        }
        case IPlayerImplClient::EVENT_SIGNAL_LOCK:
            client.PostEvent_SignalLock(w[0], w[1]);
            break;
        case IPlayerImplClient::EVENT_OP_REFRESH_QUERY:
            client.PostEvent_OPRefreshQuery(w[0], w[1]);
            break;
        default:
            fprintf(stderr, "player_client_fake_service: no event %u\n", code);
    }
}

class Session : public BBinder {
public:
    explicit Session(const sp<IPlayerImplClient>& client) : mClient(client) {}

    // enforceInterface comes first because it also moves the read position past the token.
    // Commands branch off before the counting, so asking for a report changes neither the count
    // nor the last transaction.
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        if (!data.enforceInterface(IPlayerImpl::descriptor)) return PERMISSION_DENIED;
        if (code == IPlayerImpl::ATSC_GET_RRT_INFORMATION) {
            command(data, reply);
            return NO_ERROR;
        }
        {
            std::lock_guard<std::mutex> guard(seen.mutex);
            ++seen.calls;
            seen.lastCode = code;
            seen.lastWords = remainingWords(data);
        }
        // One word serves every return type: where the client returns a number the test sees the
        // code itself, and where it returns a bool a nonzero code reads as true.
        reply->writeInt32(int32_t(code));
        return NO_ERROR;
    }

private:
    void command(const Parcel& data, Parcel* reply) {
        switch (data.readInt32()) {
            case kReport: {
                std::lock_guard<std::mutex> guard(seen.mutex);
                reply->writeInt32(seen.calls);
                reply->writeInt32(seen.connects);
                reply->writeInt32(int32_t(seen.lastCode));
                reply->writeInt32(int32_t(seen.lastWords.size()));
                for (int32_t w : seen.lastWords) reply->writeInt32(w);
                break;
            }
            case kSendEvent: {
                // The event code must be read before remainingWords, which would otherwise take it
                // as the event's first word.
                const uint32_t code = uint32_t(data.readInt32());
                const std::vector<int32_t> words = remainingWords(data);
                // A new thread has no transaction in progress, so the driver does not route the
                // callback into the client thread still waiting for this command's reply. Joining
                // before the return also keeps the captured locals alive while the thread uses
                // them.
                std::thread([&] { sendEvent(*mClient, code, words); }).join();
                break;
            }
        }
    }

    sp<IPlayerImplClient> mClient;
};

class Entry : public BnPlayerImplService {
public:
    explicit Entry(bool refuse) : mRefuse(refuse) {}

    sp<IPlayerImpl> connect(const sp<IPlayerImplClient>& client) override {
        // The lock guards mSessions as well as the counts. A refused connection is counted too,
        // since the count goes up before the refusal.
        std::lock_guard<std::mutex> guard(seen.mutex);
        ++seen.connects;
        if (mRefuse) return nullptr;
        sp<Session> session = new Session(client);
        mSessions.push_back(session);
        // Session is a plain BBinder without a local interface, so the cast wraps it in a proxy;
        // that lets it handle raw codes without implementing each operation.
        return interface_cast<IPlayerImpl>(session);
    }

private:
    const bool mRefuse;
    std::vector<sp<Session>> mSessions;
};

}  // namespace

int main(int argc, char** argv) {
    platform::initConsole();
    const bool refuse = argc > 1 && strcmp(argv[1], "--refuse") == 0;
    sp<Entry> entry = new Entry(refuse);
    if (defaultServiceManager()->addService(String16("zorva.PlayerImpl"), entry) != NO_ERROR) {
        fprintf(stderr, "player_client_fake_service: cannot register\n");
        return 1;
    }
    ProcessState::self()->startThreadPool();
    // The main thread serves transactions as well, which keeps the process running until it is
    // killed.
    IPCThreadState::self()->joinThreadPool();
    return 0;
}
