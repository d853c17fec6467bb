// The connected clients of one service: their callback binders, watched for death,
// and the events queued for each. Sends to one client go out in order on a thread
// of that client's own, so a slow or stuck client delays nobody else.
#pragma once

#include <binder/IBinder.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tvsim {

class ClientSet {
public:
    using Send = std::function<void(const android::sp<android::IBinder>& callback)>;

    explicit ClientSet(std::string service);
    ~ClientSet();
    ClientSet(const ClientSet&) = delete;
    ClientSet& operator=(const ClientSet&) = delete;

    // Registers a client's callback binder (null allowed: it gets no events) and links
    // to its death; returns the client's id.
    uint64_t add(const android::sp<android::IBinder>& callback);
    // Drops a client and what was queued for it; unknown ids are ignored.
    void remove(uint64_t id);
    size_t size() const;

    // Queues `send` for one client, to run `delayMicros` after the sends before it.
    bool post(uint64_t id, Send send, uint64_t delayMicros = 0);
    // Queues `send` for every connected client; returns how many.
    size_t broadcast(const Send& send);

    // Drops everything queued, refuses new sends, and gives running sends a moment to end.
    void stop();

private:
    struct Client;
    struct State;
    class DeathLink;
    static void work(std::shared_ptr<State> state, std::shared_ptr<Client> client);

    std::shared_ptr<State> mState;
};

}  // namespace tvsim
