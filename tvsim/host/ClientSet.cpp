/*
 * Delivers calls to binder callbacks on background threads, so that a slow callback delays just
 * its own client. post() queues a job and starts a detached thread in work() if that client has
 * none; the thread sends in posting order and ends when the queue is empty. remove() and death
 * notices both drop a client through State::take(). Threads share ownership of State, so it can
 * outlive the ClientSet, and sends run with its mutex released.
 */
#include "ClientSet.h"

#include <android/log.h>
#include <platform/Clock.h>

#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace tvsim {

using android::IBinder;
using android::sp;
using android::wp;

namespace {
constexpr char kTag[] = "tvsim";
constexpr uint64_t kStopPollMicros = 10000;
constexpr int kStopPolls = 200;  // two seconds for sends still running at stop
}  // namespace

struct ClientSet::Client {
    uint64_t id = 0;
    sp<IBinder> callback;
    sp<IBinder::DeathRecipient> death;
    struct Job {
        uint64_t delayMicros;
        Send send;
    };
    std::deque<Job> queue;  // guarded by State::mutex, like the flags below
    bool running = false;
    bool removed = false;
};

struct ClientSet::State {
    std::string service;
    mutable std::mutex mutex;
    std::map<uint64_t, std::shared_ptr<Client>> clients;
    // Ids are not reused, so a late death notice cannot drop a newer client.
    uint64_t nextId = 1;
    bool stopped = false;
    int runningWorkers = 0;

    // Takes the client out under the lock; the caller releases its binders outside it.
    std::shared_ptr<Client> take(uint64_t id) {
        std::lock_guard<std::mutex> guard(mutex);
        auto it = clients.find(id);
        if (it == clients.end()) return nullptr;
        std::shared_ptr<Client> client = it->second;
        clients.erase(it);
        client->removed = true;
        client->queue.clear();
        return client;
    }
};

// Drops the client when its process dies.
class ClientSet::DeathLink : public IBinder::DeathRecipient {
public:
    // The link holds State weakly because State owns the client, which owns the link; a shared
    // pointer would form a cycle.
    DeathLink(std::weak_ptr<State> state, uint64_t id) : mState(std::move(state)), mId(id) {}
    void binderDied(const wp<IBinder>&) override {
        std::shared_ptr<State> state = mState.lock();
        if (state == nullptr) return;
        if (state->take(mId) != nullptr)
            __android_log_print(ANDROID_LOG_INFO, kTag, "%s client %llu died\n", state->service.c_str(),
                                (unsigned long long)mId);
    }

private:
    std::weak_ptr<State> mState;
    uint64_t mId;
};

ClientSet::ClientSet(std::string service) : mState(std::make_shared<State>()) {
    mState->service = std::move(service);
}

ClientSet::~ClientSet() {
    stop();
}

uint64_t ClientSet::add(const sp<IBinder>& callback) {
    auto client = std::make_shared<Client>();
    client->callback = callback;
    {
        std::lock_guard<std::mutex> guard(mState->mutex);
        client->id = mState->nextId++;
        mState->clients[client->id] = client;
    }
    if (callback != nullptr) {
        // Linked after the map insert, so a death notice finds the entry to take.
        client->death = new DeathLink(mState, client->id);
        // A callback living in this process cannot die; that answer is expected.
        callback->linkToDeath(client->death, nullptr, 0);
    }
    return client->id;
}

void ClientSet::remove(uint64_t id) {
    std::shared_ptr<Client> client = mState->take(id);
    if (client != nullptr && client->callback != nullptr)
        client->callback->unlinkToDeath(client->death, nullptr, 0);
}

size_t ClientSet::size() const {
    std::lock_guard<std::mutex> guard(mState->mutex);
    return mState->clients.size();
}

bool ClientSet::post(uint64_t id, Send send, uint64_t delayMicros) {
    std::shared_ptr<Client> client;
    {
        std::lock_guard<std::mutex> guard(mState->mutex);
        auto it = mState->clients.find(id);
        if (mState->stopped || it == mState->clients.end() || it->second->callback == nullptr) return false;
        client = it->second;
        client->queue.push_back({delayMicros, std::move(send)});
        if (client->running) return true;
        client->running = true;
        // Counted before the thread exists, so stop() cannot see zero while a worker is about to
        // start.
        ++mState->runningWorkers;
    }
    std::thread(work, mState, client).detach();
    return true;
}

size_t ClientSet::broadcast(const Send& send) {
    // Ids are copied first because post() locks the same non-recursive mutex. A client removed in
    // between makes post() return false and is not counted.
    std::vector<uint64_t> ids;
    {
        std::lock_guard<std::mutex> guard(mState->mutex);
        for (const auto& entry : mState->clients)
            if (entry.second->callback != nullptr) ids.push_back(entry.first);
    }
    size_t sent = 0;
    for (uint64_t id : ids) sent += post(id, send) ? 1 : 0;
    return sent;
}

void ClientSet::work(std::shared_ptr<State> state, std::shared_ptr<Client> client) {
    for (;;) {
        Client::Job job;
        sp<IBinder> callback;
        {
            std::lock_guard<std::mutex> guard(state->mutex);
            // The empty check and the clearing of running share one lock with post(), so a new job
            // either is seen here or starts a new worker.
            if (client->queue.empty() || client->removed || state->stopped) {
                client->running = false;
                --state->runningWorkers;
                return;
            }
            job = std::move(client->queue.front());
            client->queue.pop_front();
            callback = client->callback;
        }
        // The delay counts from when the job is taken, not posted: two jobs of 5000 queued
        // together go out at least 5000 and 10000 microseconds after the worker starts.
        if (job.delayMicros > 0) {
            platform::sleepMicros(job.delayMicros);
            std::lock_guard<std::mutex> guard(state->mutex);
            if (client->removed || state->stopped) continue;  // ends the loop above
        }
        job.send(callback);
    }
}

// Pending jobs are dropped, then workers get a bounded time to finish. One still sleeping after
// that keeps State alive and discards its job on waking. Calling again is harmless, as the
// destructor does after an explicit stop.
void ClientSet::stop() {
    {
        std::lock_guard<std::mutex> guard(mState->mutex);
        mState->stopped = true;
        for (auto& entry : mState->clients) entry.second->queue.clear();
    }
    for (int i = 0; i < kStopPolls; ++i) {
        {
            std::lock_guard<std::mutex> guard(mState->mutex);
            if (mState->runningWorkers == 0) return;
        }
        platform::sleepMicros(kStopPollMicros);
    }
}

}  // namespace tvsim
