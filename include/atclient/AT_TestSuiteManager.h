// The test harness's suite registry and the base of every test suite.
#ifndef ATCLIENT_AT_TESTSUITEMANAGER_H
#define ATCLIENT_AT_TESTSUITEMANAGER_H

#include <atclient/AT_Types.h>

// A test suite: runs the commands of the type it is registered for.
class TestSuite {
public:
    TestSuite();
    // Runs one command; the result is the command's verdict.
    virtual bool ProcessATCommand(AT_CMD stCmd) = 0;
    virtual ~TestSuite();
};

// Keeps one suite per command type. The registry does not own the suites.
class AT_TestSuiteManager {
public:
    AT_TestSuiteManager();
    // Registers the program's suites; the base registers none.
    virtual void SetupAllTestSuite();
    virtual ~AT_TestSuiteManager();

    // Keeps `pTestSuite` for `eType` (nullptr removes it); a type outside the
    // enumeration is ignored.
    void SetTestSuite(EN_AUTO_TEST_CMD_TYPE eType, TestSuite* pTestSuite);
    // The suite registered for `iCmdType`, or nullptr.
    TestSuite* GetTestSuite(int iCmdType) const;

    // The program's registry; null until the program creates one.
    static AT_TestSuiteManager* m_instance;

private:
    static const int kFirstType = EN_AUTO_TEST_CMD_TYPE_KEY_SHORT_PRESS_CMD;
    static const int kLastType = EN_AUTO_TEST_CMD_TYPE_ESPLAYER_CMD;

    AT_TestSuiteManager(const AT_TestSuiteManager&) = delete;
    AT_TestSuiteManager& operator=(const AT_TestSuiteManager&) = delete;

    TestSuite* m_apTestSuite[kLastType - kFirstType + 1];
};

#endif  // ATCLIENT_AT_TESTSUITEMANAGER_H
