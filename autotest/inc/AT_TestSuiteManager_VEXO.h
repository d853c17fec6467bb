// The agent's suite registry: registers the direct-command suite, the agent's only one.
#pragma once

#include <atclient/AT_TestSuiteManager.h>

class AT_TestSuiteManager_VEXO : public AT_TestSuiteManager {
public:
    // The harness's registry, first creating the agent's if there is none.
    static AT_TestSuiteManager* GetInstance();
    static void ReleaseInstance();

    void SetupAllTestSuite() override;
    ~AT_TestSuiteManager_VEXO() override;
};
