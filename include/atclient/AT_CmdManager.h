// The test harness's command manager: decodes the command bytes a program reads
// from its controller, runs each command on the suite registered for its type and
// owns the log channel to the controller (standard output, written through).
//
// Command bytes are ASCII lines "TYPE CMD [P0 ... P15]": decimal or 0x hex 32-bit
// integers separated by spaces, tabs or commas, each line ended by "\n" (a "\r"
// before it is ignored); missing parameters are 0. Several lines in one chunk run in
// order; a line split across chunks is joined, and a chunk shorter than 128 bytes
// ends the line it leaves open. The end of the input (a read of 0: the writer closed)
// is handed over as a chunk of 0 bytes, so it ends the open line too, which then runs
// like any other. A bad line (not numbers, more than 16 parameters,
// longer than 1024 bytes) is refused with one console line starting "AT: " and
// nothing is run. After every command that ran, the log gets
// "AT_RESULT TYPE CMD PASS" or "AT_RESULT TYPE CMD FAIL" (FAIL also when no suite is
// registered for the type).
#ifndef ATCLIENT_AT_CMDMANAGER_H
#define ATCLIENT_AT_CMDMANAGER_H

#include <atclient/AT_TestSuiteManager.h>
#include <atclient/AT_Types.h>

class AT_CmdDecoder;

class AT_CmdManager {
public:
    AT_CmdManager();

    // Creates the suite registry (CreateTestSuiteManager), sets its suites up and
    // runs CmdReceiver().
    virtual void Start();
    // Writes `pText` on the log channel; with `bNewLine` a newline follows it.
    virtual void WriteLog(const char* pText, bool bNewLine);
    virtual void FlushLog();
    // printf-style WriteLog(text, false).
    virtual void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Reads chunks of up to 128 bytes from standard input and hands each to
    // MainCmdHandler until the input ends, which ends its last line.
    virtual void CmdReceiver();
    virtual ~AT_CmdManager();
    // The registry Start() uses: AT_TestSuiteManager::m_instance, first creating a
    // plain registry there if it is empty.
    virtual AT_TestSuiteManager* CreateTestSuiteManager();
    // Runs CmdReceiver() on a detached thread of its own.
    virtual void StartRecvThread();

    // Decodes one chunk of command bytes and runs every command it completes, in
    // order, before returning. Called by one thread at a time.
    void MainCmdHandler(unsigned char* pData, unsigned int uLength);

    // The program's command manager; null until the program creates one.
    static AT_CmdManager* m_instance;
    static AT_CmdManager* GetInstance();

protected:
    // The suite registry commands are dispatched through; set by Start().
    AT_TestSuiteManager* m_pTestSuiteManager;

private:
    AT_CmdManager(const AT_CmdManager&) = delete;
    AT_CmdManager& operator=(const AT_CmdManager&) = delete;

    void RunCommand(const AT_CMD& stCmd);

    AT_CmdDecoder* m_pDecoder;
};

#endif  // ATCLIENT_AT_CMDMANAGER_H
