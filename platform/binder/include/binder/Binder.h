// BBinder, the base of every object this process offers to others, and BpRefBase,
// the base of every interface proxy.
#ifndef ANDROID_BINDER_H
#define ANDROID_BINDER_H

#include <binder/IBinder.h>

namespace android {

class BBinder : public IBinder {
public:
    BBinder();

    virtual const String16& getInterfaceDescriptor() const;
    virtual bool isBinderAlive() const;
    virtual status_t pingBinder();
    virtual status_t dump(int fd, const Vector<String16>& args);

    // Rewinds `data`, answers PING itself, hands every other code to onTransact(),
    // then rewinds `reply`.
    virtual status_t transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0);

    virtual status_t linkToDeath(const sp<DeathRecipient>& recipient, void* cookie = NULL,
                                 uint32_t flags = 0);
    virtual status_t unlinkToDeath(const wp<DeathRecipient>& recipient, void* cookie = NULL,
                                   uint32_t flags = 0, wp<DeathRecipient>* outRecipient = NULL);

    virtual void attachObject(const void* objectID, void* object, void* cleanupCookie,
                              object_cleanup_func func);
    virtual void* findObject(const void* objectID) const;
    virtual void detachObject(const void* objectID);

    virtual BBinder* localBinder();

protected:
    virtual ~BBinder();

    // Default handling: INTERFACE (the descriptor), DUMP, SYSPROPS; anything else
    // UNKNOWN_TRANSACTION.
    virtual status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0);

private:
    BBinder(const BBinder& o);
    BBinder& operator=(const BBinder& o);

    class Extras;

    Extras* mExtras;
    void* mReserved0;
};

// Holds the remote binder of an interface proxy. The proxy's lifetime is extended to
// weak; the remote is held strongly from the first strong reference on the proxy
// until its last one goes.
class BpRefBase : public virtual RefBase {
protected:
    explicit BpRefBase(const sp<IBinder>& o);
    virtual ~BpRefBase();
    virtual void onFirstRef();
    virtual void onLastStrongRef(const void* id);
    virtual bool onIncStrongAttempted(uint32_t flags, const void* id);

    inline IBinder* remote() { return mRemote; }
    inline IBinder* remote() const { return mRemote; }

private:
    BpRefBase(const BpRefBase& o);
    BpRefBase& operator=(const BpRefBase& o);

    IBinder* const mRemote;
    RefBase::weakref_type* mRefs;
    volatile int32_t mState;
};

}  // namespace android

#endif  // ANDROID_BINDER_H
