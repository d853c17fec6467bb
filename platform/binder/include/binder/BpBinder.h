// BpBinder: this process's handle on an object that lives in another process. There
// is one proxy per handle per process; it forwards transactions and keeps the death
// recipients linked to the remote object.
#ifndef ANDROID_BPBINDER_H
#define ANDROID_BPBINDER_H

#include <binder/IBinder.h>
#include <utils/KeyedVector.h>
#include <utils/Vector.h>

#include <atomic>
#include <mutex>

namespace android {

class BpBinder : public IBinder {
public:
    explicit BpBinder(int32_t handle);

    inline int32_t handle() const { return mHandle; }

    virtual const String16& getInterfaceDescriptor() const;
    virtual bool isBinderAlive() const;
    virtual status_t pingBinder();
    virtual status_t dump(int fd, const Vector<String16>& args);

    // DEAD_OBJECT without sending once the remote is known to be dead. Only the daemon's
    // word marks it dead: a failure of this process's own link (FAILED_TRANSACTION) does not.
    virtual status_t transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags = 0);

    // DEAD_OBJECT once the death was reported; the recipient is held weakly.
    virtual status_t linkToDeath(const sp<DeathRecipient>& recipient, void* cookie = NULL,
                                 uint32_t flags = 0);
    // Removes the first link whose recipient (or, for a null recipient, cookie) and flags
    // match: NO_ERROR, NAME_NOT_FOUND when none does, DEAD_OBJECT after the death.
    virtual status_t unlinkToDeath(const wp<DeathRecipient>& recipient, void* cookie = NULL,
                                   uint32_t flags = 0, wp<DeathRecipient>* outRecipient = NULL);

    virtual void attachObject(const void* objectID, void* object, void* cleanupCookie,
                              object_cleanup_func func);
    virtual void* findObject(const void* objectID) const;
    virtual void detachObject(const void* objectID);

    virtual BpBinder* remoteBinder();

    // Reports the remote's death to every linked recipient, once.
    void sendObituary();

    class ObjectManager {
    public:
        ObjectManager();
        ~ObjectManager();

        void attach(const void* objectID, void* object, void* cleanupCookie,
                    IBinder::object_cleanup_func func);
        void* find(const void* objectID) const;
        void detach(const void* objectID);
        void kill();

    private:
        ObjectManager(const ObjectManager&);
        ObjectManager& operator=(const ObjectManager&);

        struct entry_t {
            void* object;
            void* cleanupCookie;
            IBinder::object_cleanup_func func;
        };

        KeyedVector<const void*, entry_t> mObjects;
    };

protected:
    virtual ~BpBinder();

private:
    friend class IPCThreadState;

    struct Obituary {
        wp<DeathRecipient> recipient;
        void* cookie;
        uint32_t flags;
    };

    void reportDeathLocked();

    const int32_t mHandle;

    mutable std::mutex mLock;
    std::atomic<int32_t> mAlive;  // read and cleared by concurrent callers
    // The direct route to the object, once the daemon gave one: the owner's process id
    // (high half) and the object's number on this process's link to it; 0 for none.
    std::atomic<uint64_t> mDirect{0};
    volatile int32_t mObitsSent;
    Vector<Obituary>* mObituaries;
    bool mDeathRequested;
    ObjectManager mObjects;
    mutable String16 mDescriptorCache;
};

}  // namespace android

#endif  // ANDROID_BPBINDER_H
