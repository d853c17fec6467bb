// Parcel: the wire layout against bytes written out by hand, reads of short or lying
// data, the objects table and the references a parcel holds.
#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <testsupport/OutputCapture.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../protocol/FlatBinderObject.h"

using namespace android;
using testsupport::captureStdout;

namespace {

// "78563412 0000" -> bytes; spaces are only for reading.
std::vector<uint8_t> hexBytes(const std::string& hex) {
    // Spaces are stripped first and the remaining digits taken in pairs, so grouping in a literal
    // never affects the result. An empty string gives an empty vector, and an odd digit at the end
    // is dropped because the pair loop needs i + 1 inside the string.
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : hex) {
        if (c != ' ') digits += c;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Writes two hex digits per byte with a space before the fifth, ninth and so on: bytes 1 to 5 give
// "01020304 05". The tests pass both the expected and the actual bytes through here, so a mismatch
// shows as two strings with the same grouping.
std::string toHex(const uint8_t* data, size_t len) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < len; i++) {
        if (i > 0 && i % 4 == 0) out += ' ';
        snprintf(buf, sizeof buf, "%02x", data[i]);
        out += buf;
    }
    return out;
}

// Dumps from offset 0 to dataSize(), wherever the current position stands, so no rewind is needed
// after writing.
std::string parcelHex(const Parcel& p) {
    return toHex(p.data(), p.dataSize());
}

// 26 UTF-16LE characters of "android.os.IServiceManager", then NUL and padding.
const char kServiceManagerUtf16[] =
    "61006e00 64007200 6f006900 64002e00 6f007300 2e004900 53006500 72007600 69006300 65004d00 "
    "61006e00 61006700 65007200 00000000";

// One row of the layout table: `write` runs on an empty parcel, `bytes` is the whole expected
// content including padding, and `objects` is the expected length of the objects table. `name`
// becomes part of the test's name, so it must be unique among the rows and made of characters
// gtest accepts there.
struct WriteRow {
    const char* name;
    std::function<void(Parcel&)> write;
    const char* bytes;
    size_t objects;
};

class ParcelWriteLayout : public testing::TestWithParam<WriteRow> {};

TEST_P(ParcelWriteLayout, WritesPinnedBytes) {
    const WriteRow& row = GetParam();
    Parcel p;
    row.write(p);
    // The row's text is parsed and printed again so that its own spacing drops out; the
    // interfaceToken row, for one, groups by two bytes where toHex groups by four.
    EXPECT_EQ(toHex(hexBytes(row.bytes).data(), hexBytes(row.bytes).size()), parcelHex(p));
    EXPECT_EQ(row.objects, p.objectsCount());
    // The row lambdas ignore the status of their writes, so a failed write is caught here.
    EXPECT_EQ(NO_ERROR, p.errorCheck());
}

// Three bytes is deliberately not a multiple of four: the padded and unpadded writes give
// different results for it.
const uint8_t kThree[] = {0xaa, 0xbb, 0xcc};

INSTANTIATE_TEST_SUITE_P(
    Rows, ParcelWriteLayout,
    testing::Values(
        WriteRow{"int32", [](Parcel& p) { p.writeInt32(0x12345678); }, "78563412", 0},
        WriteRow{"int32Negative", [](Parcel& p) { p.writeInt32(-2); }, "feffffff", 0},
        WriteRow{"uint32", [](Parcel& p) { p.writeUint32(0x80000001u); }, "01000080", 0},
        // int64 is only 4-byte aligned: after one int32 it starts at offset 4.
        WriteRow{"int64AfterInt32",
                 [](Parcel& p) {
                     // The expected total is 12 bytes. Aligning the int64 to 8 would put four
                     // filler bytes after the first word and make it 16.
                     p.writeInt32(1);
                     p.writeInt64(0x0102030405060708LL);
                 },
                 "01000000 08070605 04030201", 0},
        WriteRow{"uint64", [](Parcel& p) { p.writeUint64(0xfffffffffffffffeULL); }, "feffffff ffffffff", 0},
        WriteRow{"float", [](Parcel& p) { p.writeFloat(1.0f); }, "0000803f", 0},
        WriteRow{"double", [](Parcel& p) { p.writeDouble(-2.0); }, "00000000 000000c0", 0},
        WriteRow{"cString3", [](Parcel& p) { p.writeCString("abc"); }, "61626300", 0},
        WriteRow{"cString4", [](Parcel& p) { p.writeCString("abcd"); }, "61626364 00000000", 0},
        WriteRow{"cStringEmpty", [](Parcel& p) { p.writeCString(""); }, "00000000", 0},
        WriteRow{"string8Empty", [](Parcel& p) { p.writeString8(String8("")); }, "00000000", 0},
        WriteRow{"string8Three", [](Parcel& p) { p.writeString8(String8("abc")); }, "03000000 61626300", 0},
        WriteRow{"string8Four", [](Parcel& p) { p.writeString8(String8("abcd")); },
                 "04000000 61626364 00000000", 0},
        WriteRow{"string8Utf8", [](Parcel& p) { p.writeString8(String8("h\xc3\xa9")); }, "03000000 68c3a900",
                 0},
        WriteRow{"string16Empty", [](Parcel& p) { p.writeString16(String16("")); }, "00000000 00000000", 0},
        WriteRow{"string16Foo", [](Parcel& p) { p.writeString16(String16("foo")); },
                 "03000000 66006f00 6f000000", 0},
        WriteRow{"string16Two", [](Parcel& p) { p.writeString16(String16("ab")); },
                 "02000000 61006200 00000000", 0},
        WriteRow{"string16Null", [](Parcel& p) { p.writeString16(nullptr, 0); }, "ffffffff", 0},
        WriteRow{"rawPadded", [](Parcel& p) { p.write(kThree, 3); }, "aabbcc00", 0},
        WriteRow{"rawUnpadded",
                 [](Parcel& p) {
                     // The second write starts at byte 3, directly behind the first, so 3 + 1
                     // bytes fill one word. With write() each piece would be padded to a word of
                     // its own and the total would be 8.
                     p.writeUnpadded(kThree, 3);
                     p.writeUnpadded(kThree, 1);
                 },
                 "aabbccaa", 0},
        WriteRow{"inplace",
                 [](Parcel& p) {
                     // Asking for 5 bytes takes up 8. Only the 5 are filled here, so the three
                     // zeroes in the expected bytes must come from the parcel clearing the padding
                     // itself.
                     uint8_t* d = static_cast<uint8_t*>(p.writeInplace(5));
                     memset(d, 0x11, 5);
                 },
                 "11111111 11000000", 0},
        WriteRow{"int32Array",
                 [](Parcel& p) {
                     // The count goes in front as its own word, and a null array, as in the next
                     // row, is written as count -1 whatever length was passed.
                     const int32_t v[] = {1, -1};
                     p.writeInt32Array(2, v);
                 },
                 "02000000 01000000 ffffffff", 0},
        WriteRow{"int32ArrayNull", [](Parcel& p) { p.writeInt32Array(3, nullptr); }, "ffffffff", 0},
        WriteRow{"byteArray",
                 [](Parcel& p) {
                     // A length word of 5, the five bytes, then three bytes of padding: 12 in all.
                     const uint8_t v[] = {1, 2, 3, 4, 5};
                     p.writeByteArray(5, v);
                 },
                 "05000000 01020304 05000000", 0},
        WriteRow{"noException", [](Parcel& p) { p.writeNoException(); }, "00000000", 0},
        // The worked example: strict-mode word, then the descriptor, then a String16.
        WriteRow{
            "interfaceToken",
            [](Parcel& p) {
                // The length word 0x1a is 26 characters. They take 52 bytes, the NUL 2 more and
                // padding another 2, so the descriptor's body is 56 bytes long and "foo" starts at
                // 4 + 4 + 56 = 64.
                p.writeInterfaceToken(String16("android.os.IServiceManager"));
                p.writeString16(String16("foo"));
            },
            "00010000 1a000000 6100 6e00 6400 7200 6f00 6900 6400 2e00 6f00 7300 2e00 4900 5300 6500 7200 "
            "7600 6900 6300 6500 4d00 6100 6e00 6100 6700 6500 7200 0000 0000 03000000 66006f00 6f000000",
            0},
        // A null binder is a BINDER object with nothing in it, not listed in the table.
        WriteRow{"nullBinder", [](Parcel& p) { p.writeStrongBinder(nullptr); },
                 "852a6273 7f010000 00000000 00000000 00000000 00000000", 0},
        WriteRow{"nullWeakBinder", [](Parcel& p) { p.writeWeakBinder(wp<IBinder>()); },
                 "852a6273 7f010000 00000000 00000000 00000000 00000000", 0},
        // A file descriptor is always listed.
        WriteRow{"fileDescriptor", [](Parcel& p) { p.writeFileDescriptor(7); },
                 "852a6466 7f010000 07000000 00000000 00000000 00000000", 1}),
    [](const testing::TestParamInfo<WriteRow>& info) { return std::string(info.param.name); });

TEST(ParcelLayout, InterfaceTokenMatchesWorkedExampleLength) {
    Parcel p;
    p.writeInterfaceToken(String16("android.os.IServiceManager"));
    p.writeString16(String16("foo"));
    // 64 bytes for the token, then a length word and 8 bytes for "foo" with its NUL: 64 + 12 = 76.
    ASSERT_EQ(76u, p.dataSize());
    // The body starts at 8, behind the strict-mode word and the length word.
    EXPECT_EQ(toHex(hexBytes(kServiceManagerUtf16).data(), 56), toHex(p.data() + 8, 56));
}

// A local object: BINDER with the weak-reference pointer and the object, listed at
// its offset, and a strong reference held by the parcel until it lets go.
TEST(ParcelObjects, LocalBinderLayoutAndReference) {
    sp<BBinder> local = new BBinder();
    // The tests compare against a count taken beforehand, so they depend on the change and not on
    // how many references exist to begin with.
    const int32_t before = local->getStrongCount();
    {
        Parcel p;
        p.writeInt32(5);
        p.writeStrongBinder(local);
        // Four bytes of int32 plus a 24-byte flat_binder_object.
        ASSERT_EQ(28u, p.dataSize());
        flat_binder_object obj;
        // The object sits at offset 4, which is not aligned for its 64-bit fields, so it is copied
        // out instead of being read through a cast pointer.
        memcpy(&obj, p.data() + 4, sizeof obj);
        EXPECT_EQ(BINDER_TYPE_BINDER, obj.type);
        EXPECT_EQ(0x17fu, obj.flags);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(local->getWeakRefs()), obj.binder);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(local.get()), obj.cookie);
        ASSERT_EQ(1u, p.objectsCount());
        EXPECT_EQ(4u, p.objects()[0]);
        EXPECT_EQ(before + 1, local->getStrongCount());

        p.setDataPosition(0);
        EXPECT_EQ(5, p.readInt32());
        // Reading gives back the very same object, not a proxy. The temporary reference ends with
        // the statement and does not disturb the count checked after the block.
        EXPECT_EQ(local.get(), p.readStrongBinder().get());
        EXPECT_EQ(28u, p.dataPosition());
    }
    EXPECT_EQ(before, local->getStrongCount());
}

// A weak entry carries the address of the weak-reference block. `local` keeps the object alive
// throughout, so promote() on what is read back must succeed and give the same object.
TEST(ParcelObjects, WeakBinderRoundTrip) {
    sp<BBinder> local = new BBinder();
    Parcel p;
    p.writeWeakBinder(wp<IBinder>(local));
    flat_binder_object obj;
    memcpy(&obj, p.data(), sizeof obj);
    EXPECT_EQ(BINDER_TYPE_WEAK_BINDER, obj.type);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(local->getWeakRefs()), obj.binder);
    EXPECT_EQ(1u, p.objectsCount());
    p.setDataPosition(0);
    wp<IBinder> back = p.readWeakBinder();
    EXPECT_EQ(local.get(), back.promote().get());
}

TEST(ParcelObjects, DroppingObjectsReleasesTheirReferences) {
    sp<BBinder> local = new BBinder();
    const int32_t before = local->getStrongCount();
    Parcel p;
    p.writeInt32(1);
    p.writeStrongBinder(local);
    p.writeStrongBinder(local);
    // References are counted per entry: the same binder written twice is held twice.
    EXPECT_EQ(before + 2, local->getStrongCount());

    // Truncating inside the second object drops it: no half object stays listed.
    p.setDataSize(4 + 24 + 10);
    // The entries lie at 4..28 and 28..52. The new size is 38, so the first is whole and the
    // second is cut and gives back its reference.
    EXPECT_EQ(1u, p.objectsCount());
    EXPECT_EQ(before + 1, local->getStrongCount());

    // Raw bytes replace everything: their objects can no longer be read.
    Parcel copy;
    // setData takes the bytes without the objects table. `p` keeps its own entry and reference,
    // which is why the count does not reach `before` until freeData below.
    copy.setData(p.data(), p.dataSize());
    EXPECT_EQ(0u, copy.objectsCount());
    copy.setDataPosition(4);
    // The entry's bytes at offset 4 still look like a valid binder, but the read goes by the
    // table, which is empty here. The warning is captured from stdout to show that this was the
    // reason for the null.
    std::string log = captureStdout([&] { EXPECT_EQ(nullptr, copy.readStrongBinder().get()); });
    EXPECT_NE(std::string::npos, log.find("that is not in the object list")) << log;

    p.freeData();
    EXPECT_EQ(before, local->getStrongCount());
    EXPECT_EQ(0u, p.dataSize());
    EXPECT_EQ(0u, p.dataCapacity());
}

// Overwriting an object's bytes must not change what the parcel gives back.
TEST(ParcelObjects, ReleaseFollowsWhatWasTakenNotTheBytes) {
    sp<BBinder> local = new BBinder();
    const int32_t before = local->getStrongCount();
    {
        Parcel p;
        p.writeStrongBinder(local);
        p.setDataPosition(0);
        // Six words cover the 24 bytes of the object exactly, type field included. A release that
        // went by the bytes would find no binder here and leave the count one too high.
        for (int i = 0; i < 6; i++) p.writeInt32(0);
    }
    EXPECT_EQ(before, local->getStrongCount());
}

TEST(ParcelObjects, AppendFromCopiesObjectsWhollyInRange) {
    sp<BBinder> a = new BBinder();
    sp<BBinder> b = new BBinder();
    Parcel src;
    src.writeInt32(0x11);      // 0
    src.writeStrongBinder(a);  // 4..28
    src.writeInt32(0x22);      // 28
    src.writeStrongBinder(b);  // 32..56
    const int32_t aBefore = a->getStrongCount();
    const int32_t bBefore = b->getStrongCount();

    Parcel dst;
    // With this word in front, the range copied from source offset 4 also lands at offset 4, so
    // `a` is listed at 4 - 4 + 4 = 4.
    dst.writeInt32(0x33);
    // [4, 40): a lies inside, b only starts inside and is not taken.
    ASSERT_EQ(NO_ERROR, dst.appendFrom(&src, 4, 36));
    EXPECT_EQ(40u, dst.dataSize());
    ASSERT_EQ(1u, dst.objectsCount());
    EXPECT_EQ(4u, dst.objects()[0]);
    EXPECT_EQ(aBefore + 1, a->getStrongCount());
    EXPECT_EQ(bBefore, b->getStrongCount());
    dst.setDataPosition(4);
    EXPECT_EQ(a.get(), dst.readStrongBinder().get());
    // The plain data after `a` is copied as it stands, and so are the first 8 bytes of `b`,
    // without a table entry or a reference.
    EXPECT_EQ(0x22, dst.readInt32());

    // The source holds 56 bytes: 50 + 7 is one too many. In the next call SIZE_MAX + 2 wraps to 1,
    // so a check on the plain sum would let it through. A length of zero is accepted even though
    // offset 100 lies outside.
    EXPECT_EQ(BAD_VALUE, dst.appendFrom(&src, 50, 7));
    EXPECT_EQ(BAD_VALUE, dst.appendFrom(&src, SIZE_MAX, 2));
    EXPECT_EQ(NO_ERROR, dst.appendFrom(&src, 100, 0));

    // A parcel appended to itself.
    dst.setDataPosition(dst.dataSize());
    // Source and destination are one buffer, which may have to grow during the copy. The position
    // is moved to the end first because appending writes at the position. The 40 bytes double to
    // 80, and the entry at 4 gets a twin at 40 + 4 = 44.
    ASSERT_EQ(NO_ERROR, dst.appendFrom(&dst, 0, dst.dataSize()));
    EXPECT_EQ(80u, dst.dataSize());
    EXPECT_EQ(2u, dst.objectsCount());
    dst.setDataPosition(44);
    EXPECT_EQ(a.get(), dst.readStrongBinder().get());
}

// Counts by asking for the flags of descriptors 0 to 1023, which fails for a closed one. Probing
// opens nothing itself, so the count is not disturbed; descriptors from 1024 up are not seen.
int openFdCount() {
    int n = 0;
    for (int fd = 0; fd < 1024; fd++) {
        if (fcntl(fd, F_GETFD) != -1) n++;
    }
    return n;
}

TEST(ParcelObjects, FileDescriptorsOwnedByTheParcelAreClosed) {
    int pipeFds[2];
    ASSERT_EQ(0, pipe(pipeFds));
    // Taken after pipe(), so both pipe ends are already in the baseline and only duplicates made
    // by parcels show as a difference.
    const int open0 = openFdCount();
    {
        Parcel p;
        ASSERT_EQ(NO_ERROR, p.writeDupFileDescriptor(pipeFds[0]));
        EXPECT_TRUE(p.hasFileDescriptors());
        EXPECT_EQ(open0 + 1, openFdCount());
        p.setDataPosition(0);
        // The descriptor read is the one the parcel owns, not a new duplicate: the count below is
        // explained by one in `p` and one in `copy`. It stays open only as long as `p` does, so
        // the reader must not close it.
        const int fd = p.readFileDescriptor();
        EXPECT_NE(pipeFds[0], fd);
        EXPECT_NE(-1, fcntl(fd, F_GETFD));

        Parcel copy;
        // Appending duplicates the descriptor as well, so the two parcels can each close their
        // own.
        ASSERT_EQ(NO_ERROR, copy.appendFrom(&p, 0, p.dataSize()));
        EXPECT_EQ(open0 + 2, openFdCount());

        // A parcel that refuses fds refuses the write and keeps no duplicate.
        Parcel refusing;
        refusing.pushAllowFds(false);
        EXPECT_EQ(FDS_NOT_ALLOWED, refusing.writeDupFileDescriptor(pipeFds[0]));
        EXPECT_EQ(0u, refusing.objectsCount());
        EXPECT_EQ(open0 + 2, openFdCount());
    }
    EXPECT_EQ(open0, openFdCount());

    // Not owned: left open.
    {
        Parcel p;
        // Without a further argument the parcel only carries the number and does not own the
        // descriptor. The same number comes back, and it is still open after the parcel is gone.
        p.writeFileDescriptor(pipeFds[1]);
        p.setDataPosition(0);
        EXPECT_EQ(pipeFds[1], p.readFileDescriptor());
    }
    EXPECT_NE(-1, fcntl(pipeFds[1], F_GETFD));
    close(pipeFds[0]);
    close(pipeFds[1]);
}

// ---------------------------------------------------------------------------
// Reads of short or lying data

Parcel& fill(Parcel& p, const std::string& hex) {
    // The vector dies on return, so this relies on setData copying the bytes. It also replaces the
    // old content and puts the position back to 0, which lets a test fill the same parcel several
    // times.
    std::vector<uint8_t> bytes = hexBytes(hex);
    p.setData(bytes.data(), bytes.size());
    return p;
}

TEST(ParcelReads, ExhaustedScalarsGiveZeroAndStay) {
    Parcel p;
    // The two forms report a failure differently: the one returning the value gives 0, which looks
    // like real data, while the one with a pointer gives a status and leaves the target as it was.
    EXPECT_EQ(0, p.readInt32());
    int32_t v = 7;
    EXPECT_EQ(NOT_ENOUGH_DATA, p.readInt32(&v));
    EXPECT_EQ(7, v);
    EXPECT_EQ(0u, p.dataPosition());

    // A truncated int64 is not consumed: the int32 behind it is still there.
    fill(p, "2a000000");
    EXPECT_EQ(0, p.readInt64());
    int64_t w;
    EXPECT_EQ(NOT_ENOUGH_DATA, p.readInt64(&w));
    EXPECT_EQ(0.0, p.readDouble());
    EXPECT_EQ(0u, p.dataPosition());
    EXPECT_EQ(42, p.readInt32());
    EXPECT_EQ(0, p.readInt32());
    EXPECT_EQ(0u, p.dataAvail());

    // Two bytes are not a word.
    fill(p, "0102");
    EXPECT_EQ(0, p.readInt32());
    EXPECT_EQ(0u, p.dataPosition());
}

TEST(ParcelReads, PositionPastTheEnd) {
    Parcel p;
    fill(p, "01000000 02000000");
    p.setDataPosition(100);
    // Once the position is past the end, dataSize() follows it: 100, though 8 bytes were written.
    // ipcDataSize() below still gives the 8.
    EXPECT_EQ(100u, p.dataSize());
    EXPECT_EQ(0u, p.dataAvail());
    EXPECT_EQ(0, p.readInt32());
    EXPECT_EQ(nullptr, p.readCString());
    // Even a read of zero bytes is refused when the position lies outside the data.
    EXPECT_EQ(nullptr, p.readInplace(0));
    EXPECT_EQ(String8(), p.readString8());
    EXPECT_EQ(nullptr, p.readStrongBinder().get());
    EXPECT_EQ(100u, p.dataPosition());
    // Only written bytes go to the transport.
    EXPECT_EQ(8u, p.ipcDataSize());
}

// One malformed string, used for both String8 and String16. `positionAfter` is 4 where the length
// word could be read and 0 where there was not even that.
struct LyingRead {
    const char* name;
    const char* bytes;
    size_t positionAfter;
};

class ParcelLyingString8 : public testing::TestWithParam<LyingRead> {};

// A length the data cannot hold gives an empty string; only the length is consumed.
TEST_P(ParcelLyingString8, GivesEmpty) {
    Parcel p;
    fill(p, GetParam().bytes);
    EXPECT_EQ(String8(), p.readString8());
    EXPECT_EQ(GetParam().positionAfter, p.dataPosition());
}

// The lengths near the maximum aim at the arithmetic: 0x7fffffff + 1 for the NUL overflows an
// int32, and 0x7ffffffc + 1 does so once rounded up to a multiple of four. In oneTooLong the four
// characters are there but the NUL is not: 4 + 1 pads to 8, and 4 bytes remain.
INSTANTIATE_TEST_SUITE_P(Rows, ParcelLyingString8,
                         testing::Values(LyingRead{"maxLength", "ffffff7f 61626300", 4},
                                         LyingRead{"maxMinusOne", "feffff7f 61626300", 4},
                                         LyingRead{"maxMinusThree", "fcffff7f 61626300", 4},
                                         LyingRead{"fourGiB", "ffffffff 61626300", 4},
                                         LyingRead{"negative", "00000080 61626300", 4},
                                         LyingRead{"oneTooLong", "04000000 61626364", 4},
                                         LyingRead{"shortLength", "0300", 0}),
                         [](const testing::TestParamInfo<LyingRead>& info) {
                             return std::string(info.param.name);
                         });

class ParcelLyingString16 : public testing::TestWithParam<LyingRead> {};

TEST_P(ParcelLyingString16, GivesEmptyAndLogs) {
    Parcel p;
    fill(p, GetParam().bytes);
    // Unlike String8, a String16 that cannot be read is also logged as an error, and the caller
    // still gets an empty string.
    std::string log = captureStdout([&] { EXPECT_EQ(String16(), p.readString16()); });
    EXPECT_NE(std::string::npos, log.find("E/  Parcel(")) << log;
    EXPECT_NE(std::string::npos, log.find("Reading a NULL string not supported here.")) << log;
    EXPECT_EQ(GetParam().positionAfter, p.dataPosition());

    p.setDataPosition(0);
    // Starts at a value no row expects, so the zero checked below must have been stored by the
    // failing call.
    size_t len = 99;
    EXPECT_EQ(nullptr, p.readString16Inplace(&len));
    EXPECT_EQ(0u, len);
}

// Length -1 is how a null string is written, so it is refused here too. For halfOfMax, (0x3fffffff
// + 1) * 2 is 0x80000000, past an int32. In missingNul the two characters fill the 4 remaining
// bytes and leave no room for the terminator.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParcelLyingString16,
    testing::Values(LyingRead{"null", "ffffffff", 4}, LyingRead{"maxLength", "ffffff7f 61006200", 4},
                    LyingRead{"maxMinusOne", "feffff7f 61006200", 4},
                    LyingRead{"halfOfMax", "ffffff3f 61006200", 4},
                    LyingRead{"negative", "feffffff 61006200", 4},
                    LyingRead{"missingNul", "02000000 61006200", 4}, LyingRead{"empty", "", 0}),
    [](const testing::TestParamInfo<LyingRead>& info) { return std::string(info.param.name); });

TEST(ParcelReads, StringsThatFit) {
    Parcel p;
    // The 36 bytes divide into "abc" at 0, "hi" at 8, an empty String8 at 20, an empty String16 at
    // 24 and the C string at 32. An empty String8 is a length word alone, while an empty String16
    // still has its padded NUL, 8 bytes in all; mixing the two up would shift what follows.
    fill(p, "03000000 61626300 02000000 68006900 00000000 00000000 00000000 00000000 61620000");
    EXPECT_EQ(String8("abc"), p.readString8());
    EXPECT_EQ(String16("hi"), p.readString16());
    EXPECT_EQ(String8(), p.readString8());
    EXPECT_EQ(String16(""), p.readString16());
    const char* c = p.readCString();
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(std::string("ab"), c);
    EXPECT_EQ(p.dataSize(), p.dataPosition());
}

TEST(ParcelReads, RawBlocks) {
    Parcel p;
    fill(p, "01020304 05060000");
    uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Seven bytes padded to eight would leave the data: refused, output untouched.
    p.setDataPosition(4);
    // Four bytes remain from position 4, and a read of 5 needs 8 with padding.
    EXPECT_EQ(NOT_ENOUGH_DATA, p.read(out, 5));
    EXPECT_EQ(9, out[0]);
    EXPECT_EQ(4u, p.dataPosition());
    p.setDataPosition(0);
    // Five bytes are copied but the position moves by 8. The padding is skipped, not delivered, so
    // out[5] keeps its 9.
    EXPECT_EQ(NO_ERROR, p.read(out, 5));
    EXPECT_EQ(5, out[4]);
    EXPECT_EQ(9, out[5]);
    EXPECT_EQ(8u, p.dataPosition());

    // Lengths near the top of size_t must not wrap the padding or the bounds check.
    for (size_t len : {SIZE_MAX, SIZE_MAX - 1, SIZE_MAX - 3, SIZE_MAX - 4, size_t(INT32_MAX) + 1}) {
        // Rounding SIZE_MAX up to a multiple of four wraps to 0, which would pass as an empty
        // read. SIZE_MAX - 4 rounds to SIZE_MAX - 3 without wrapping, but adding position 4 then
        // gives 0. Starting from 4 instead of 0 is what brings out that second case.
        p.setDataPosition(4);
        EXPECT_EQ(nullptr, p.readInplace(len)) << len;
        EXPECT_EQ(NOT_ENOUGH_DATA, p.read(out, len)) << len;
        EXPECT_EQ(4u, p.dataPosition());
    }
}

TEST(ParcelReads, CStringWithoutNul) {
    Parcel p;
    fill(p, "61626364");
    // The search for the NUL has to stop at the end of the data. Nothing is consumed, so the
    // caller can still read the bytes another way.
    EXPECT_EQ(nullptr, p.readCString());
    EXPECT_EQ(0u, p.dataPosition());
}

TEST(ParcelReads, ExceptionCode) {
    Parcel p;
    fill(p, "fdffffff");
    EXPECT_EQ(-3, p.readExceptionCode());

    // A reply header is skipped: its size counts from the size word.
    fill(p, "80ffffff 0c000000 aaaaaaaa bbbbbbbb 2a000000");
    // The size word is at offset 4 and says 12, so reading goes on at 4 + 12 = 16. The header's
    // content is ignored and the code reported is 0, no exception.
    EXPECT_EQ(0, p.readExceptionCode());
    EXPECT_EQ(16u, p.dataPosition());
    EXPECT_EQ(42, p.readInt32());

    // A header size from the data never moves the position past the data, so a write
    // that follows appends instead of growing the parcel to the claimed size.
    const struct {
        // `position` is where the reader must stand afterwards; for the rows with a bad size that
        // is the end of the data.
        const char* words;
        size_t position;
    } cases[] = {
        {"80ffffff 08000000 2a000000", 12},  // ends exactly at the end of the data
        {"80ffffff 0c000000 2a000000", 12},  // four bytes past the end
        {"80ffffff ffffff7f 2a000000", 12},  // INT32_MAX
        {"80ffffff 80ffffff 2a000000", 12},  // negative
        {"80ffffff", 4},                     // no size word at all
    };
    for (const auto& c : cases) {
        fill(p, c.words);
        EXPECT_EQ(0, p.readExceptionCode()) << c.words;
        EXPECT_EQ(c.position, p.dataPosition()) << c.words;
        EXPECT_EQ(0, p.readInt32()) << c.words;
        EXPECT_EQ(NO_ERROR, p.writeInt32(7)) << c.words;
        // The write must land directly at the end: 12 + 4 = 16, or 4 + 4 = 8 in the last row. Had
        // the position followed the INT32_MAX size, this small write would have asked for a buffer
        // of about 2 GiB, which the capacity limit below would show.
        EXPECT_EQ(c.position + 4, p.dataSize()) << c.words;
        EXPECT_LE(p.dataCapacity(), size_t(4096)) << c.words;
    }
}

// ---------------------------------------------------------------------------
// Borrowed data

struct Released {
    int calls = 0;
    const uint8_t* data = nullptr;
};

// Stands in for the transport's release function. It notes the call and the pointer and frees
// nothing, because the bytes belong to the test's ReceivedBuffer. The cookie must point to a
// Released that outlives the parcel.
void recordRelease(Parcel*, const uint8_t* data, size_t, const size_t*, size_t, void* cookie) {
    Released* r = static_cast<Released*>(cookie);
    r->calls++;
    r->data = data;
}

// Two local objects laid out as the transport delivers them: an int32, then the objects.
struct ReceivedBuffer {
    // The buffer stores bare addresses and takes no references, so these two members are what
    // keeps the objects alive while a parcel reads them.
    sp<BBinder> a = new BBinder();
    sp<BBinder> b = new BBinder();
    std::vector<uint8_t> bytes;

    ReceivedBuffer() {
        // 4 + 2 * 24 = 52 bytes, with `a` at 4..28 and `b` at 28..52. The offsets in the tests
        // below are built on these numbers.
        bytes.resize(4 + 2 * sizeof(flat_binder_object));
        const int32_t head = 9;
        memcpy(bytes.data(), &head, 4);
        put(4, a);
        put(28, b);
    }
    // Writes one strong entry at `off`, which must leave room for a whole object. It goes through
    // memcpy because 4 and 28 are not aligned for the structure's 64-bit fields.
    void put(size_t off, const sp<BBinder>& x) {
        flat_binder_object obj{};
        obj.type = BINDER_TYPE_BINDER;
        obj.flags = 0x17f;
        obj.binder = reinterpret_cast<uintptr_t>(x->getWeakRefs());
        obj.cookie = reinterpret_cast<uintptr_t>(x.get());
        memcpy(bytes.data() + off, &obj, sizeof obj);
    }
};

TEST(ParcelBorrowed, ValidOffsetsGiveTheObjects) {
    ReceivedBuffer buf;
    const size_t offsets[] = {4, 28};
    Released released;
    {
        Parcel p;
        p.ipcSetDataReference(buf.bytes.data(), buf.bytes.size(), offsets, 2, recordRelease, &released);
        EXPECT_EQ(2u, p.objectsCount());
        EXPECT_EQ(9, p.readInt32());
        EXPECT_EQ(buf.a.get(), p.readStrongBinder().get());
        EXPECT_EQ(buf.b.get(), p.readStrongBinder().get());
        // Reading does not end the loan: the buffer is given back when the parcel is destroyed,
        // and exactly once.
        EXPECT_EQ(0, released.calls);
    }
    EXPECT_EQ(1, released.calls);
    EXPECT_EQ(buf.bytes.data(), released.data);
}

struct BadOffsets {
    const char* name;
    std::vector<size_t> offsets;
};

class ParcelBadOffsets : public testing::TestWithParam<BadOffsets> {};

// An offsets table that is out of order, overlaps or leaves the data lists nothing.
TEST_P(ParcelBadOffsets, NoObjectCanBeRead) {
    ReceivedBuffer buf;
    Parcel p;
    std::string log = captureStdout([&] {
        p.ipcSetDataReference(buf.bytes.data(), buf.bytes.size(), GetParam().offsets.data(),
                              GetParam().offsets.size(), nullptr, nullptr);
    });
    EXPECT_NE(std::string::npos, log.find("bad object offset")) << log;
    // One bad offset discards the whole table. In four of the rows the first offset, 4, is good on
    // its own and is dropped all the same.
    EXPECT_EQ(0u, p.objectsCount());
    p.setDataPosition(4);
    EXPECT_EQ(nullptr, p.readStrongBinder().get());
    // A refused object is still stepped over, 4 to 28, so the second read below tries `b` and not
    // the middle of `a`.
    EXPECT_EQ(28u, p.dataPosition());
    EXPECT_EQ(nullptr, p.readStrongBinder().get());
}

// Overlapping: 20 lies before 4 + 24 = 28. Past the end: 40 + 24 = 64, beyond the 52 bytes. Huge:
// SIZE_MAX - 8 + 24 wraps to 15, which a check on the plain sum would accept.
INSTANTIATE_TEST_SUITE_P(Rows, ParcelBadOffsets,
                         testing::Values(BadOffsets{"descending", {28, 4}},
                                         BadOffsets{"overlapping", {4, 20}}, BadOffsets{"duplicate", {4, 4}},
                                         BadOffsets{"pastTheEnd", {4, 40}},
                                         BadOffsets{"huge", {4, SIZE_MAX - 8}}),
                         [](const testing::TestParamInfo<BadOffsets>& info) {
                             return std::string(info.param.name);
                         });

// An object at an offset the table does not list is not read, and is stepped over.
TEST(ParcelBorrowed, ObjectNotInTheTable) {
    ReceivedBuffer buf;
    const size_t offsets[] = {28};
    Parcel p;
    p.ipcSetDataReference(buf.bytes.data(), buf.bytes.size(), offsets, 1, nullptr, nullptr);
    p.setDataPosition(4);
    std::string log = captureStdout([&] { EXPECT_EQ(nullptr, p.readStrongBinder().get()); });
    EXPECT_NE(std::string::npos, log.find("W/  Parcel(")) << log;
    EXPECT_NE(std::string::npos, log.find("Attempt to read object from Parcel ")) << log;
    EXPECT_NE(std::string::npos, log.find(" at offset 4 that is not in the object list")) << log;
    EXPECT_EQ(28u, p.dataPosition());
    EXPECT_EQ(buf.b.get(), p.readStrongBinder().get());

    // Fewer bytes than an object: nothing read, nothing consumed.
    p.setDataPosition(40);
    // From 40 only 12 of the 24 bytes an object needs remain.
    EXPECT_EQ(nullptr, p.readStrongBinder().get());
    EXPECT_EQ(40u, p.dataPosition());
}

// Writing to borrowed data copies it first and gives the buffer back at once.
TEST(ParcelBorrowed, WriteTakesACopy) {
    ReceivedBuffer buf;
    const std::vector<uint8_t> original = buf.bytes;
    const size_t offsets[] = {4, 28};
    Released released;
    // Taken before the parcel exists. Borrowed data adds no references of its own; the copy made
    // by the write does, and the parcel gives that one back at the end.
    const int32_t aBefore = buf.a->getStrongCount();
    {
        Parcel p;
        p.ipcSetDataReference(buf.bytes.data(), buf.bytes.size(), offsets, 2, recordRelease, &released);
        p.setDataPosition(p.dataSize());
        ASSERT_EQ(NO_ERROR, p.writeInt32(77));
        // The callback has already run although the parcel is still alive. The count after the
        // block is still 1, so destruction must not release the buffer a second time.
        EXPECT_EQ(1, released.calls);
        EXPECT_EQ(original, buf.bytes);
        EXPECT_EQ(56u, p.dataSize());
        EXPECT_EQ(2u, p.objectsCount());
        EXPECT_EQ(aBefore + 1, buf.a->getStrongCount());
        p.setDataPosition(4);
        EXPECT_EQ(buf.a.get(), p.readStrongBinder().get());
        p.setDataPosition(52);
        EXPECT_EQ(77, p.readInt32());

        // Overwriting the head in place also stays in the copy.
        p.setDataPosition(0);
        p.writeInt32(1);
        EXPECT_EQ(original, buf.bytes);
    }
    EXPECT_EQ(1, released.calls);
    EXPECT_EQ(aBefore, buf.a->getStrongCount());
}

TEST(ParcelBorrowed, TruncatingKeepsOnlyWholeObjects) {
    ReceivedBuffer buf;
    const size_t offsets[] = {4, 28};
    Released released;
    Parcel p;
    p.ipcSetDataReference(buf.bytes.data(), buf.bytes.size(), offsets, 2, recordRelease, &released);
    // Shrinking counts as a change, so the borrowed buffer is given back here as well. At 40 bytes
    // `a`, ending at 28, is whole, while `b` would need 52.
    ASSERT_EQ(NO_ERROR, p.setDataSize(40));
    EXPECT_EQ(1, released.calls);
    EXPECT_EQ(1u, p.objectsCount());
    EXPECT_EQ(40u, p.dataSize());
}

// ---------------------------------------------------------------------------
// Growth and size

TEST(ParcelSize, WriteAfterPositionPastCapacity) {
    Parcel p;
    p.writeInt32(1);
    p.setDataPosition(1000);
    ASSERT_EQ(NO_ERROR, p.writeInt32(0x5a5a5a5a));
    EXPECT_EQ(1004u, p.dataSize());
    EXPECT_GE(p.dataCapacity(), 1004u);
    // Bytes 4 to 999 were skipped and never written, so the parcel has to clear them; otherwise
    // old heap content would be sent along.
    for (size_t i = 4; i < 1000; i++) ASSERT_EQ(0, p.data()[i]) << i;
    p.setDataPosition(1000);
    EXPECT_EQ(0x5a5a5a5a, p.readInt32());
}

// Small parcels grow by half again what they need, as the platform's do.
TEST(ParcelSize, SmallParcelsGrowByHalf) {
    Parcel p;
    // When the data no longer fits, the new capacity is the needed size times 3/2: 4 gives 6, 8
    // gives 12, 16 gives 24 and 28 gives 42. The sizes in between, 12, 20 and 24, still fit and
    // change nothing.
    const size_t expected[] = {6, 12, 12, 24, 24, 24, 42};
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; i++) {
        ASSERT_EQ(NO_ERROR, p.writeInt32(int32_t(i)));
        EXPECT_EQ(expected[i], p.dataCapacity()) << "after " << i + 1 << " ints";
    }
}

// Large items: in a fresh parcel, after a header, as a run of chunks, with a small
// item after them, and copied into a second parcel; each built again after the last
// one's buffers were freed.
TEST(ParcelSize, LargeWrites) {
    const size_t kMB = 1024 * 1024;
    std::vector<uint8_t> blob(kMB);
    // Neighbouring bytes differ, so a block copied a few bytes off its place is noticed.
    for (size_t i = 0; i < blob.size(); i++) blob[i] = uint8_t(i * 7 + 1);
    struct Piece {
        // A range of the blob. The four ranges of the "chunks" row follow one another and add up
        // to the full megabyte: 64 + 64 + 200 + 696 KiB.
        size_t offset, len;
    };
    const struct {
        const char* name;
        int32_t header;  // written first unless 0
        std::vector<Piece> pieces;
        int32_t trailer;  // written last unless 0
    } cases[] = {
        {"one blob", 0, {{0, kMB}}, 0},
        {"header and blob", 42, {{0, kMB - 4}}, 0},
        {"blob and trailer", 0, {{0, kMB - 4}}, 42},
        {"odd length", 0, {{0, 256 * 1024 + 3}}, 0},
        {"chunks", 0, {{0, 64 * 1024}, {64 * 1024, 64 * 1024}, {128 * 1024, 200 * 1024}, {328 * 1024, 696 * 1024}}, 42},
    };
    // The second pass repeats the same sizes after the first pass has freed its buffers, so a
    // reused buffer must behave like a new one.
    for (int pass = 0; pass < 2; pass++) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Parcel p;
            std::vector<uint8_t> expected;
            // A plain model of the parcel: it adds the bytes, then zeroes up to the next multiple
            // of four. The odd-length row, 256 KiB + 3, gains one zero byte this way.
            auto append = [&](const void* d, size_t len) {
                const uint8_t* b = static_cast<const uint8_t*>(d);
                expected.insert(expected.end(), b, b + len);
                expected.resize((expected.size() + 3) & ~size_t(3), 0);
            };
            if (c.header != 0) {
                ASSERT_EQ(NO_ERROR, p.writeInt32(c.header));
                append(&c.header, 4);
            }
            for (const Piece& piece : c.pieces) {
                ASSERT_EQ(NO_ERROR, p.write(blob.data() + piece.offset, piece.len));
                append(blob.data() + piece.offset, piece.len);
                EXPECT_EQ(expected.size(), p.dataPosition());
            }
            if (c.trailer != 0) {
                ASSERT_EQ(NO_ERROR, p.writeInt32(c.trailer));
                append(&c.trailer, 4);
            }
            ASSERT_EQ(expected.size(), p.dataSize());
            EXPECT_EQ(expected.size(), p.dataPosition());
            EXPECT_GE(p.dataCapacity(), p.dataSize());
            ASSERT_EQ(0, memcmp(expected.data(), p.data(), expected.size()));

            // Copying the finished parcel in one go takes a different path from building it piece
            // by piece, and must give the same bytes.
            Parcel copy;
            ASSERT_EQ(NO_ERROR, copy.appendFrom(&p, 0, p.dataSize()));
            ASSERT_EQ(expected.size(), copy.dataSize());
            EXPECT_GE(copy.dataCapacity(), copy.dataSize());
            ASSERT_EQ(0, memcmp(expected.data(), copy.data(), expected.size()));
        }
    }
}

// A large buffer freed by one parcel may serve the next: none of its old bytes shows.
TEST(ParcelSize, ReusedLargeBufferShowsNoOldData) {
    {
        Parcel old;
        // All 0xff, so any byte left over from this parcel stands out where the next one must read
        // zero.
        std::vector<uint8_t> ones(512 * 1024, 0xff);
        ASSERT_EQ(NO_ERROR, old.write(ones.data(), ones.size()));
    }
    Parcel p;
    p.setDataPosition(300 * 1024);
    ASSERT_EQ(NO_ERROR, p.writeInt32(7));
    for (size_t i = 0; i < 300 * 1024; i++) ASSERT_EQ(0, p.data()[i]) << i;
    // Growing the size must clear the new tail too, here from behind the int32 at 300 KiB up to
    // 400 KiB.
    ASSERT_EQ(NO_ERROR, p.setDataSize(400 * 1024));
    for (size_t i = 300 * 1024 + 4; i < 400 * 1024; i++) ASSERT_EQ(0, p.data()[i]) << i;
}

TEST(ParcelSize, HugeWritesFailCleanly) {
    Parcel p;
    p.writeInt32(3);
    // Padding SIZE_MAX or SIZE_MAX - 2 to a multiple of four wraps to 0, which would look like a
    // request that fits.
    EXPECT_EQ(nullptr, p.writeInplace(SIZE_MAX));
    EXPECT_EQ(nullptr, p.writeInplace(SIZE_MAX - 2));
    // `&p` serves only as a non-null address. There is nowhere near that much to read behind it,
    // so the length has to be refused before any copying starts.
    EXPECT_NE(NO_ERROR, p.write(&p, SIZE_MAX - 1));
    EXPECT_NE(NO_ERROR, p.writeUnpadded(&p, SIZE_MAX));
    // SIZE_MAX / 2 characters plus the NUL, times 2 bytes, wraps to exactly 0. In the array write
    // below, the count times 4 does not fit a size_t either.
    EXPECT_NE(NO_ERROR, p.writeString16(u"x", SIZE_MAX / 2));
    EXPECT_NE(NO_ERROR, p.writeInt32Array(SIZE_MAX / 2, reinterpret_cast<const int32_t*>(&p)));
    // Still the one int32: the failed string and array writes must not leave even their length
    // words behind.
    EXPECT_EQ(4u, p.dataSize());
    p.setDataPosition(0);
    EXPECT_EQ(3, p.readInt32());
}

TEST(ParcelSize, SizeCapacityAndPosition) {
    Parcel p;
    for (int i = 0; i < 1000; i++) ASSERT_EQ(NO_ERROR, p.writeInt32(i));
    EXPECT_EQ(4000u, p.dataSize());
    EXPECT_EQ(4000u, p.dataPosition());
    EXPECT_GE(p.dataCapacity(), 4000u);
    p.setDataPosition(3996);
    EXPECT_EQ(4u, p.dataAvail());
    EXPECT_EQ(999, p.readInt32());

    ASSERT_EQ(NO_ERROR, p.setDataSize(8));
    EXPECT_EQ(8u, p.dataSize());
    // Shrinking below the position pulls it back to the new end, from 4000 to 8.
    EXPECT_EQ(8u, p.dataPosition());
    // Bytes 8 to 16 held the ints 2 and 3 before the cut. Growing over them again must not bring
    // them back.
    ASSERT_EQ(NO_ERROR, p.setDataSize(16));
    p.setDataPosition(8);
    EXPECT_EQ(0, p.readInt32());  // the extension reads as zeroes
    // An explicit capacity is taken as given, without the extra half that growth by writing adds,
    // and leaves the data size alone.
    ASSERT_EQ(NO_ERROR, p.setDataCapacity(10000));
    EXPECT_EQ(10000u, p.dataCapacity());
    EXPECT_EQ(16u, p.dataSize());
}

}  // namespace
