// BBinder's own handling of transactions, and interfaces used within one process:
// the asInterface short-cut, and a proxy wrapped directly around a local stub.
#include <binder/Binder.h>
#include <binder/IInterface.h>
#include <binder/IPCThreadState.h>
#include <binder/Parcel.h>
#include <gtest/gtest.h>
#include <testsupport/OutputCapture.h>

#include <string>
#include <thread>

using namespace android;
using testsupport::captureStdout;

namespace {

// ---------------------------------------------------------------------------
// An interface defined the way service code defines one.

class IAdder : public IInterface {
public:
    // The macro pastes the bare name into IAdder and BpAdder, so the proxy class must keep exactly
    // that name. It declares the static descriptor, asInterface() and getInterfaceDescriptor(),
    // which IMPLEMENT_META_INTERFACE defines further down.
    DECLARE_META_INTERFACE(Adder);
    // ADD is 1 and NEGATE is 2. Proxy and stub share these codes, so a new operation goes at the
    // end to leave the existing numbers alone.
    enum { ADD = IBinder::FIRST_CALL_TRANSACTION, NEGATE };
    virtual int32_t add(int32_t a, int32_t b) = 0;
    virtual int32_t negate(int32_t a) = 0;
};

// Must be defined before IMPLEMENT_META_INTERFACE, whose asInterface() creates a BpAdder for
// binders that are not local.
class BpAdder : public BpInterface<IAdder> {
public:
    explicit BpAdder(const sp<IBinder>& impl) : BpInterface<IAdder>(impl) {}

    int32_t add(int32_t a, int32_t b) override {
        Parcel data, reply;
        // The token goes first because the stub checks it before reading any argument, and the
        // arguments follow in the order the stub reads them.
        data.writeInterfaceToken(IAdder::getInterfaceDescriptor());
        data.writeInt32(a);
        data.writeInt32(b);
        // The int32_t result has no room for a transport error, so the status is kept beside it.
        // After a failed call the reply is empty and readInt32() yields 0, which only lastStatus
        // can tell from a real 0.
        lastStatus = remote()->transact(ADD, data, &reply);
        return reply.readInt32();
    }
    int32_t negate(int32_t a) override {
        Parcel data, reply;
        // Deliberately the wrong token.
        data.writeInterfaceToken(String16("test.IOther"));
        data.writeInt32(a);
        lastStatus = remote()->transact(NEGATE, data, &reply);
        return reply.readInt32();
    }
    // Overwritten by each call, so read it before making the next one.
    status_t lastStatus = NO_ERROR;
};

IMPLEMENT_META_INTERFACE(Adder, "test.IAdder");

// Static initialisation has built the descriptor before main() runs.
const std::string gDescriptorAtStaticInit = String8(IAdder::descriptor).string();

class BnAdder : public BnInterface<IAdder> {
public:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        switch (code) {
            case ADD: {
                // Reads the token, which moves the read position on to the first argument. On a
                // mismatch the macro returns PERMISSION_DENIED from onTransact, so add() is not
                // reached and nothing is written to the reply.
                CHECK_INTERFACE(IAdder, data, reply);
                // Two separate statements fix the read order. Inside one call expression C++ could
                // evaluate the reads in either order and swap a and b.
                int32_t a = data.readInt32();
                int32_t b = data.readInt32();
                reply->writeInt32(add(a, b));
                return NO_ERROR;
            }
            case NEGATE: {
                CHECK_INTERFACE(IAdder, data, reply);
                reply->writeInt32(negate(data.readInt32()));
                return NO_ERROR;
            }
            default:
                // The base class answers the requests common to all binders, such as
                // INTERFACE_TRANSACTION, and refuses unknown codes. Without this fallback the
                // descriptor query would fail.
                return BBinder::onTransact(code, data, reply, flags);
        }
    }
};

class Adder : public BnAdder {
public:
    // The flag is borrowed and must outlive the object, since the destructor writes through it.
    // Null means nobody is watching.
    explicit Adder(bool* destroyed = nullptr) : mDestroyed(destroyed) {}
    ~Adder() override {
        if (mDestroyed) *mDestroyed = true;
    }
    int32_t add(int32_t a, int32_t b) override {
        calls++;
        return a + b;
    }
    int32_t negate(int32_t a) override {
        calls++;
        return -a;
    }
    // Counts both operations, so zero shows that a transaction was stopped before it reached the
    // implementation.
    int calls = 0;

private:
    bool* mDestroyed;
};

TEST(Interface, DescriptorBuiltAtStaticInitialisation) {
    EXPECT_EQ("test.IAdder", gDescriptorAtStaticInit);
    sp<Adder> adder = new Adder();
    EXPECT_EQ(IAdder::descriptor, adder->getInterfaceDescriptor());
    // Compares addresses, not text: the getter returns a reference to the one static descriptor,
    // not a copy.
    EXPECT_EQ(&IAdder::descriptor, &static_cast<IAdder*>(adder.get())->getInterfaceDescriptor());
}

TEST(Interface, LocalObjectIsReturnedDirectly) {
    sp<Adder> adder = new Adder();
    sp<IBinder> binder = adder;
    sp<IAdder> iface = interface_cast<IAdder>(binder);
    // The cast asks the binder for a local interface with a matching descriptor and gets the same
    // object back, so the add() below is an ordinary virtual call with no parcel.
    EXPECT_EQ(static_cast<IAdder*>(adder.get()), iface.get());
    EXPECT_EQ(5, iface->add(2, 3));
    EXPECT_EQ(1, adder->calls);

    EXPECT_EQ(nullptr, binder->queryLocalInterface(String16("test.IOther")).get());
    EXPECT_EQ(nullptr, interface_cast<IAdder>(sp<IBinder>()).get());
    EXPECT_EQ(binder.get(), iface->asBinder().get());
    EXPECT_EQ(binder.get(), IInterface::asBinder(iface).get());
    // The static form accepts null, which a member call could not.
    EXPECT_EQ(nullptr, IInterface::asBinder(static_cast<IInterface*>(nullptr)).get());
    EXPECT_EQ(adder.get(), binder->localBinder());
    EXPECT_EQ(nullptr, binder->remoteBinder());
}

// A plain binder that does not implement the interface gets a proxy.
TEST(Interface, ForeignBinderGetsAProxy) {
    sp<IBinder> plain = new BBinder();
    sp<IAdder> iface = interface_cast<IAdder>(plain);
    ASSERT_NE(nullptr, iface.get());
    EXPECT_NE(nullptr, dynamic_cast<BpAdder*>(iface.get()));
    // A proxy's binder is the remote it wraps, so casting there and back gives the original
    // binder.
    EXPECT_EQ(plain.get(), iface->asBinder().get());
}

// The proxy marshals, the local stub's onTransact decodes: the wire form without IPC.
TEST(Interface, ProxyAroundLocalStub) {
    sp<Adder> adder = new Adder();
    // Built by hand because interface_cast would return the Adder itself and skip the marshalling
    // under test.
    sp<BpAdder> proxy = new BpAdder(sp<IBinder>(adder));
    EXPECT_EQ(-4, proxy->add(3, -7));
    EXPECT_EQ(NO_ERROR, proxy->lastStatus);
    EXPECT_EQ(1, adder->calls);
}

// Marshalling in-process neither needs nor contacts the daemon: the thread gets no
// binder state of its own.
TEST(Interface, InProcessCallsLeaveTheThreadWithoutBinderState) {
    std::string log;
    // Starts as the failing value, so the test passes only if the thread really stored its
    // finding.
    bool hadState = true;
    // Binder state is per thread, and the main thread may already have some from other tests, so a
    // fresh one is needed.
    std::thread t([&] {
        log = captureStdout([&] {
            sp<Adder> adder = new Adder();
            sp<BpAdder> proxy = new BpAdder(sp<IBinder>(adder));
            EXPECT_EQ(9, proxy->add(4, 5));
        });
        // selfOrNull() only looks, whereas self() would create the very state being tested for. It
        // has to run on this thread, after the calls.
        hadState = IPCThreadState::selfOrNull() != nullptr;
    });
    // The join must come before log and hadState are read, as the thread writes both.
    t.join();
    EXPECT_FALSE(hadState);
    EXPECT_EQ("", log);
}

TEST(Interface, WrongTokenIsRefusedWithoutACall) {
    sp<Adder> adder = new Adder();
    sp<BpAdder> proxy = new BpAdder(sp<IBinder>(adder));
    // Starts non-zero so that the 0 expected below must have come from the empty reply.
    int32_t result = 1;
    std::string log = captureStdout([&] { result = proxy->negate(5); });
    EXPECT_EQ(PERMISSION_DENIED, proxy->lastStatus);
    EXPECT_EQ(0, result);
    EXPECT_EQ(0, adder->calls);
    EXPECT_NE(std::string::npos, log.find("W/  Parcel(")) << log;
    EXPECT_NE(std::string::npos,
              log.find("**** enforceInterface() expected 'test.IAdder' but read 'test.IOther'"))
        << log;
}

// The proxy keeps its remote alive; the remote goes with the last proxy reference.
TEST(Interface, ProxyHoldsItsRemote) {
    bool destroyed = false;
    sp<IAdder> proxy;
    {
        sp<Adder> adder = new Adder(&destroyed);
        proxy = new BpAdder(sp<IBinder>(adder));
    }
    // The local reference is gone here, so the proxy's own strong reference is all that keeps the
    // Adder alive.
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(3, proxy->add(1, 2));
    wp<IAdder> weakProxy = proxy;
    proxy.clear();
    // weakProxy still exists at this point, so the remote is released with the last strong
    // reference, without waiting for the weak ones.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(nullptr, weakProxy.promote().get());
}

// A proxy that never got a strong reference still gives its remote back.
TEST(Interface, UnusedProxyReleasesItsRemote) {
    bool destroyed = false;
    {
        sp<Adder> adder = new Adder(&destroyed);
        // Locals are destroyed in reverse order: weakProxy takes the proxy with it, then adder
        // drops its own reference. Had the proxy kept the one it took when constructed, the Adder
        // would survive the block.
        wp<IAdder> weakProxy = new BpAdder(sp<IBinder>(adder));
        (void)weakProxy;
    }
    EXPECT_TRUE(destroyed);
}

// ---------------------------------------------------------------------------
// BBinder's own handling

// Records what reached onTransact.
class Probe : public BBinder {
public:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        // Recorded ahead of the branch, so codes passed on to the base class are counted too.
        calls++;
        lastCode = code;
        lastFlags = flags;
        // Taken before any read, while it still shows where transact() left the parcel.
        positionSeen = data.dataPosition();
        if (code == IBinder::FIRST_CALL_TRANSACTION) {
            reply->writeInt32(data.readInt32() * 2);
            reply->writeInt32(-1);
            return NO_ERROR;
        }
        return BBinder::onTransact(code, data, reply, flags);
    }
    int calls = 0;
    uint32_t lastCode = 0;
    uint32_t lastFlags = 0;
    // A start value other than 0, so that a position of 0 can only come from a real call.
    size_t positionSeen = 99;
};

TEST(LocalBinder, TransactionCodes) {
    EXPECT_EQ(0x00000001, IBinder::FIRST_CALL_TRANSACTION);
    EXPECT_EQ(0x00ffffff, IBinder::LAST_CALL_TRANSACTION);
    // This and the three codes after it lie above LAST_CALL_TRANSACTION, so they cannot collide
    // with an interface's own codes.
    EXPECT_EQ(0x5f504e47, IBinder::PING_TRANSACTION);
    EXPECT_EQ(0x5f444d50, IBinder::DUMP_TRANSACTION);
    EXPECT_EQ(0x5f4e5446, IBinder::INTERFACE_TRANSACTION);
    EXPECT_EQ(0x5f535052, IBinder::SYSPROPS_TRANSACTION);
    EXPECT_EQ(0x00000001, IBinder::FLAG_ONEWAY);
}

TEST(LocalBinder, PingIsAnsweredWithoutOnTransact) {
    sp<Probe> probe = new Probe();
    Parcel data, reply;
    EXPECT_EQ(NO_ERROR, probe->transact(IBinder::PING_TRANSACTION, data, &reply));
    EXPECT_EQ(0, probe->calls);
    // One int32 status is 4 bytes. The position of 0 shows that the reply is ready to read without
    // the caller rewinding it.
    EXPECT_EQ(4u, reply.dataSize());
    EXPECT_EQ(0u, reply.dataPosition());
    EXPECT_EQ(0, reply.readInt32());
    // One-way: no reply parcel.
    EXPECT_EQ(NO_ERROR, probe->transact(IBinder::PING_TRANSACTION, data, nullptr, IBinder::FLAG_ONEWAY));
}

TEST(LocalBinder, DataRewoundBeforeAndReplyAfter) {
    sp<Probe> probe = new Probe();
    Parcel data, reply;
    // The position is now 4; if it stayed there, the probe's readInt32() would find nothing and
    // the reply would not be 42.
    data.writeInt32(21);  // position now at the end
    EXPECT_EQ(NO_ERROR, probe->transact(IBinder::FIRST_CALL_TRANSACTION, data, &reply, 0x10));
    EXPECT_EQ(0u, probe->positionSeen);
    EXPECT_EQ(0x10u, probe->lastFlags);
    // The probe wrote two int32 values, which leaves the position at 8 until transact() rewinds
    // it.
    EXPECT_EQ(0u, reply.dataPosition());
    EXPECT_EQ(42, reply.readInt32());
    EXPECT_EQ(-1, reply.readInt32());
}

TEST(LocalBinder, InterfaceQueryAnswersTheDescriptor) {
    sp<Adder> adder = new Adder();
    Parcel data, reply;
    // The data parcel is empty: this query needs no interface token. It passes through the default
    // case of BnAdder to BBinder, which writes the descriptor.
    EXPECT_EQ(NO_ERROR, adder->transact(IBinder::INTERFACE_TRANSACTION, data, &reply));
    EXPECT_EQ(0u, reply.dataPosition());
    EXPECT_EQ(String16("test.IAdder"), reply.readString16());
    EXPECT_EQ(0u, reply.dataAvail());
    EXPECT_EQ(0, adder->calls);
}

TEST(LocalBinder, PlainBinderHasAnEmptyDescriptor) {
    sp<Probe> probe = new Probe();
    Parcel data, reply;
    std::string log = captureStdout(
        [&] { EXPECT_EQ(NO_ERROR, probe->transact(IBinder::INTERFACE_TRANSACTION, data, &reply)); });
    EXPECT_NE(std::string::npos, log.find("reached BBinder::getInterfaceDescriptor (this=")) << log;
    // An empty String16 still takes 8 bytes: a 4-byte length of 0, then the 2-byte terminator
    // padded to 4.
    EXPECT_EQ(8u, reply.dataSize());
    EXPECT_EQ(String16(), reply.readString16());
}

TEST(LocalBinder, DefaultCodes) {
    sp<Probe> probe = new Probe();
    Parcel data, reply;
    EXPECT_EQ(UNKNOWN_TRANSACTION, probe->transact(IBinder::FIRST_CALL_TRANSACTION + 1, data, &reply));
    EXPECT_EQ(-74, probe->transact(IBinder::LAST_CALL_TRANSACTION, data, &reply));
    EXPECT_EQ(NO_ERROR, probe->transact(IBinder::SYSPROPS_TRANSACTION, data, &reply));
    // The same reply went through all three calls, so none of them wrote anything.
    EXPECT_EQ(0u, reply.dataSize());

    // A dump request holds the output descriptor, the argument count, then that many strings.
    Parcel dump;
    dump.writeFileDescriptor(1);
    dump.writeInt32(2);
    dump.writeString16(String16("-a"));
    dump.writeString16(String16("-b"));
    EXPECT_EQ(NO_ERROR, probe->transact(IBinder::DUMP_TRANSACTION, dump, &reply));
}

// A dump request claiming two billion arguments over a short tail ends promptly.
TEST(LocalBinder, DumpWithLyingCountEnds) {
    sp<Probe> probe = new Probe();
    Parcel dump, reply;
    dump.writeFileDescriptor(1);
    dump.writeInt32(INT32_MAX);
    dump.writeString16(String16("-a"));
    // Two bytes are too few for a string's length field, so a failed read leaves them in place. A
    // loop that stopped only when no data remained would then run through the whole claimed count.
    dump.writeUnpadded("xy", 2);
    EXPECT_EQ(NO_ERROR, probe->transact(IBinder::DUMP_TRANSACTION, dump, &reply));
}

TEST(LocalBinder, DeathIsNotForLocalObjects) {
    // The callback stays empty because both link and unlink are refused.
    struct Recipient : IBinder::DeathRecipient {
        void binderDied(const wp<IBinder>&) override {}
    };
    sp<BBinder> local = new BBinder();
    sp<IBinder::DeathRecipient> r = new Recipient();
    EXPECT_EQ(INVALID_OPERATION, local->linkToDeath(r));
    EXPECT_EQ(INVALID_OPERATION, local->unlinkToDeath(r));
    EXPECT_TRUE(local->isBinderAlive());
    EXPECT_EQ(NO_ERROR, local->pingBinder());
}

TEST(LocalBinder, AttachedObjectsAreCleanedUpWithTheBinder) {
    // The cleanup is passed as a plain function pointer, so its lambda cannot capture. Static
    // locals can be used without capturing.
    static int cleaned = 0;
    static void* cleanedObject = nullptr;
    // Statics survive between runs, so the count is reset in case the test is repeated in one
    // process.
    cleaned = 0;
    // Only the addresses matter, as keys and objects. They are declared outside the block so that
    // they still exist when the binder's destruction runs the cleanup.
    int key1 = 0, key2 = 0, obj1 = 0, obj2 = 0;
    auto cleanup = [](const void*, void* obj, void*) {
        cleaned++;
        cleanedObject = obj;
    };
    {
        sp<BBinder> local = new BBinder();
        local->attachObject(&key1, &obj1, nullptr, cleanup);
        local->attachObject(&key2, &obj2, nullptr, cleanup);
        EXPECT_EQ(&obj1, local->findObject(&key1));
        // Detaching forgets the entry without calling its cleanup, which is why the final count is
        // 1 and the object seen is obj2.
        local->detachObject(&key1);
        EXPECT_EQ(nullptr, local->findObject(&key1));
        EXPECT_EQ(&obj2, local->findObject(&key2));
    }
    EXPECT_EQ(1, cleaned);
    EXPECT_EQ(&obj2, cleanedObject);
}

}  // namespace
