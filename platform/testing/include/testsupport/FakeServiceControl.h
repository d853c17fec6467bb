// The test's side of the control commands of <testsupport/FakeService.h>: through a
// pass-through operation of the service's main interface, or through the control
// binder registered beside the service.
#pragma once

#include <binder/IBinder.h>
#include <binder/Parcel.h>
#include <gtest/gtest.h>
#include <testsupport/FakeService.h>
#include <utils/String16.h>

#include <atomic>
#include <functional>
#include <vector>

namespace testsupport {

class FakeServiceControl {
public:
    // Sends a request that begins with the interface token and fills the reply.
    using PassThrough =
        std::function<android::status_t(const android::Parcel& request, android::Parcel* reply)>;

    FakeServiceControl(const android::String16& descriptor, PassThrough passThrough)
        : mDescriptor(descriptor), mPassThrough(std::move(passThrough)) {}
    explicit FakeServiceControl(const android::sp<android::IBinder>& control) : mControl(control) {}

    // The command and its words; the reply's words.
    std::vector<int32_t> command(const std::vector<int32_t>& words) const {
        android::Parcel request, reply;
        begin(request);
        for (int32_t w : words) request.writeInt32(w);
        send(request, reply);
        std::vector<int32_t> out;
        reply.setDataPosition(0);
        while (reply.dataAvail() >= sizeof(int32_t)) out.push_back(reply.readInt32());
        return out;
    }

    int32_t callsSeen() const { return command({kReportCalls}).at(0); }
    int32_t connectsSeen() const { return command({kReportCalls}).at(1); }
    // The template event, to the client of the session the pass-through reaches.
    void sendEvent(int32_t nEvt, int32_t ext1, int32_t ext2) const {
        command({kSendEvent, nEvt, ext1, ext2});
    }
    // Callback transaction `code`, to every connected client; returns once all have handled it.
    void sendEventToAll(uint32_t code, int32_t nEvt, int32_t ext1, int32_t ext2) const {
        command({kSendEventToAll, int32_t(code), nEvt, ext1, ext2});
    }

    // Every later connection is answered with `main` as the main interface.
    void answerConnectionsWith(const android::sp<android::IBinder>& main) const {
        android::Parcel request, reply;
        begin(request);
        request.writeInt32(kAnswerConnectionsWith);
        request.writeStrongBinder(main);
        send(request, reply);
    }

private:
    void begin(android::Parcel& request) const {
        if (mControl == nullptr) request.writeInterfaceToken(mDescriptor);
    }
    void send(const android::Parcel& request, android::Parcel& reply) const {
        const android::status_t status =
            mControl != nullptr
                ? mControl->transact(android::IBinder::FIRST_CALL_TRANSACTION, request, &reply, 0)
                : mPassThrough(request, &reply);
        EXPECT_EQ(status, android::NO_ERROR);
    }

    android::String16 mDescriptor;
    PassThrough mPassThrough;
    android::sp<android::IBinder> mControl;
};

// A death recipient that notes the death it hears.
class DeathFlag : public android::IBinder::DeathRecipient {
public:
    void binderDied(const android::wp<android::IBinder>&) override { died = true; }
    std::atomic<bool> died{false};
};

}  // namespace testsupport
