// The kernel driver's debugfs state, read into `binderctl ps`'s tables. The fixture is the
// driver's binder/state as a 6.1 kernel wrote it in a guest with two devices in use:
//   binder1: binderd --kernel (123), a tvsim stopped by SIGSTOP (138) with binderctl (163)
//            waiting on it for tvsim.control's interface, and a process (155) holding a
//            death notice of a process that was killed;
//   binder0: binderd --kernel (127), a tvsim (133), and a test (122) whose object, a
//            registered service, has one one-way call in hand and two queued behind it.
#include "KernelState.h"

#include <BinderWire.h>
#include <ProcessStatus.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string fixture() {
    std::ifstream in(KERNEL_STATE_FIXTURE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string noName(int32_t) {
    return "";
}

TEST(KernelState, ShowsTheStoppedServiceItsQueuedCallAndThePendingDeathNotice) {
    binderctl::ProcessStatus status;
    ASSERT_EQ(binderctl::readKernelState(fixture(), "binder1", 163, {{1, "tvsim.control"}}, &status), "");
    EXPECT_EQ(binderctl::formatProcessStatus(status, noName),
              "PROCESSES\n"
              "      PID    UID  THREADS  BUSY  IDLE  OBJECTS  HANDLES  NAME\n"
              "      123     -1        4     0     3        1        3  \n"
              "      138     -1        3     0     0        3        0  \n"
              "      155     -1        1     0     0        0        1  \n"
              "      163     -1        1     0     0        0        1  \n"
              "CALLS IN FLIGHT (oldest first; PID/TID; the driver tells neither the time waited nor the interface)\n"
              "  CALLER                   TARGET                   STATE        WAITED  SERVICE                CALL\n"
              "  163/163                  138                      queued            -  tvsim.control          _NTF\n"
              "ONE-WAY CALLS QUEUED\n"
              "  (none)\n"
              "DEATH NOTICES PENDING\n"
              "  HOLDER                   HANDLE  STATE\n"
              "  155                           1  queued\n");
}

TEST(KernelState, ShowsTheOneWayCallsQueuedOnTheNodeOfTheirService) {
    binderctl::ProcessStatus status;
    ASSERT_EQ(binderctl::readKernelState(fixture(), "binder0", 127, {{1, "t.mirror"}}, &status), "");
    ASSERT_EQ(status.processes.size(), 3u);
    // The calls queued behind the one in hand are counted on their node only.
    EXPECT_TRUE(status.calls.empty());
    ASSERT_EQ(status.oneway.size(), 1u);
    EXPECT_EQ(status.oneway[0].ownerPid, 122);
    EXPECT_EQ(status.oneway[0].object, 0x000055de10427080);
    EXPECT_EQ(status.oneway[0].queued, 2);
    EXPECT_EQ(status.oneway[0].service, "t.mirror");
    EXPECT_TRUE(status.deaths.empty());
    // Without this process's handles nothing is named.
    binderctl::ProcessStatus unnamed;
    ASSERT_EQ(binderctl::readKernelState(fixture(), "binder0", 1, {{1, "t.mirror"}}, &unnamed), "");
    ASSERT_EQ(unnamed.oneway.size(), 1u);
    EXPECT_EQ(unnamed.oneway[0].service, "");
}

// Lines the fixture lacks, as the 6.1 driver prints them: a thread with a call in hand
// and one it makes meanwhile (a nested call), a reply on its way back, a one-way call
// queued for the process, and a death notice a thread has taken.
TEST(KernelState, CountsBusyThreadsAndSkipsRepliesAndOtherContexts) {
    const std::string state =
        "binder state:\n"
        "proc 200\n"
        "context binder\n"
        "  thread 200: l 10 need_return 0 tr 0\n"
        "    outgoing transaction 7: 0000000000000000 from 200:200 to 300:301 code 1 flags 10 pri 0 r1\n"
        "  ref 3: desc 1 node 4 s 1 w 1 d 0000000000000000\n"
        "proc 300\n"
        "context binder\n"
        "  thread 301: l 11 need_return 0 tr 0\n"
        "    incoming transaction 7: 0000000000000000 from 200:200 to 300:301 code 1 flags 10 pri 0 r1 node 4 size 4:0 data 0000000000000000\n"
        "    outgoing transaction 9: 0000000000000000 from 300:301 to 400:0 code 2 flags 10 pri 0 r1\n"
        "  thread 302: l 12 need_return 0 tr 0\n"
        "  thread 303: l 01 need_return 0 tr 0\n"
        "    pending transaction 8: 0000000000000000 from 400:401 to 300:301 code 0 flags 0 pri 0 r0 size 0:0 data 0000000000000000\n"
        "  node 4: u0000000000001000 c0000000000002000 hs 1 hw 1 ls 0 lw 0 is 1 iw 1 tr 1 proc 200\n"
        "  ref 5: desc 1 dead node 6 s 1 w 1 d 00000000abcdef00\n"
        "  ref 6: desc 2 dead node 7 s 1 w 1 d 00000000abcdef40\n"
        "  has delivered dead binder\n"
        "  pending transaction 10: 0000000000000000 from 0:0 to 300:0 code 3 flags 11 pri 0 r0 node 4 size 0:0 data 0000000000000000\n"
        "proc 400\n"
        "context binder1\n"
        "  thread 401: l 12 need_return 0 tr 0\n";
    binderctl::ProcessStatus status;
    ASSERT_EQ(binderctl::readKernelState(state, "binder", 200, {{1, "t.svc"}}, &status), "");
    ASSERT_EQ(status.processes.size(), 2u);
    // pid, threads, busy, idle: 301 has a call in hand, 302 waits for work, 303 has
    // work in its queue but is not waiting.
    EXPECT_EQ(status.processes[1].pid, 300);
    EXPECT_EQ(status.processes[1].threads, 3);
    EXPECT_EQ(status.processes[1].busy, 1);
    EXPECT_EQ(status.processes[1].idle, 1);
    EXPECT_EQ(status.processes[1].objects, 1);
    EXPECT_EQ(status.processes[1].handles, 2);
    // Calls 7 (named by the target's line), 9 (the nested call, queued at 400) and 10
    // (one-way, no caller); reply 8 is none.
    ASSERT_EQ(status.calls.size(), 3u);
    EXPECT_EQ(status.calls[0].callerPid, 200);
    EXPECT_EQ(status.calls[0].callerThread, 200);
    EXPECT_EQ(status.calls[0].targetThread, 301);
    EXPECT_EQ(status.calls[0].service, "t.svc");
    EXPECT_EQ(status.calls[1].code, 2u);
    EXPECT_EQ(status.calls[1].targetThread, binderwire::kNoThread);
    EXPECT_EQ(status.calls[2].callerPid, 0);
    EXPECT_EQ(status.calls[2].callerThread, binderwire::kNoThread);
    EXPECT_EQ(status.calls[2].flags, int32_t(binderwire::TF_ONE_WAY));
    EXPECT_EQ(status.calls[2].service, "t.svc");
    ASSERT_EQ(status.deaths.size(), 1u);
    EXPECT_EQ(status.deaths[0].holderPid, 300);
    EXPECT_EQ(status.deaths[0].handle, 1);
    EXPECT_TRUE(status.deaths[0].delivered);
}

TEST(KernelState, RefusesTextThatIsNotTheDriversState) {
    binderctl::ProcessStatus status;
    EXPECT_NE(binderctl::readKernelState("", "binder", 1, {}, &status), "");
    EXPECT_NE(binderctl::readKernelState("binder state:\nproc 1\ncontext binder\n  ref x\n", "binder", 1, {}, &status), "");
}

}  // namespace
