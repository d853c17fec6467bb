// The parts of the binder API that platform code uses beyond transactions: the text
// streams and the printed parcel, flattenable objects and blobs, permission checks.
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/PermissionCache.h>
#include <binder/TextOutput.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <testsupport/OutputCapture.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "../protocol/FlatBinderObject.h"

using namespace android;
using testsupport::captureStdout;
using testsupport::OutputCapture;

// decltype does not evaluate its operand, so nothing is called here; a changed return type stops
// the build.
static_assert(std::is_same<decltype(IPCThreadState::self()->getCallingUid()), int>::value,
              "getCallingUid() returns int");
static_assert(std::is_same<decltype(std::declval<Parcel>().objects()), const size_t*>::value &&
                  std::is_same<decltype(std::declval<Parcel>().ipcObjects()), const size_t*>::value,
              "object offsets are size_t, 32 bits on the set");

namespace {

// The parcel as 32-bit words in host byte order, eight hex digits each with a space between, so n
// words take 9n - 1 characters; the tests cut the string by that rule. Up to three trailing bytes
// that fill no word are left out.
std::string words(const Parcel& p) {
    std::string out;
    char buf[16];
    for (size_t i = 0; i + 4 <= p.dataSize(); i += 4) {
        uint32_t w;
        memcpy(&w, p.data() + i, 4);
        snprintf(buf, sizeof buf, "%s%08x", i ? " " : "", w);
        out += buf;
    }
    return out;
}

std::string printed(const Parcel& p) {
    return captureStdout([&] { aout << p << endl; });
}

// Compared before and after a refused read, this shows whether a descriptor leaked. The entries
// "." and ".." are skipped by their first character.
int openFdCount() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
    return n - 1;  // the directory's own descriptor
}

TEST(ParcelPrint, ShortParcelOnOneLine) {
    Parcel p;
    p.writeInt32(1);
    p.writeInt32(0x41424344);
    // The text column follows memory order: 0x41424344 is stored little-endian as 44 43 42 41,
    // which reads DCBA, and the bytes of the 1 are unprintable and shown as dots.
    EXPECT_EQ(printed(p), "Parcel(00000001 41424344 '....DCBA')\n");
}

TEST(ParcelPrint, LongParcelOneLinePerSixteenBytesThenItsObjects) {
    Parcel p;
    // Four ints fill exactly 16 bytes, so the object starts at 0x10, on a line of its own. Its 24
    // bytes end at 0x28, which leaves the third line half full and tests the padding of both
    // columns.
    for (int32_t v : {7, 8, 9, 10}) p.writeInt32(v);
    flat_binder_object fd;
    // The dump shows every byte, so the parts of the object that are not assigned below must be
    // zero too.
    memset(&fd, 0, sizeof fd);
    fd.type = BINDER_TYPE_FD;
    fd.flags = 0x17f;
    fd.handle = 5;
    ASSERT_EQ(p.writeObject(fd, true), NO_ERROR);
    EXPECT_EQ(printed(p),
              "Parcel(\n"
              "    0x00000000: 00000007 00000008 00000009 0000000a '................'\n"
              "    0x00000010: 66642a85 0000017f 00000005 00000000 '.*df............'\n"
              "    0x00000020: 00000000 00000000                   '........        '\n"
              "Object #0 @ 0x10: 'fd*' = 0x5)\n");
}

TEST(ParcelPrint, EmptyAndFailedParcels) {
    Parcel empty;
    EXPECT_EQ(printed(empty), "Parcel(NULL)\n");
    Parcel failed;
    failed.writeInt32(1);
    // The error takes precedence: the int already written is not printed. 0xfffffff4 is -12,
    // ENOMEM.
    failed.setError(NO_MEMORY);
    EXPECT_EQ(printed(failed), "Parcel(Error: 0xfffffff4 \"Cannot allocate memory\")\n");
}

TEST(TextOutputFormat, TypeCodesAndHexDumps) {
    // The codes are read from the high byte down. Zero bytes at either end are dropped, a zero
    // between letters turns the whole code into hex, and low control bytes are escaped. 0x30786162
    // spells "0xab" in printable characters and still comes out as hex.
    const struct {
        uint32_t code;
        const char* text;
    } codes[] = {
        {0x73622a00, "'sb*'"},      {0x61626364, "'abcd'"},      {0x00616263, "'abc'"},
        {0x61006263, "0x61006263"}, {0x30786162, "0x30786162"}, {0x00000000, "0x00000000"},
        {0x61620102, "'ab\\x01\\x02'"},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(captureStdout([&] { aout << TypeCode(c.code) << endl; }), std::string(c.text) + "\n");
    }
    const char bytes[] = "\x01\x02\x03\x04\x05";
    // The first four bytes form one little-endian word and the fifth stands alone as 05. A cutoff
    // of -1 forces the multi-line form, with a leading newline, an offset and padded columns, even
    // for so little data.
    EXPECT_EQ(captureStdout([&] { aout << HexDump(bytes, 5) << endl; }), "04030201 05 '.....'\n");
    EXPECT_EQ(captureStdout([&] { aout << HexDump(bytes, 5).setSingleLineCutoff(-1) << endl; }),
              "\n0x00000000: 04030201       05                   '.....           '\n");
}

TEST(TextOutputStreams, ValuesIndentAndLines) {
    EXPECT_EQ(captureStdout([] {
                  // indent and dedent act from the next line on: "a" is already out when indent
                  // comes, and the dedent after "s16" first shows on the line of "c".
                  aout << "a" << indent << endl << "b " << 5 << ' ' << -7L << ' ' << 8u << ' ' << true << endl;
                  aout << String8("s8 ") << String16("s16") << dedent << endl << "c " << (const void*)0x10 << endl;
              }),
              "a\n    b 5 -7 8 true\n    s8 s16\nc 0x10\n");
    // aerr writes to the other stream, so it needs a capture of its own.
    OutputCapture err(STDERR_FILENO);
    aerr << "to stderr" << endl;
    EXPECT_EQ(err.finish(), "to stderr\n");
    const std::string logged = captureStdout([] { alog << "logged " << 42 << endl; });
    // The process id stands between the two fragments and differs from run to run, so they are
    // looked for separately.
    EXPECT_NE(logged.find("I/  binder("), std::string::npos) << logged;
    EXPECT_NE(logged.find("): logged 42\n"), std::string::npos) << logged;
}

// Each thread builds its own lines: a line another thread finishes meanwhile comes out
// whole, before the unfinished one.
TEST(TextOutputStreams, ThreadsDoNotShareALine) {
    EXPECT_EQ(captureStdout([] {
                  aout << "a1 ";
                  // The join makes the order certain: b1 is finished while "a1 " is still pending
                  // in this thread.
                  std::thread([] { aout << "b1" << endl; }).join();
                  aout << "a2" << endl;
              }),
              "b1\na1 a2\n");
}

// Two ints and a descriptor.
class Point : public Flattenable<Point> {
public:
    int32_t x = 0, y = 0;
    // -1 lets a test see that a refused read stored no descriptor.
    int fd = -1;

    size_t getFlattenedSize() const { return 8; }
    size_t getFdCount() const { return 1; }
    status_t flatten(void*& buffer, size_t& size, int*& fds, size_t& count) const {
        if (size < 8 || count < 1) return NO_MEMORY;
        memcpy(buffer, &x, 4);
        memcpy(static_cast<char*>(buffer) + 4, &y, 4);
        // Hands over the bare number; this object goes on owning its descriptor.
        fds[0] = fd;
        return NO_ERROR;
    }
    status_t unflatten(void const*& buffer, size_t& size, int const*& fds, size_t& count) {
        if (size < 8 || count < 1) return NO_MEMORY;
        memcpy(&x, buffer, 4);
        memcpy(&y, static_cast<const char*>(buffer) + 4, 4);
        // Checked after x and y are stored but before the descriptor is taken. On refusal `fd`
        // keeps its old value, and closing the descriptor is left to the reading parcel.
        if (x < 0) return BAD_VALUE;
        fd = fds[0];
        return NO_ERROR;
    }
};

TEST(ParcelFlattenable, LayoutAndDescriptorsOfTheirOwn) {
    FILE* file = tmpfile();
    Point in;
    in.x = 3;
    in.y = -2;
    in.fd = fileno(file);
    Parcel p;
    ASSERT_EQ(p.write(in), NO_ERROR);
    ASSERT_EQ(p.objectsCount(), 1u);
    // The length and the descriptor count take 4 bytes each and the flattened data 8, so the
    // descriptor object starts at 16.
    EXPECT_EQ(p.objects()[0], 16u);
    flat_binder_object obj;
    memcpy(&obj, p.data() + 16, sizeof obj);
    // Five words are 5 * 8 + 4 = 44 characters: length 8, one descriptor, x = 3, y = -2 and the
    // object's type. What follows holds a descriptor number that varies.
    EXPECT_EQ(words(p).substr(0, 44), "00000008 00000001 00000003 fffffffe 66642a85");
    EXPECT_EQ(obj.cookie, 1u) << "the parcel owns a duplicate";
    EXPECT_NE(int(obj.handle), in.fd);

    p.setDataPosition(0);
    Point out;
    ASSERT_EQ(p.read(out), NO_ERROR);
    EXPECT_EQ(out.x, 3);
    EXPECT_EQ(out.y, -2);
    // Three descriptors are in play: the file's, the parcel's duplicate and the one made for the
    // reader. Equal inodes show that the first and last refer to the same file.
    EXPECT_NE(out.fd, int(obj.handle));
    struct stat a, b;
    ASSERT_EQ(fstat(in.fd, &a), 0);
    ASSERT_EQ(fstat(out.fd, &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    // The reader owns what it got and must close it.
    close(out.fd);
    fclose(file);
}

TEST(ParcelFlattenable, LyingHeadersAndRefusedObjectsLeakNothing) {
    FILE* file = tmpfile();
    // Each header begins with the length and the descriptor count. {64, 0, 1, 2} promises 64 bytes
    // where 8 follow. In the last case the six zero words are 24 bytes, as many as a
    // flat_binder_object, so there is room enough and the type has to be looked at.
    const struct {
        const char* name;
        std::vector<int32_t> header;
    } cases[] = {
        {"descriptor count far beyond the data", {8, 1000000000, 1, 2}},
        {"negative length", {-8, 0}},
        {"length beyond the data", {64, 0, 1, 2}},
        {"descriptor count without a descriptor object", {8, 1, 1, 2, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parcel p;
        for (int32_t w : c.header) p.writeInt32(w);
        p.setDataPosition(0);
        Point out;
        EXPECT_EQ(p.read(out), BAD_VALUE);
        EXPECT_EQ(out.fd, -1);
    }
    // The object refuses what it reads: the descriptor made for it is closed again.
    Point bad;
    // A negative x makes unflatten() fail after the parcel has prepared the descriptor.
    bad.x = -1;
    bad.fd = fileno(file);
    Parcel p;
    ASSERT_EQ(p.write(bad), NO_ERROR);
    p.setDataPosition(0);
    // Counted after the write, so the parcel's own duplicate is in both counts and only the one
    // made for the read can change the result.
    const int before = openFdCount();
    Point out;
    EXPECT_EQ(p.read(out), BAD_VALUE);
    EXPECT_EQ(openFdCount(), before);
    fclose(file);
}

template <bool Fixed>
class Tag : public LightFlattenable<Tag<Fixed>> {
public:
    uint32_t value = 0;
    // Decides the layout: a fixed-size object goes into the parcel bare, any other has its length
    // written before it.
    bool isFixedSize() const { return Fixed; }
    size_t getFlattenedSize() const { return 4; }
    status_t flatten(void* buffer, size_t size) const {
        memcpy(buffer, &value, 4);
        return NO_ERROR;
    }
    status_t unflatten(void const* buffer, size_t size) {
        // Rejects a length that is not 4 before the copy, which reads exactly four bytes.
        if (size != 4) return BAD_VALUE;
        memcpy(&value, buffer, 4);
        return NO_ERROR;
    }
};

TEST(ParcelFlattenable, LightFlattenableWithAndWithoutLength) {
    Tag<true> fixed;
    fixed.value = 0xabcd;
    Tag<false> sized;
    sized.value = 0x1234;
    Parcel p;
    ASSERT_EQ(p.write(fixed), NO_ERROR);
    ASSERT_EQ(p.write(sized), NO_ERROR);
    // One word for the fixed object, then length 4 and value for the other; reading must follow
    // the same order.
    EXPECT_EQ(words(p), "0000abcd 00000004 00001234");
    p.setDataPosition(0);
    Tag<true> fixedOut;
    Tag<false> sizedOut;
    ASSERT_EQ(p.read(fixedOut), NO_ERROR);
    ASSERT_EQ(p.read(sizedOut), NO_ERROR);
    EXPECT_EQ(fixedOut.value, 0xabcdu);
    EXPECT_EQ(sizedOut.value, 0x1234u);

    // Only the form with a length can lie about it. -4 would be huge as an unsigned size, and 400
    // promises bytes that are not there. Any error will do; no code is prescribed.
    for (int32_t lie : {-4, 400}) {
        Parcel q;
        q.writeInt32(lie);
        q.setDataPosition(0);
        EXPECT_NE(q.read(sizedOut), NO_ERROR) << lie;
    }
}

TEST(ParcelBlob, InPlaceLayoutAndBounds) {
    Parcel p;
    Parcel::WritableBlob w;
    ASSERT_EQ(p.writeBlob(5, &w), NO_ERROR);
    memcpy(w.data(), "hello", 5);
    EXPECT_EQ(w.size(), 5u);
    // The leading 0 says that the bytes follow in place. The five bytes are padded to eight, and
    // the last word, 0000006f, shows that the padding is zero.
    EXPECT_EQ(words(p), "00000000 6c6c6568 0000006f");

    p.setDataPosition(0);
    Parcel::ReadableBlob r;
    ASSERT_EQ(p.readBlob(5, &r), NO_ERROR);
    EXPECT_EQ(std::string(static_cast<const char*>(r.data()), r.size()), "hello");

    p.setDataPosition(0);
    // r still holds the blob of the read before. The failure must clear it and put the position
    // back to 0, so that a caller finds neither old data nor a half-read header.
    EXPECT_EQ(p.readBlob(100, &r), BAD_VALUE);
    EXPECT_EQ(r.data(), nullptr);
    EXPECT_EQ(p.dataPosition(), 0u);

    // Shared memory announced, no descriptor follows.
    Parcel elsewhere;
    elsewhere.writeInt32(1);
    elsewhere.setDataPosition(0);
    EXPECT_EQ(elsewhere.readBlob(4, &r), BAD_VALUE);
    EXPECT_EQ(elsewhere.dataPosition(), 0u);
}

// Shared memory the reader cannot rely on is refused rather than mapped: smaller than
// the blob (also for a length past what a 32-bit off_t holds), or not sealed against
// shrinking under the reader.
TEST(ParcelBlob, SharedMemoryThatCouldFaultTheReaderIsRefused) {
    const size_t len = 64 * 1024;
    // The first case is the control: the others each change one thing and must fail. INT32_MAX + 1
    // is 2147483648, which turns negative in a signed 32-bit off_t and would then compare as
    // smaller than the file.
    const struct {
        const char* what;
        off_t size;
        bool sealed;
        size_t read;
        status_t expected;
    } cases[] = {
        {"sealed and large enough", off_t(len), true, len, NO_ERROR},
        {"too small", off_t(len / 2), true, len, BAD_VALUE},
        {"not sealed", off_t(len), false, len, BAD_VALUE},
        {"a length past 2 GB", off_t(len), true, size_t(INT32_MAX) + 1, BAD_VALUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without MFD_ALLOW_SEALING the memfd is created sealed against further seals, and
        // F_ADD_SEALS below would fail.
        const int fd = memfd_create("blob", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(0, ftruncate(fd, c.size));
        if (c.sealed) {
            ASSERT_EQ(0, fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK));
        }
        Parcel p;
        // A 1 where an in-place blob has 0 announces shared memory; its descriptor comes next.
        p.writeInt32(1);
        // `true` gives the descriptor to the parcel, so the loop does not close it.
        p.writeFileDescriptor(fd, true);
        p.setDataPosition(0);
        Parcel::ReadableBlob r;
        EXPECT_EQ(c.expected, p.readBlob(c.read, &r));
        EXPECT_EQ(c.expected == NO_ERROR, r.data() != nullptr);
    }
}

TEST(ParcelNativeHandle, LayoutAndDescriptorsOfTheirOwn) {
    FILE* file = tmpfile();
    native_handle_t* in = native_handle_create(1, 2);
    // data[] holds the descriptors first and then the ints: with one of the former, data[0] is the
    // descriptor and data[1] and data[2] are the ints.
    in->data[0] = fileno(file);
    in->data[1] = 0x11;
    in->data[2] = -3;
    Parcel p;
    ASSERT_EQ(p.writeNativeHandle(in), NO_ERROR);
    ASSERT_EQ(p.objectsCount(), 1u);
    EXPECT_EQ(p.objects()[0], 8u);
    // Three words are 26 characters: both counts, then the type of the descriptor object at offset
    // 8. The last two words, 17 characters, are the ints, with -3 as fffffffd. The object's
    // varying descriptor number lies in between and is not compared.
    EXPECT_EQ(words(p).substr(0, 26), "00000001 00000002 66642a85");
    EXPECT_EQ(words(p).substr(words(p).size() - 17), "00000011 fffffffd");

    p.setDataPosition(0);
    native_handle_t* out = p.readNativeHandle();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->numFds, 1);
    EXPECT_EQ(out->numInts, 2);
    EXPECT_EQ(out->data[1], 0x11);
    EXPECT_EQ(out->data[2], -3);
    EXPECT_NE(out->data[0], p.readFileDescriptor());
    struct stat a, b;
    ASSERT_EQ(fstat(in->data[0], &a), 0);
    ASSERT_EQ(fstat(out->data[0], &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    // native_handle_close() closes the descriptors and native_handle_delete() frees the structure,
    // so `out` needs both. `in` is only deleted, because fclose() closes its descriptor.
    native_handle_close(out);
    native_handle_delete(out);
    native_handle_delete(in);
    fclose(file);
    EXPECT_EQ(p.writeNativeHandle(nullptr), BAD_TYPE);
}

TEST(ParcelNativeHandle, LyingCountsLeakNothing) {
    FILE* file = tmpfile();
    // Here the descriptor is real and the lie lies behind it: the read fails at the missing ints,
    // when a duplicate may already exist and has to be closed.
    Parcel withFd;
    withFd.writeInt32(1);
    withFd.writeInt32(4);  // four ints announced, none follow the descriptor
    withFd.writeDupFileDescriptor(fileno(file));
    // The first two words are the counts of descriptors and ints. The last case again has 24 zero
    // bytes, the size of an object but without a descriptor's type.
    const struct {
        const char* name;
        std::vector<int32_t> header;
    } cases[] = {
        {"descriptor count far beyond the data", {1000000000, 0}},
        {"int count far beyond the data", {0, 1000000000}},
        {"negative counts", {-1, 0}},
        {"descriptor count without a descriptor object", {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parcel p;
        for (int32_t w : c.header) p.writeInt32(w);
        p.setDataPosition(0);
        EXPECT_EQ(p.readNativeHandle(), nullptr);
    }
    withFd.setDataPosition(0);
    // Taken after writeDupFileDescriptor(), so the duplicate held by withFd is in both counts.
    const int before = openFdCount();
    EXPECT_EQ(withFd.readNativeHandle(), nullptr);
    EXPECT_EQ(openFdCount(), before);
    fclose(file);
}

// The permission file of one test, named by BINDER_PERMISSIONS for its lifetime.
class PermissionFile {
public:
    // The process id keeps test processes running side by side apart. The file itself is not
    // created, so a test begins in the state "no file".
    PermissionFile() : mPath(testing::TempDir() + "binder-permissions-" + std::to_string(getpid())) {
        setenv("BINDER_PERMISSIONS", mPath.c_str(), 1);
    }
    ~PermissionFile() {
        unlink(mPath.c_str());
        unsetenv("BINDER_PERMISSIONS");
        // Grants are cached for the whole process; left in place, they would decide the checks of
        // a later test.
        PermissionCache::getInstance().purge();
    }
    // The temporary stream is closed at the end of the statement, so the text is in the file when
    // the next check reads it. Earlier contents are replaced.
    void write(const std::string& text) { std::ofstream(mPath) << text; }
    void remove() { unlink(mPath.c_str()); }

private:
    std::string mPath;
};

TEST(Permissions, RootAndOwnUidAlwaysOthersAsTheFileSays) {
    PermissionFile file;
    const String16 dump("zorva.permission.DUMP");
    EXPECT_TRUE(checkPermission(dump, 1, 0)) << "root, without a file";
    EXPECT_TRUE(checkPermission(dump, 1, geteuid())) << "this process's own uid";
    EXPECT_FALSE(checkPermission(dump, 1, 1234)) << "no file: refused";
    file.write("# permission uid...\n"
               "zorva.permission.DUMP 1234 5678  # two holders\n"
               "zorva.permission.OTHER 4321\n"
               "zorva.permission.BROKEN x 99\n");
    // Besides holders and non-holders: 99 follows an unreadable uid and gets nothing,
    // "zorva.permission" is just a prefix of the names in the file, and "two" occurs only in its
    // comment.
    const struct {
        const char* permission;
        uid_t uid;
        bool granted;
    } cases[] = {
        {"zorva.permission.DUMP", 1234, true},   {"zorva.permission.DUMP", 5678, true},
        {"zorva.permission.DUMP", 4321, false},  {"zorva.permission.OTHER", 4321, true},
        {"zorva.permission.OTHER", 1234, false}, {"zorva.permission.BROKEN", 99, false},
        {"zorva.permission", 1234, false},       {"two", 1234, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkPermission(String16(c.permission), 1, c.uid), c.granted) << c.permission << " " << c.uid;
    }
    // Neither initial value can be the right pid and uid by chance, so the checks below show that
    // both were filled in.
    int32_t pid = 0, uid = -1;
    EXPECT_TRUE(checkCallingPermission(dump, &pid, &uid)) << "outside a call the caller is this process";
    EXPECT_EQ(pid, getpid());
    EXPECT_EQ(uid_t(uid), getuid());
}

TEST(Permissions, CacheKeepsGrantsNotRefusals) {
    PermissionFile file;
    const String16 dump("zorva.permission.DUMP");
    // This refusal is the first half of the test: were it cached, the check after the file is
    // written would still fail.
    EXPECT_FALSE(PermissionCache::checkPermission(dump, 1, 1234));
    file.write("zorva.permission.DUMP 1234\n");
    EXPECT_TRUE(PermissionCache::checkPermission(dump, 1, 1234)) << "a refusal is not remembered";
    file.remove();
    EXPECT_TRUE(PermissionCache::checkPermission(dump, 1, 1234)) << "a grant is";
    // The uncached check reads the missing file and refuses, which shows that the grant just above
    // came from the cache. After the purge the cached path refuses as well.
    EXPECT_FALSE(checkPermission(dump, 1, 1234));
    PermissionCache::getInstance().purge();
    EXPECT_FALSE(PermissionCache::checkPermission(dump, 1, 1234));
}

}  // namespace
