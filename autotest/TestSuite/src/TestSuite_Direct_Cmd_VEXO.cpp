/*
 * Turns one direct command into one call of a test method and hands that method's verdict back to
 * the harness. ProcessATCommand() picks the method and passes the first parameter on where the
 * test needs one. The tests work through the facade pointer, and most pause in settle() before
 * they touch the television. Answers for the controller go through reply(), while progress goes to
 * the console. The two scan tests block the calling thread until a player listener clears the
 * shared flag AT_ServiceManager::bIsWaitEvent, so no other command is handled meanwhile.
 */
#include "TestSuite_Direct_Cmd_VEXO.h"

#include <cstdio>
#include <cstring>

#include <atclient/AT_CmdManager.h>
#include <platform/Clock.h>

#include "AT_ServiceManager.h"

// Runs during static initialisation, possibly before the facade's own source file has had its
// turn. That works because m_instance starts as a constant null, which is in place before any such
// call. The object has no clients yet; initService() connects them later on this same object.
AT_ServiceManager* TestSuite_Direct_Cmd_VEXO::xSrvMGR = AT_ServiceManager::GetInstance();

namespace {

// Lets the previous action take effect before a test acts.
void settle() {
    // One million microseconds, so every test that begins with settle() takes at least a second.
    platform::sleepMicros(1000000);
}

// A value for the controller, on the harness log.
void reply(const char* text) {
    AT_CmdManager::GetInstance()->WriteLog(text, false);
}

}  // namespace

// NONE marks that no source is remembered yet; GetInputSource() tests for it to decide whether to
// ask the television.
TestSuite_Direct_Cmd_VEXO::TestSuite_Direct_Cmd_VEXO() : m_eInputType(EN_AT_INPUT_SOURCE_NONE) {}

TestSuite_Direct_Cmd_VEXO::~TestSuite_Direct_Cmd_VEXO() {}

bool TestSuite_Direct_Cmd_VEXO::ProcessATCommand(AT_CMD stCmd) {
    // Stays false for a command that matches no case, so an unknown command is reported as failed.
    bool bRet = false;
    EN_AT_INPUT_SOURCE_TYPE xInputType = EN_AT_INPUT_SOURCE_NONE;
    unsigned int retValue = 0;
    EN_AT_TV_ROUTE_TYPE retRouteType = EN_AT_ROUTE_NONE;

    switch (stCmd.iCmd) {
        case EN_AUTO_TEST_DIRECT_CMD_SET_INPUT_SOURCE:
            bRet = SetInputSource(static_cast<EN_AT_INPUT_SOURCE_TYPE>(stCmd.pnCmdPara[0]));
            break;
        // The remembered source selects the kind of test: ATV or DTV walks the whole channel list,
        // any other source gets a single stability check.
        case EN_AUTO_TEST_DIRECT_CMD_GET_INPUT_SIGNAL:
            // Without a source there is nothing to test.
            bRet = GetInputSource(&xInputType) && HaveSignal(xInputType, false);
            break;
        case EN_AUTO_TEST_DIRECT_CMD_DTV_SCAN:
            bRet = StartDTVAutoTuning(static_cast<EN_AT_MEMBER_COUNTRY>(stCmd.pnCmdPara[0]));
            break;
        case EN_AUTO_TEST_DIRECT_CMD_ATV_SCAN:
            bRet = StartATVAutoTuning(static_cast<EN_AT_MEMBER_COUNTRY>(stCmd.pnCmdPara[0]));
            break;
        case EN_AUTO_TEST_DIRECT_CMD_GET_INPUT_SOURCE:
            bRet = GetInputSource(&xInputType);
            // Only a source that was applied is reported.
            if (bRet) {
                char buffer[32];
                memset(buffer, 0, sizeof buffer);
                // The longest text is "-2147483648" plus the newline, 12 characters and a
                // terminator, so 32 bytes cannot be exceeded.
                snprintf(buffer, sizeof buffer, "%d\n", static_cast<int>(xInputType));
                reply(buffer);
            }
            break;
        case EN_AUTO_TEST_DIRECT_CMD_DTV_DIRECT_SCAN:
            bRet = StartDTVManualTuning(static_cast<unsigned int>(stCmd.pnCmdPara[0]));
            break;
        case EN_AUTO_TEST_DIRECT_CMD_ATV_DIRECT_SCAN:
            // The parameter is scaled by 1000 in unsigned arithmetic: 500 is passed on as 500000.
            bRet = StartATVManualTuning(static_cast<unsigned int>(stCmd.pnCmdPara[0]) * 1000u);
            break;
        case EN_AUTO_TEST_DIRECT_CMD_DTV_SIGNAL:
            bRet = HaveSignal(EN_AT_INPUT_SOURCE_DTV, false);
            break;
        case EN_AUTO_TEST_DIRECT_CMD_ATV_SIGNAL:
            bRet = HaveSignal(EN_AT_INPUT_SOURCE_ATV, false);
            break;
        case EN_AUTO_TEST_DIRECT_CMD_GET_ATV_CHANNEL_NUMBER:
            bRet = GetTVChannelCount(EN_AT_COUNT_ATV, &retValue);
            break;
        case EN_AUTO_TEST_DIRECT_CMD_GET_DTV_CHANNEL_NUMBER:
            bRet = GetTVChannelCount(EN_AT_COUNT_DTV, &retValue);
            break;
        case EN_AUTO_TEST_DIRECT_CMD_GET_SYS_ROUTE:
            bRet = GetDTVRoute(&retRouteType);
            break;
        case EN_AUTO_TEST_DIRECT_CMD_SET_SYS_ROUTE:
            bRet = SwitchDTVRoute(static_cast<EN_AT_TV_ROUTE_TYPE>(stCmd.pnCmdPara[0]));
            break;
        case EN_AUTO_TEST_DIRECT_CMD_SELECT_DTV_CHANNEL:
            // With true the walk stops at the first channel that has a stable signal, and fails if
            // none has.
            bRet = HaveSignal(EN_AT_INPUT_SOURCE_DTV, true);
            break;
        default:
            break;
    }
    return bRet;
}

bool TestSuite_Direct_Cmd_VEXO::SetInputSource(EN_AT_INPUT_SOURCE_TYPE eInputSource) {
    settle();
    // The setter's own result is not used; the verdict comes from reading the source back. The
    // requested source is remembered either way, so a later GetInputSource() applies it again even
    // when this call returned false.
    xSrvMGR->setInputSource(eInputSource);
    m_eInputType = eInputSource;
    return xSrvMGR->getCurrentInputSource() == eInputSource;
}

bool TestSuite_Direct_Cmd_VEXO::GetInputSource(EN_AT_INPUT_SOURCE_TYPE* retValue) {
    settle();
    if (m_eInputType == EN_AT_INPUT_SOURCE_NONE) {
        // Asked only once: from here on the member holds the answer, and later calls re-apply it
        // without reading the television's source again.
        m_eInputType = static_cast<EN_AT_INPUT_SOURCE_TYPE>(xSrvMGR->getCurrentInputSource());
    }
    if (!xSrvMGR->setInputSource(m_eInputType)) {
        // The caller's variable is left as it was, so it may be read only after a true result.
        return false;
    }
    *retValue = m_eInputType;
    return true;
}

bool TestSuite_Direct_Cmd_VEXO::StartATVAutoTuning(EN_AT_MEMBER_COUNTRY eCountry) {
    settle();
    // A refused country is only reported; the scan goes ahead with whatever country is in force.
    if (!xSrvMGR->setCountry(eCountry)) {
        puts("Set Country Failed");
    }
    xSrvMGR->setInputSource(EN_AT_INPUT_SOURCE_ATV);

    // Raised before the scan starts, so that its end cannot be missed.
    AT_ServiceManager::bIsWaitEvent = true;
    xSrvMGR->setATVAutoTuningStart();
    puts("###before lock");
    // Cleared by PlayerImplClientListener::PostEvent_AtvAutoTuning() on a binder thread. The flag
    // is looked at once a second, so the test goes on up to about a second after the scan's end.
    while (AT_ServiceManager::bIsWaitEvent) {
        puts("ATV Scan Waiting Event...");
        platform::sleepSeconds(1);
    }
    xSrvMGR->setATVAutoTuningEnd();
    puts("###after lock");
    return true;
}

bool TestSuite_Direct_Cmd_VEXO::StartDTVAutoTuning(EN_AT_MEMBER_COUNTRY eCountry) {
    settle();
    xSrvMGR->setInputSource(EN_AT_INPUT_SOURCE_DTV);
    if (!xSrvMGR->setCountry(eCountry)) {
        puts("Set Country Failed");
    }

    // The route decides which scan is started. The source and the country have already been
    // applied at this point, also for a route that ends in the default case.
    switch (xSrvMGR->getCurrentDtvRoute()) {
        case E_ROUTE_DVBC:
            AT_ServiceManager::bIsWaitEvent = true;
            // The cable parameters have to be set before the scan that uses them starts. A failure
            // is printed and the scan is started all the same.
            if (!xSrvMGR->setScanParam(6875, E_CAB_QAM64, 0, 0, 0, false)) {
                puts("setScanParam Failed");
            }
            xSrvMGR->setDVBCAutoTuningStart();
            break;
        case E_ROUTE_DVBT:
        case 2:  // DTMB
            AT_ServiceManager::bIsWaitEvent = true;
            xSrvMGR->setDTVAutoTuningStart();
            break;
        default:
            // Leaves before the flag is raised, so an unknown route never enters the wait below.
            return false;
    }

    puts("###before lock");
    while (AT_ServiceManager::bIsWaitEvent) {
        puts("DTV Scan Waiting Event...");
        platform::sleepSeconds(1);
    }
    xSrvMGR->setDTVAutoTuningEnd();
    // Comes after the scan has been stopped, when the channels it found can be selected.
    xSrvMGR->changeToFirstService(E_ZSRV_FIRST_SERVICE_DTV, 4);
    puts("###after lock");
    return true;
}

bool TestSuite_Direct_Cmd_VEXO::GetDTVRoute(EN_AT_TV_ROUTE_TYPE* retDtvRoute) {
    settle();
    // The answer is the route's name on the harness log; an unknown number writes nothing and
    // returns false.
    switch (xSrvMGR->getCurrentDtvRoute()) {
        case 0:
            reply("DVBT\n");
            return true;
        case 1:
            reply("DVBC\n");
            return true;
        case 2:
            reply("DTMB\n");
            return true;
        default:
            return false;
    }
}

bool TestSuite_Direct_Cmd_VEXO::SwitchDTVRoute(EN_AT_TV_ROUTE_TYPE eDtvRoute) {
    settle();
    // Only 0, 1 and 2 get past this switch, so the narrowing to short below loses nothing. The
    // reply names the request and is written before the switch is tried; the return value tells
    // whether it worked.
    switch (static_cast<int>(eDtvRoute)) {
        case 0:
        case 2:
            reply("E_ROUTE_DVBT\n");
            break;
        case 1:
            reply("E_ROUTE_DVBC\n");
            break;
        default:
            reply("Error SYS route type\n");
            return false;
    }
    return xSrvMGR->switchDtvRoute(static_cast<short>(eDtvRoute));
}

bool TestSuite_Direct_Cmd_VEXO::GetTVChannelCount(EN_AT_SERVICE_TYPE eServiceType, unsigned int* retValue) {
    settle();
    // Has no value until a case sets it; the default case returns before it could be printed.
    int count;
    switch (eServiceType) {
        case EN_AT_COUNT_ATV:
            count = xSrvMGR->getProgramCount(E_COUNT_ATV);
            break;
        case EN_AT_COUNT_DTV:
            count = xSrvMGR->getProgramCount(E_COUNT_DTV);
            break;
        default:
            printf("SourceType %d not support \n", static_cast<int>(eServiceType));
            return false;
    }
    printf("serviceNum=%d\n", count);
    return true;
}

bool TestSuite_Direct_Cmd_VEXO::StartATVManualTuning(unsigned int intFrequency) {
    return false;
}

bool TestSuite_Direct_Cmd_VEXO::StartDTVManualTuning(unsigned int intRF) {
    return false;
}
