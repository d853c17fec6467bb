// The shape shared by the five service client classes: service lookup under the
// class's timed lock, connection with the client object as callback, death
// handling, and event forwarding to a listener.
//
// A service describes itself with a traits struct:
//   struct Traits {
//       using Main = IX; using Entry = IXService; using CallbackStub = BnXClient; using Listener = XListener;
//       static constexpr const char* kName = "zorva.X";       // registered name
//       static constexpr const char* kTag = "X";              // log tag
//       static constexpr const char* kWaiting = "XService not published, waiting...\n";
//       static constexpr const char* kFailure = "Can't get zorva.X service!\n";
//   };
#pragma once

#include <android/log.h>
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <platform/Clock.h>
#include <utils/Mutex.h>

#include <mutex>

namespace servicekit {

using android::IBinder;
using android::sp;
using android::wp;

// A strong pointer that a binder thread may clear while callers copy it: a call
// either keeps the old object to its end or sees null.
template <class T>
class SharedHandle {
public:
    sp<T> get() const {
        std::lock_guard<std::mutex> guard(mMutex);
        return mValue;
    }
    void set(const sp<T>& value) { exchange(value); }
    sp<T> take() { return exchange(nullptr); }

private:
    sp<T> exchange(const sp<T>& value) {
        std::lock_guard<std::mutex> guard(mMutex);
        sp<T> old = mValue;
        mValue = value;
        return old;  // released by the caller, outside the lock
    }
    mutable std::mutex mMutex;
    sp<T> mValue;
};

// A static object that is never destroyed: binder threads may still use it (a death
// notice, an event) while the process runs its static destructors at exit. The
// address of `value` is a constant, so references to it are bound before any
// dynamic initialisation runs.
template <class T>
union Immortal {
    T value;
    Immortal() : value() {}
    ~Immortal() {}
};

// Links `recipient` to `binder`'s death. A remote binder that cannot be linked has
// died already (its death notice went out before the link), so its service is gone; a
// binder of this process cannot die and needs no link.
inline bool linkedToDeath(const sp<IBinder>& binder, const sp<IBinder::DeathRecipient>& recipient) {
    return binder->linkToDeath(recipient, nullptr, 0) == android::NO_ERROR ||
           binder->remoteBinder() == nullptr;
}

// The class-wide part: mLock, the looked-up entry interface and its death notifier.
template <class Traits>
class ServiceLookup {
public:
    using Entry = typename Traits::Entry;

    // Clears the entry handle when the service process dies; the next lookup asks again.
    class DeathNotifier : public IBinder::DeathRecipient {
    public:
        void binderDied(const wp<IBinder>&) override {
            android::Mutex::Autolock _l(mLock, nullptr, nullptr, 0);
            mService.clear();
        }
        ~DeathNotifier() override {
            android::Mutex::Autolock _l(mLock, nullptr, nullptr, 0);
            if (mService != nullptr) mService->asBinder()->unlinkToDeath(this, nullptr, 0);
        }
    };

    // Looks the service up (at most three attempts, two waiting warnings) under mLock.
    // An entry that has died before its death notifier could be linked counts as not
    // found. Returns a copy taken under the lock: the entry's death clears the static on
    // a binder thread, so a reference read after the lock is released would race.
    static sp<Entry> getService() {
        android::Mutex::Autolock _l(mLock, nullptr, nullptr, 0);
        if (mService != nullptr) return mService;
        sp<android::IServiceManager> sm = android::defaultServiceManager();
        sp<IBinder> binder;
        for (int retry = 0;; ++retry) {
            binder = sm != nullptr ? sm->getService(android::String16(Traits::kName)) : nullptr;
            if (binder != nullptr || retry > 1) break;
            __android_log_print(ANDROID_LOG_WARN, Traits::kTag, "%s", Traits::kWaiting);
            platform::sleepMicros(500000);
        }
        if (binder != nullptr) {
            if (mDeathNotifier == nullptr) mDeathNotifier = new DeathNotifier();
            if (linkedToDeath(binder, mDeathNotifier)) mService = android::interface_cast<Entry>(binder);
        }
        if (mService == nullptr) __android_log_print(ANDROID_LOG_ERROR, Traits::kTag, "%s", Traits::kFailure);
        return mService;
    }

    // The class-wide statics, in one object that outlives every binder thread.
    struct State {
        android::Mutex lock;
        sp<Entry> service;
        sp<DeathNotifier> notifier;
    };
    static Immortal<State> state;
    static android::Mutex& mLock;
    static sp<Entry>& mService;
    static sp<DeathNotifier>& mDeathNotifier;
};

template <class Traits>
Immortal<typename ServiceLookup<Traits>::State> ServiceLookup<Traits>::state;
template <class Traits>
android::Mutex& ServiceLookup<Traits>::mLock = ServiceLookup<Traits>::state.value.lock;
template <class Traits>
sp<typename Traits::Entry>& ServiceLookup<Traits>::mService = ServiceLookup<Traits>::state.value.service;
template <class Traits>
sp<typename ServiceLookup<Traits>::DeathNotifier>& ServiceLookup<Traits>::mDeathNotifier =
    ServiceLookup<Traits>::state.value.notifier;

// The per-object callback part: the object is the service's callback stub, watches
// the main interface's binder, and forwards events to its listener.
template <class Traits>
class ClientCallback : public Traits::CallbackStub, public IBinder::DeathRecipient {
public:
    using Listener = typename Traits::Listener;
    using Lookup = ServiceLookup<Traits>;

    // The replaced listener is let go after mLock is released: its destructor may call
    // back into the client (setListener, connect, a forwarding call) like any listener.
    android::status_t setListener(const sp<Listener>& listener) {
        sp<Listener> old;
        {
            android::Mutex::Autolock _l(Lookup::mLock, nullptr, nullptr, 0);
            old = mListener;
            mListener = listener;
        }
        return android::NO_ERROR;
    }

protected:
    ~ClientCallback() override { android::IPCThreadState::self()->flushCommands(); }

    // Calls the listener's operation with the event's arguments, outside mLock, on a
    // copy that keeps the listener alive even if another thread replaces it.
    template <class... P, class... A>
    void post(void (Listener::*event)(P...), A... args) {
        sp<Listener> listener;
        {
            android::Mutex::Autolock _l(Lookup::mLock, nullptr, nullptr, 0);
            listener = mListener;
        }
        if (listener != nullptr) (listener.get()->*event)(args...);
    }

private:
    sp<Listener> mListener;
};

// The shape of the clients that hold their main interface per object. Self adds
// its forwarding operations, postServiceDeath() (its PostEvent_KvServiceDeadth with
// all arguments 0) and, after its last virtual operation, the binderDied override
// that calls serviceDied(): code built against the class's layout finds binderDied
// in the last slot of the class's own virtual operations.
template <class Self, class Traits>
class ServiceClient : public ClientCallback<Traits> {
public:
    using Main = typename Traits::Main;

    static sp<typename Traits::Entry> getService() { return ServiceLookup<Traits>::getService(); }

    // A new connected client, or null: no service, a refused connection, or a main
    // interface that died before the client could be linked to its death (a client
    // that would never hear of that death).
    static sp<Self> connect() {
        sp<Self> client = new Self();
        sp<typename Traits::Entry> service = getService();
        if (service != nullptr) client->mMain.set(service->connect(client));
        sp<Main> main = client->mMain.get();
        if (main == nullptr) return nullptr;
        if (!linkedToDeath(main->asBinder(), client)) {
            client->mMain.take();
            return nullptr;
        }
        return client;
    }

    void disconnect() {
        sp<Main> main = mMain.get();
        if (main == nullptr) return;
        main->disconnect();
        main->asBinder()->unlinkToDeath(this, nullptr, 0, nullptr);
        mMain.take();
    }

protected:
    // The main interface died: clears the handle and tells the listener.
    void serviceDied() {
        mMain.take();
        static_cast<Self*>(this)->postServiceDeath();
    }

    // Pending binder commands go out before the handle is released.
    ~ServiceClient() override { android::IPCThreadState::self()->flushCommands(); }

    // The main interface for one forwarding call, or null while not connected.
    sp<Main> main() const { return mMain.get(); }

private:
    SharedHandle<Main> mMain;
};

}  // namespace servicekit
