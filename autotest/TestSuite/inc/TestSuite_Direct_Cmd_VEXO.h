// The direct-command suite: runs every command of type DIRECT_CMD through the facade,
// prints progress and verdicts on the console and writes the values the controller
// asked for to the harness log.
#pragma once

#include <atclient/AT_TestSuiteManager.h>

#include "AT_Types_VEXO.h"

class AT_ServiceManager;

class TestSuite_Direct_Cmd_VEXO : public TestSuite {
public:
    TestSuite_Direct_Cmd_VEXO();

    bool ProcessATCommand(AT_CMD stCmd) override;
    ~TestSuite_Direct_Cmd_VEXO() override;
    virtual bool SetInputSource(EN_AT_INPUT_SOURCE_TYPE eInputSource);
    // Re-applies the source last set (the television's current one while none was set).
    virtual bool GetInputSource(EN_AT_INPUT_SOURCE_TYPE* retValue);
    // The channel-zapping signal test.
    virtual bool HaveSignal(EN_AT_INPUT_SOURCE_TYPE eInputSource, bool bSwitchOnly);
    virtual bool StartATVAutoTuning(EN_AT_MEMBER_COUNTRY eCountry);
    virtual bool StartDTVAutoTuning(EN_AT_MEMBER_COUNTRY eCountry);
    virtual bool GetDTVRoute(EN_AT_TV_ROUTE_TYPE* retDtvRoute);
    virtual bool SwitchDTVRoute(EN_AT_TV_ROUTE_TYPE eDtvRoute);
    virtual bool GetTVChannelCount(EN_AT_SERVICE_TYPE eServiceType, unsigned int* retValue);
    virtual bool StartATVManualTuning(unsigned int intFrequency);
    virtual bool StartDTVManualTuning(unsigned int intRF);

private:
    // The source the suite last set; EN_AT_INPUT_SOURCE_NONE until then.
    EN_AT_INPUT_SOURCE_TYPE m_eInputType;

    // The facade, taken before main runs.
    static AT_ServiceManager* xSrvMGR;
};
