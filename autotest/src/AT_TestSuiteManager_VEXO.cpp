/*
 * Creates the suite manager on first use in the base class's m_instance pointer and registers the
 * direct-command suite under its command type; releasing nulls the pointer, so a later
 * GetInstance() builds a new manager.
 */
#include "AT_TestSuiteManager_VEXO.h"

#include "TestSuite_Direct_Cmd_VEXO.h"

AT_TestSuiteManager* AT_TestSuiteManager_VEXO::GetInstance() {
    if (AT_TestSuiteManager::m_instance == nullptr) {
        AT_TestSuiteManager::m_instance = new AT_TestSuiteManager_VEXO;
    }
    return AT_TestSuiteManager::m_instance;
}

void AT_TestSuiteManager_VEXO::ReleaseInstance() {
    delete AT_TestSuiteManager::m_instance;
    AT_TestSuiteManager::m_instance = nullptr;
}

AT_TestSuiteManager_VEXO::~AT_TestSuiteManager_VEXO() {}

void AT_TestSuiteManager_VEXO::SetupAllTestSuite() {
    SetTestSuite(EN_AUTO_TEST_CMD_TYPE_DIRECT_CMD, new TestSuite_Direct_Cmd_VEXO);
}
