// Checks that every service family's interfaces share, written once: the entry
// interface (IXService, one operation CONNECT = 1 that hands the service the
// callback object and returns the main interface) and the descriptors with the
// local short cut of asInterface. Each wire test calls them with its own types and
// its descriptors written out by hand.
#pragma once

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <gtest/gtest.h>
#include <testsupport/OutputCapture.h>
#include <testsupport/WireWords.h>
#include <utils/String8.h>

namespace testsupport {

// An entry stub that remembers what CONNECT handed it and answers with `answer`.
template <class BnEntry, class IMain, class IClient>
class RecordingEntry : public BnEntry {
public:
    android::sp<IMain> connect(const android::sp<IClient>& client) override {
        ++connects;
        seen = client;
        return answer;
    }
    int connects = 0;
    android::sp<IClient> seen;
    android::sp<IMain> answer;
};

// Through a proxy on a local entry: the callback object arrives as itself and the
// main interface comes back on its binder (a local object as itself); nothing is printed.
template <class BpEntry, class BnEntry, class IMain, class IClient>
void expectConnectHandsOver(const android::sp<IMain>& main, const android::sp<IClient>& client) {
    android::sp<RecordingEntry<BnEntry, IMain, IClient>> entry =
        new RecordingEntry<BnEntry, IMain, IClient>();
    entry->answer = main;
    android::sp<BpEntry> proxy = new BpEntry(android::sp<android::IBinder>(entry));
    OutputCapture capture;
    const android::sp<IMain> got = proxy->connect(client);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->asBinder(), main->asBinder());
    if (main->asBinder()->queryLocalInterface(IMain::descriptor) != nullptr) {
        EXPECT_EQ(got.get(), main.get());
    }
    EXPECT_EQ(entry->seen.get(), client.get());
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(entry->connects, 1);
}

// A service that refuses the connection (no main interface) gives null; the callback
// object still arrived and nothing is printed.
template <class BpEntry, class BnEntry, class IMain, class IClient>
void expectRefusedConnectGivesNull(const android::sp<IClient>& client) {
    android::sp<RecordingEntry<BnEntry, IMain, IClient>> entry =
        new RecordingEntry<BnEntry, IMain, IClient>();
    android::sp<BpEntry> proxy = new BpEntry(android::sp<android::IBinder>(entry));
    OutputCapture capture;
    EXPECT_EQ(proxy->connect(client), nullptr);
    EXPECT_EQ(entry->seen.get(), client.get());
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(entry->connects, 1);
}

// The request: code 1, synchronous, the entry's token, then the callback as one binder
// object; an empty reply gives null.
template <class BpEntry, class IClient>
void expectConnectRequest(const android::sp<IClient>& client, const char* entryDescriptor) {
    android::sp<Recorder> recorder = new Recorder();
    android::sp<BpEntry> proxy = new BpEntry(recorder);
    EXPECT_EQ(proxy->connect(client), nullptr);
    EXPECT_EQ(recorder->code, 1u);
    EXPECT_EQ(recorder->flags, 0u);
    const Words prefix = token(entryDescriptor);
    ASSERT_GT(recorder->sent.size(), prefix.size());
    EXPECT_EQ(Words(recorder->sent.begin(), recorder->sent.begin() + prefix.size()), prefix);
    EXPECT_EQ(recorder->objects, 1u);
}

// The entry stub refuses another interface's token with PERMISSION_DENIED and passes
// other codes on to the library without a line; neither reaches connect.
template <class BnEntry, class IMain, class IClient>
void expectEntryStubRefuses(const char* otherDescriptor, const char* entryDescriptor) {
    android::sp<RecordingEntry<BnEntry, IMain, IClient>> entry =
        new RecordingEntry<BnEntry, IMain, IClient>();
    android::Parcel data, reply;
    request(data, otherDescriptor, {0});
    EXPECT_EQ(entry->transact(1, data, &reply, 0), android::PERMISSION_DENIED);
    android::Parcel data2, reply2;
    request(data2, entryDescriptor, {0});
    OutputCapture capture;
    EXPECT_EQ(entry->transact(2, data2, &reply2, 0), android::UNKNOWN_TRANSACTION);
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(entry->connects, 0);
}

// The three descriptors, and asInterface: an object of this process comes back as
// itself, null stays null, any other binder gets a BpMain around it.
template <class IMain, class IClient, class IEntry, class BpMain>
void expectDescriptorsAndLocalShortCut(const android::sp<IMain>& local, const char* mainDescriptor,
                                       const char* clientDescriptor, const char* entryDescriptor) {
    EXPECT_EQ(android::String8(IMain::descriptor), android::String8(mainDescriptor));
    EXPECT_EQ(android::String8(IClient::descriptor), android::String8(clientDescriptor));
    EXPECT_EQ(android::String8(IEntry::descriptor), android::String8(entryDescriptor));
    EXPECT_EQ(IMain::asInterface(local->asBinder()).get(), local.get());
    EXPECT_EQ(IMain::asInterface(nullptr), nullptr);
    android::sp<Recorder> remote = new Recorder();
    android::sp<IMain> proxy = IMain::asInterface(remote);
    ASSERT_NE(proxy, nullptr);
    EXPECT_NE(dynamic_cast<BpMain*>(proxy.get()), nullptr);
    EXPECT_EQ(proxy->asBinder().get(), static_cast<android::IBinder*>(remote.get()));
}

}  // namespace testsupport
