// libutils' threading headers (<utils/threads.h>, <utils/Looper.h>) with the system's
// Mutex: Condition waits on it, and Thread and Looper, whose code lives in libutils,
// run with it as their member lock.
#include <utils/Looper.h>
#include <utils/threads.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

static_assert(std::is_same<android::Mutex, platform::Mutex>::value, "libutils' headers see the system's Mutex");
static_assert(sizeof(android::Mutex) == sizeof(pthread_mutex_t),
              "libutils' classes embed a Mutex that is exactly a pthread mutex");

namespace {

using android::Condition;
using android::Mutex;
using android::NO_ERROR;
using android::sp;

// Hands values from the test to a Thread through a Condition and back.
class Relay : public android::Thread {
public:
    Relay() : Thread(false) {}

    void post(int value) {
        Mutex::Autolock lock(mLock);
        mInbox.push_back(value);
        mChanged.signal();
    }
    // Waits until `count` values went through.
    std::vector<int> waitForDone(size_t count) {
        Mutex::Autolock lock(mLock);
        while (mDone.size() < count) mChanged.wait(mLock);
        return mDone;
    }
    void stop() {
        requestExit();
        Mutex::Autolock lock(mLock);
        mChanged.broadcast();
    }

private:
    bool threadLoop() override {
        Mutex::Autolock lock(mLock);
        while (mInbox.empty() && !exitPending()) mChanged.wait(mLock);
        if (exitPending()) return false;
        mDone.push_back(mInbox.front() * 10);
        mInbox.erase(mInbox.begin());
        mChanged.broadcast();
        return true;
    }

    Mutex mLock{Mutex::PRIVATE, "Relay"};
    Condition mChanged;
    std::vector<int> mInbox;
    std::vector<int> mDone;
};

TEST(LibutilsThreads, ThreadAndConditionRunWithTheSystemMutex) {
    sp<Relay> relay = new Relay();
    ASSERT_EQ(relay->run("Relay"), NO_ERROR);
    for (int v : {1, 2, 3}) relay->post(v);
    EXPECT_EQ(relay->waitForDone(3), (std::vector<int>{10, 20, 30}));
    EXPECT_TRUE(relay->isRunning());
    relay->stop();
    EXPECT_EQ(relay->join(), NO_ERROR);
    EXPECT_FALSE(relay->isRunning());
}

TEST(LibutilsThreads, ConditionWaitRelativeTimesOutWithoutASignal) {
    Mutex mutex;
    Condition condition;
    Mutex::Autolock lock(mutex);
    EXPECT_EQ(condition.waitRelative(mutex, 1000000), android::TIMED_OUT);
    // The mutex is held again after the wait.
    std::thread([&mutex] { EXPECT_NE(mutex.tryLock(), NO_ERROR); }).join();
}

TEST(LibutilsThreads, TimedLockTakesAFreeMutexAndGivesUpOnAHeldOne) {
    Mutex mutex(Mutex::SHARED, "timed");
    EXPECT_EQ(mutex.timedLock(0), NO_ERROR);
    std::thread([&mutex] {
        EXPECT_EQ(mutex.timedLock(1000000), android::TIMED_OUT);
        EXPECT_EQ(mutex.timedLock(-5), android::TIMED_OUT);
    }).join();
    mutex.unlock();
    std::thread([&mutex] {
        EXPECT_EQ(mutex.timedLock(1000000000), NO_ERROR);
        mutex.unlock();
    }).join();
}

// Looper keeps its own Mutex inside libutils: a message and a descriptor event both
// reach their handlers through pollOnce.
class Recorder : public android::MessageHandler, public android::LooperCallback {
public:
    void handleMessage(const android::Message& message) override { events.push_back(message.what); }
    int handleEvent(int fd, int, void*) override {
        char c = 0;
        EXPECT_EQ(::read(fd, &c, 1), 1);
        events.push_back(c);
        return 0;  // unregister
    }
    std::vector<int> events;
};

TEST(LibutilsThreads, LooperDeliversMessagesAndDescriptorEvents) {
    sp<android::Looper> looper = new android::Looper(false);
    sp<Recorder> recorder = new Recorder();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(looper->addFd(fds[0], 0, android::Looper::EVENT_INPUT, recorder, nullptr), 1);
    std::thread([&] {
        looper->sendMessage(recorder, android::Message(7));
        ASSERT_EQ(::write(fds[1], "x", 1), 1);
    }).join();
    while (recorder->events.size() < 2) looper->pollOnce(-1);
    EXPECT_EQ(recorder->events, (std::vector<int>{7, 'x'}));
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
