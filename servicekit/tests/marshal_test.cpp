// Wire kinds and the proxy/stub helper pair, checked against hand-written words.
#include <servicekit/Marshal.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using android::BBinder;
using android::BnInterface;
using android::BpInterface;
using android::IBinder;
using android::IInterface;
using android::Parcel;
using android::sp;
using android::status_t;
using android::String16;
using android::String8;

namespace {

// Views a parcel as 32-bit words from its start, whatever its read position. The expected values
// in these tests are therefore little-endian words.
std::vector<uint32_t> words(const Parcel& p) {
    std::vector<uint32_t> out(p.dataSize() / 4);
    // An empty parcel may have no data pointer, so memcpy is skipped for it.
    if (!out.empty()) memcpy(out.data(), p.data(), out.size() * 4);
    return out;
}

// Words that follow the interface token of `descriptor` in a request.
std::vector<uint32_t> afterToken(const Parcel& p, const char* descriptor) {
    std::vector<uint32_t> all = words(p);
    // The division rounds the UTF-16 text and its NUL up to whole words. "test.ISample" has 12
    // characters: 13 units are 26 bytes, padded to 28, so 7 words plus 2 make 9.
    const size_t tokenWords = 2 + (strlen(descriptor) + 1 + 1) / 2;  // policy, length, UTF-16 + NUL padded
    // The clamp turns a parcel shorter than the token into an empty result instead of an iterator
    // past the end.
    return std::vector<uint32_t>(all.begin() + std::min(tokenWords, all.size()), all.end());
}

// Gives the words that put() writes for one value into a fresh parcel, with no token in front.
template <class T>
std::vector<uint32_t> encoded(const T& value) {
    Parcel p;
    servicekit::put(p, value);
    return words(p);
}

// Signed types are sign-extended and unsigned ones zero-extended: the byte 0xc8 travels as
// 0xffffffc8 from int8_t but as 0x000000c8 from uint8_t.
TEST(WireKinds, ScalarsTakeOneWordWithTheirExtension) {
    EXPECT_EQ(encoded<int32_t>(-2), std::vector<uint32_t>{0xfffffffe});
    EXPECT_EQ(encoded<uint32_t>(0xdeadbeef), std::vector<uint32_t>{0xdeadbeef});
    EXPECT_EQ(encoded<bool>(true), std::vector<uint32_t>{1});
    EXPECT_EQ(encoded<bool>(false), std::vector<uint32_t>{0});
    EXPECT_EQ(encoded<int8_t>(-56), std::vector<uint32_t>{0xffffffc8});
    EXPECT_EQ(encoded<uint8_t>(0xc8), std::vector<uint32_t>{0x000000c8});
    EXPECT_EQ(encoded<int16_t>(-1), std::vector<uint32_t>{0xffffffff});
    EXPECT_EQ(encoded<uint16_t>(65535), std::vector<uint32_t>{0x0000ffff});
    // A 64-bit value takes two words, the low one first.
    EXPECT_EQ(encoded<int64_t>(0x1122334455667788LL), (std::vector<uint32_t>{0x55667788, 0x11223344}));
    EXPECT_EQ(encoded(String8("")), std::vector<uint32_t>{0});
    // The length word does not count the NUL, yet the NUL is sent: after four characters it needs
    // a padded word of its own.
    EXPECT_EQ(encoded(String8("abcd")), (std::vector<uint32_t>{4, 0x64636261, 0}));
    int16_t pair[2] = {-5, 7};
    // An array sends one word per element and no count, so the reader must know its size.
    EXPECT_EQ(encoded(pair), (std::vector<uint32_t>{0xfffffffb, 7}));
}

TEST(WireKinds, ReadsKeepTheLowBitsOfTheDeclaredWidth) {
    Parcel p;
    // The upper bits are filled on purpose, to show that a read drops them instead of rejecting or
    // saturating the value.
    for (uint32_t w : {0x12345678u, 0x12345678u, 0x000000ffu, 0x00010000u, 0x80000002u, 0x000180c8u})
        p.writeInt32(int32_t(w));
    // Writing left the position at the end, so it has to be rewound before the first read.
    p.setDataPosition(0);
    EXPECT_EQ(servicekit::read<int16_t>(p), 0x5678);
    EXPECT_EQ(servicekit::read<uint8_t>(p), 0x78);
    EXPECT_EQ(servicekit::read<int8_t>(p), -1);
    // The word is 0x00010000, whose low 16 bits are zero; narrowing it before the test for
    // non-zero would give false.
    EXPECT_EQ(servicekit::read<bool>(p), true);  // any non-zero word
    EXPECT_EQ(servicekit::read<uint16_t>(p), 2);
    EXPECT_EQ(servicekit::read<int8_t>(p), int8_t(0xc8));
    // Exhausted data reads as zero.
    EXPECT_EQ(servicekit::read<int32_t>(p), 0);
    EXPECT_EQ(servicekit::read<String8>(p), String8());
}

// The member order differs from the wire order given to SERVICEKIT_RECORD below, so a test that
// passes cannot be relying on the memory layout.
struct Sample {
    int32_t id;
    int16_t kind;
    bool on;
    String8 name;
    int32_t wide;
};

}  // namespace

// The argument order is the wire order. Field wide is left out, so it is neither sent nor changed
// by a read. The unnamed namespace is closed around this line because the macro is expanded at
// global scope.
SERVICEKIT_RECORD(Sample, r.name, r.id, r.on, r.kind);
namespace {
// A second, named layout for the same struct, called explicitly through write and read; plain put
// and get keep using the record form above.
SERVICEKIT_LAYOUT(SampleNarrowWide, Sample, r.id, servicekit::readNarrowed<int16_t>(r.wide));

TEST(WireKinds, RecordsTravelFieldByFieldInTheirWireOrder) {
    Sample s{7, -3, true, String8("ab"), 0};
    // The text "ab", its NUL and one pad byte share a single word after the length 2; kind, -3, is
    // widened to 0xfffffffd.
    EXPECT_EQ(encoded(s), (std::vector<uint32_t>{2, 0x00006261, 7, 1, 0xfffffffd}));
    Parcel p;
    servicekit::put(p, s);
    p.setDataPosition(0);
    Sample back = servicekit::read<Sample>(p);
    EXPECT_EQ(back.id, 7);
    EXPECT_EQ(back.kind, -3);
    EXPECT_TRUE(back.on);
    EXPECT_EQ(back.name, String8("ab"));
}

TEST(WireKinds, NarrowedFieldIsSentWholeAndReadBackSignExtended) {
    Sample s{1, 0, false, String8(), 40000};
    Parcel p;
    SampleNarrowWide::write(p, s);
    EXPECT_EQ(words(p), (std::vector<uint32_t>{1, 40000}));
    p.setDataPosition(0);
    Sample back{0, 9, true, String8("kept"), 0};
    SampleNarrowWide::read(p, back);
    // 40000 is 0x9c40, whose bit 15 is set, so reading it as int16_t gives -25536.
    EXPECT_EQ(back.wide, 40000 - 65536);
    EXPECT_EQ(back.kind, 9);  // fields outside the layout stay as they were
    EXPECT_EQ(back.name, String8("kept"));
}

// bytes[N]: the memory as it lies, little-endian words, the last one zero-padded.
TEST(WireKinds, BytesTravelAsTheirMemoryPaddedToWholeWords) {
    // Sizes 0, 1, 4, 5 and 7 cover no data, a lone partial word, an exact word, and partial words
    // after a full one.
    struct Case {
        std::vector<uint8_t> memory;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {{}, {}},
        {{0xa1}, {0x000000a1}},
        {{1, 2, 3, 4}, {0x04030201}},
        {{1, 2, 3, 4, 5}, {0x04030201, 0x00000005}},
        {{0xff, 0xfe, 0xfd, 0xfc, 0xfb, 0xfa, 0xf9}, {0xfcfdfeff, 0x00f9fafb}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> memory = c.memory;
        Parcel p;
        servicekit::put(p, servicekit::bytes(memory.data(), memory.size()));
        EXPECT_EQ(words(p), c.words) << c.memory.size() << " bytes";

        // The 0x55 filler differs from the expected bytes, so a get() that copies nothing or too
        // little is noticed.
        std::vector<uint8_t> back(c.memory.size(), 0x55);
        p.setDataPosition(0);
        servicekit::get(p, servicekit::bytes(back.data(), back.size()));
        EXPECT_EQ(back, c.memory) << c.memory.size() << " bytes";
        EXPECT_EQ(p.dataAvail(), 0u);  // the padding is consumed too
    }
}

// An object image carries its padding too, unlike a record, which travels field by field. In
// memory the bytes are 11 00 22 33 61 62 63 00, which read as the two expected words.
TEST(WireKinds, ObjectImagesAndShortReads) {
    struct Image {
        uint8_t tag;
        uint16_t value;
        uint8_t text[3];
    };
    static_assert(sizeof(Image) == 8, "one pad byte after tag");
    Image sent{};
    // The pad bytes are part of what is compared, so they need a definite value as well.
    std::memset(&sent, 0, sizeof sent);
    sent.tag = 0x11;
    sent.value = 0x3322;
    sent.text[0] = 'a';
    sent.text[1] = 'b';
    sent.text[2] = 'c';
    const Image& constSent = sent;  // a const record is written as it lies
    EXPECT_EQ(encoded(servicekit::bytes(constSent)), (std::vector<uint32_t>{0x33220011, 0x00636261}));

    // A reply that ends early leaves the memory as it was.
    Parcel shortReply;
    shortReply.writeInt32(0x01020304);
    shortReply.setDataPosition(0);
    // Six bytes need two words on the wire and the reply holds one. The four bytes that did arrive
    // must not be copied either.
    uint8_t kept[6] = {9, 9, 9, 9, 9, 9};
    servicekit::get(shortReply, servicekit::bytes(kept));
    for (uint8_t b : kept) EXPECT_EQ(b, 9);
}

TEST(WireKinds, CountFitsOnlyWhatTheDataHolds) {
    Parcel p;
    p.writeInt32(1);
    p.writeInt32(2);
    p.setDataPosition(0);
    EXPECT_TRUE(servicekit::countFits(p, 2));
    EXPECT_FALSE(servicekit::countFits(p, 3));
    EXPECT_FALSE(servicekit::countFits(p, -1));
    // The low 32 bits of this count are all zero, so cutting it to 32 bits before the comparison
    // would make it look like a fitting count of 0.
    EXPECT_FALSE(servicekit::countFits(p, int64_t(1) << 40));
}

// A small interface served through the helper pair.
class ISample : public IInterface {
public:
    // Declares the descriptor and asInterface(); IMPLEMENT_META_INTERFACE below defines them and
    // needs BpSample to be complete, because asInterface() creates one for a remote binder.
    DECLARE_META_INTERFACE(Sample);
    virtual bool set(int32_t a, int16_t b, String8 s) = 0;
    virtual uint8_t level(bool on) = 0;
    virtual void store(const Sample& s) = 0;
    // Two inputs (the second through a pointer), then two out-parameters.
    virtual bool fetch(int16_t key, int32_t* base, String8& name, int32_t& sum) = 0;
    virtual void current(int32_t& id, Sample& s) = 0;
};

// Proxy and stub share these codes, numbered 1 to 5 in order; inserting one in the middle
// renumbers those after it.
enum { SAMPLE_SET = 1, SAMPLE_LEVEL, SAMPLE_STORE, SAMPLE_FETCH, SAMPLE_CURRENT };

class BpSample : public BpInterface<ISample> {
public:
    explicit BpSample(const sp<IBinder>& remote) : BpInterface<ISample>(remote) {}
    bool set(int32_t a, int16_t b, String8 s) override {
        // The template argument names the result type to read from the reply; store() below passes
        // none because it returns nothing.
        return servicekit::callRemote<bool>(this, SAMPLE_SET, a, b, s);
    }
    uint8_t level(bool on) override { return servicekit::callRemote<uint8_t>(this, SAMPLE_LEVEL, on); }
    void store(const Sample& s) override { servicekit::callRemote(this, SAMPLE_STORE, s); }
    bool fetch(int16_t, int32_t*, String8&, int32_t&) override { return false; }  // served only
    // Here id and s are not sent: they are filled from the reply, in the order they are listed.
    void current(int32_t& id, Sample& s) override { servicekit::callForOut(this, SAMPLE_CURRENT, id, s); }
};

IMPLEMENT_META_INTERFACE(Sample, "test.ISample");

class SampleService : public BnInterface<ISample> {
public:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        switch (code) {
            case SAMPLE_SET:
                return servicekit::serve(this, &ISample::set, data, reply);
            case SAMPLE_LEVEL:
                return servicekit::serve(this, &ISample::level, data, reply);
            case SAMPLE_STORE:
                return servicekit::serve(this, &ISample::store, data, reply);
            case SAMPLE_FETCH:
                // The template argument is the number of leading parameters read from the request;
                // the remaining ones are outputs. fetch has two of each, while current has no
                // inputs, hence 0 below.
                return servicekit::serveOut<2>(this, &ISample::fetch, data, reply);
            case SAMPLE_CURRENT:
                return servicekit::serveOut<0>(this, &ISample::current, data, reply);
        }
        // Codes outside the enum go to the base class, which handles binder's own transactions and
        // refuses unknown ones.
        return BBinder::onTransact(code, data, reply, flags);
    }
    bool set(int32_t a, int16_t b, String8 s) override {
        ++calls;
        lastA = a;
        lastB = b;
        lastS = s;
        return true;
    }
    uint8_t level(bool on) override { return on ? 1 : 0; }
    void store(const Sample& s) override { stored = s; }
    bool fetch(int16_t key, int32_t* base, String8& name, int32_t& sum) override {
        ++calls;
        // Reports whether the stub passed a fresh output local: text left in name would send "not
        // fresh" and fail the word comparison.
        name = String8(name.isEmpty() ? "ab" : "not fresh");
        sum = key + *base;
        *base = 1000;  // stays in the stub
        return true;
    }
    void current(int32_t& id, Sample& s) override {
        id = -3;
        s = Sample{1, 2, true, String8(""), 4};
    }

    // Counts set() and fetch() only, the two calls whose refusal is tested.
    int calls = 0;
    int32_t lastA = 0;
    int16_t lastB = 0;
    String8 lastS;
    Sample stored{};
};

// Records the request a proxy sends and answers with a prepared reply.
class Recorder : public BBinder {
public:
    // Runs in place of a stub and does not check the token. Each transaction replaces the recorded
    // request, while the answer stays until the test changes it.
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t) override {
        lastCode = code;
        request = afterToken(data, "test.ISample");
        for (uint32_t w : answer) reply->writeInt32(int32_t(w));
        return android::NO_ERROR;
    }
    uint32_t lastCode = 0;
    std::vector<uint32_t> request;
    std::vector<uint32_t> answer;
};

TEST(HelperPair, ProxyWritesArgumentsInDeclarationOrder) {
    sp<Recorder> recorder = new Recorder();
    // Any non-zero word makes a true result, so 5 serves as well as 1.
    recorder->answer = {5};
    sp<ISample> proxy = new BpSample(recorder);
    EXPECT_TRUE(proxy->set(-1, -2, String8("x")));
    EXPECT_EQ(recorder->lastCode, uint32_t(SAMPLE_SET));
    EXPECT_EQ(recorder->request, (std::vector<uint32_t>{0xffffffff, 0xfffffffe, 1, 0x78}));
    recorder->answer = {0x1c8};
    // The reply word 0x1c8 is cut to the low eight bits of the uint8_t result.
    EXPECT_EQ(proxy->level(true), 0xc8);
    EXPECT_EQ(recorder->request, std::vector<uint32_t>{1});
}

TEST(HelperPair, StubReadsNarrowsCallsAndWritesTheResult) {
    sp<SampleService> service = new SampleService();
    Parcel data, reply;
    data.writeInterfaceToken(String16("test.ISample"));
    // In order: a is 7; b keeps only 0x8001 of its word; then comes the string length 2 and the
    // bytes of "hi", h being 0x68 and i 0x69.
    for (uint32_t w : {7u, 0x00018001u, 2u, 0x00006968u}) data.writeInt32(int32_t(w));
    ASSERT_EQ(service->transact(SAMPLE_SET, data, &reply, 0), android::NO_ERROR);
    EXPECT_EQ(service->lastA, 7);
    EXPECT_EQ(service->lastB, int16_t(0x8001));
    EXPECT_EQ(service->lastS, String8("hi"));
    // The result is the whole reply; no status word precedes it.
    EXPECT_EQ(words(reply), std::vector<uint32_t>{1});
}

// Inputs in order, the call, the outputs from fresh locals, then the result.
TEST(HelperPair, OutParameterRowsSendTheOutputsBeforeTheResult) {
    sp<SampleService> service = new SampleService();
    Parcel data, reply;
    data.writeInterfaceToken(String16("test.ISample"));
    // The key is -2 and the base 40, so sum comes back as 38. The base itself is an input and does
    // not appear in the reply.
    for (uint32_t w : {0xfffffffeu, 40u}) data.writeInt32(int32_t(w));
    ASSERT_EQ(service->transact(SAMPLE_FETCH, data, &reply, 0), android::NO_ERROR);
    EXPECT_EQ(words(reply), (std::vector<uint32_t>{2, 0x00006261, 38, 1}));

    Parcel refused, nothing;
    refused.writeInterfaceToken(String16("test.IOther"));
    EXPECT_EQ(service->transact(SAMPLE_FETCH, refused, &nothing, 0), android::PERMISSION_DENIED);
    EXPECT_EQ(nothing.dataSize(), 0u);
    // Still the one call made by the accepted transaction above.
    EXPECT_EQ(service->calls, 1);

    // A row without inputs: the proxy sends only the token and reads the outputs in order.
    sp<Recorder> recorder = new Recorder();
    // The first word is id, -7; the other four are the record in wire order: empty name, id 5, on,
    // kind -1.
    recorder->answer = {0xfffffff9, 0, 5, 1, 0xffffffff};
    int32_t id = 0;
    // The starting values differ from the answer, so each field the reply carries must really be
    // overwritten.
    Sample s{0, 0, false, String8("old"), 6};
    BpSample(recorder).current(id, s);
    EXPECT_EQ(recorder->lastCode, uint32_t(SAMPLE_CURRENT));
    EXPECT_EQ(recorder->request, std::vector<uint32_t>{});
    EXPECT_EQ(id, -7);
    EXPECT_EQ(s.name, String8());
    EXPECT_EQ(s.id, 5);
    EXPECT_TRUE(s.on);
    EXPECT_EQ(s.kind, -1);
    EXPECT_EQ(s.wide, 6);  // not in the record's wire form

    Parcel none, answer;
    none.writeInterfaceToken(String16("test.ISample"));
    ASSERT_EQ(service->transact(SAMPLE_CURRENT, none, &answer, 0), android::NO_ERROR);
    // First id, -3, then the record without its wide value of 4. A void method adds no result word
    // after the outputs.
    EXPECT_EQ(words(answer), (std::vector<uint32_t>{0xfffffffd, 0, 1, 1, 2}));
}

TEST(HelperPair, WrongTokenIsRefusedWithoutACall) {
    sp<SampleService> service = new SampleService();
    Parcel data, reply;
    data.writeInterfaceToken(String16("test.IOther"));
    data.writeInt32(1);
    EXPECT_EQ(service->transact(SAMPLE_SET, data, &reply, 0), android::PERMISSION_DENIED);
    EXPECT_EQ(service->calls, 0);
    // A refused request leaves the reply empty, so the caller learns of it from the status alone.
    EXPECT_EQ(reply.dataSize(), 0u);
}

TEST(HelperPair, ProxyAndStubAgreeThroughALocalBinder) {
    sp<SampleService> service = new SampleService();
    // Building the proxy directly forces the parcels to be written and read although the service
    // lives in this process.
    sp<ISample> proxy = new BpSample(sp<IBinder>(service));
    proxy->store(Sample{3, -4, true, String8("name"), 0});
    EXPECT_EQ(service->stored.id, 3);
    EXPECT_EQ(service->stored.kind, -4);
    EXPECT_EQ(service->stored.name, String8("name"));
    // A local object is returned as itself by asInterface, bypassing the wire.
    EXPECT_EQ(ISample::asInterface(service).get(), static_cast<ISample*>(service.get()));
}

}  // namespace
