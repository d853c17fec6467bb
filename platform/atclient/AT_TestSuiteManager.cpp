/*
 * Maps command types to suites through an array indexed by type minus kFirstType. Setting a type
 * again replaces its suite, and types outside the range are ignored or give null. Suites are not
 * deleted here, so they must outlive their use.
 */
#include <atclient/AT_TestSuiteManager.h>

AT_TestSuiteManager* AT_TestSuiteManager::m_instance = nullptr;

TestSuite::TestSuite() = default;
TestSuite::~TestSuite() = default;

AT_TestSuiteManager::AT_TestSuiteManager() : m_apTestSuite{} {}

AT_TestSuiteManager::~AT_TestSuiteManager() {
    if (m_instance == this) {
        m_instance = nullptr;
    }
}

void AT_TestSuiteManager::SetupAllTestSuite() {}

void AT_TestSuiteManager::SetTestSuite(EN_AUTO_TEST_CMD_TYPE eType, TestSuite* pTestSuite) {
    int type = eType;
    if (type >= kFirstType && type <= kLastType) {
        m_apTestSuite[type - kFirstType] = pTestSuite;
    }
}

TestSuite* AT_TestSuiteManager::GetTestSuite(int iCmdType) const {
    if (iCmdType < kFirstType || iCmdType > kLastType) {
        return nullptr;
    }
    return m_apTestSuite[iCmdType - kFirstType];
}
