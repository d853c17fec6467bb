// The timer manager's main interface: the set's clock and time zone, the 12/24-hour
// format, daylight saving, the sleep timer, the automatic on and off times, and the
// list of EPG timer events.
#pragma once

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <timermanager/TimerManagerType.h>

#include <stdint.h>

// Defines both ends of one binder connection over a single abstract class, so a caller uses the
// same methods whether the implementation is local or remote. A call on BpTimerManager is packed
// into a Parcel and sent under one of the enum's codes; BnTimerManager::onTransact takes the code,
// unpacks the arguments and calls the method the service implements. Results and out-parameters
// return in the reply. The two ends therefore have to agree on the codes and on the order in which
// values are written and read.
class ITimerManager : public android::IInterface {
public:
    DECLARE_META_INTERFACE(TimerManager);

    // Transaction codes; getUTCTimeOffset's code (37) is out of its declaration order.
    enum {
        // FIRST_CALL_TRANSACTION is 1 and each following name adds one, so TIMER_ADD_EPG_EVENT is
        // 2 and TIMER_GETDAYLIGHTSAVINGSTATE is 39. Inserting, removing or moving a name shifts
        // the codes after it, and a peer built with the old list would then run a different
        // operation; new codes belong at the end.
        DISCONNECT = android::IBinder::FIRST_CALL_TRANSACTION,
        TIMER_ADD_EPG_EVENT,
        TIMER_CANCEL_EPG_TIMER_EVENT,
        TIMER_CONVERT_SECONDS_2_ST_TIME,
        TIMER_CONVERT_ST_TIME_2_SECONDS,
        TIMER_DEL_ALL_EPG_EVENT,
        TIMER_DEL_EPG_EVENT,
        TIMER_GET_CLK_TIME,
        TIMER_GET_EPG_TIMER_EVENT_BY_INDEX,
        TIMER_GET_EPG_TIMER_EVENT_COUNT,
        TIMER_GET_EPG_TIMER_RECORDING_PROGRAM,
        TIMER_GET_NEXT_N_DAY_CLK_TIME_IN_SEC,
        TIMER_GET_SLEEPER_STATE,
        TIMER_GET_ST_CLK_TIME,
        TIMER_GET_ST_ON_TIME,
        TIMER_GET_TIME_ZONE,
        TIMER_IS_EPG_SCHEDULE_RECORD_REMIDER_EXIST,
        TIMER_IS_EPG_TIMER_SETTING_VALID,
        TIMER_IS_TIME_FORMAT_12HRS,
        TIMER_SET_CLK_TIME,
        TIMER_SET_TIME_FORMAT_12HRS,
        TIMER_SET_TIME_FORMAT_24HRS,
        TIMER_SET_TIME_ZONE,
        TIMER_GET_OFF_MODE_STATUS,
        TIMER_SET_OFF_MODE_STATUS,
        TIMER_GET_ON_TIME,
        TIMER_SET_ON_TIME,
        TIMER_SET_SLEEP_MODE_TIME,
        TIMER_SET_SLEEP_TIME,
        TIMER_GET_SLEEP_MODE_TIME,
        TIMER_DELETE_PAST_EPG_TIMER,
        TIMER_EXEC_EPG_TIMER_ACTION,
        TIMER_DISABLE_POWER_OFF_MODE,
        TIMER_GET_RTC_CLOCK,
        TIMER_GET_CLOCK_OFFSET,
        TIMER_SETDEBUGMODE,
        // The thirty-seventh name, hence 1 + 36 = 37, although the method is declared just before
        // getOnTime, whose code is 26. The order of the methods has no effect on the codes.
        TIMER_GETUTCTIMEOFFSET,
        TIMER_SETDAYLIGHTSAVINGSTATE,
        TIMER_GETDAYLIGHTSAVINGSTATE,
    };

    virtual void disconnect() = 0;
    // Carries the whole event, channel numbers included.
    virtual int32_t addEpgEvent(EPG_EVENT_TIMER_INFO stEPGEvent) = 0;
    virtual void cancelEpgTimerEvent(int32_t timeActing, bool checkEndTime) = 0;
    // Sends stTime's current contents along and overwrites all six fields.
    virtual void convertSeconds2StTime(uint32_t u32Second, ST_TIME* stTime) const = 0;
    virtual uint32_t convertStTime2Seconds(const ST_TIME* stTime) = 0;
    virtual bool delAllEpgEvent() = 0;
    virtual bool delEpgEvent(int32_t epgEvent) = 0;
    // Sets tm_sec to tm_wday; the other fields keep the caller's values.
    virtual void getClkTime(tm& sTime) = 0;
    // The event travels without its channel numbers both ways: the caller's stay.
    virtual bool getEpgTimerEventByIndex(EPG_EVENT_TIMER_INFO& stTimerInfo, uint32_t u32Index) = 0;
    // The count and getEpgTimerEventByIndex are separate transactions, so the list can change
    // between them; a loop over the indexes has to check each bool result.
    virtual uint32_t getEpgTimerEventCount() = 0;
    // As getEpgTimerEventByIndex: the caller's channel numbers stay.
    virtual bool getEpgTimerRecordingProgram(EPG_EVENT_TIMER_INFO& stTimerInfo) const = 0;
    virtual uint32_t getNextNDayClkTimeInSeconds(uint16_t u16Nday) = 0;
    virtual int32_t getSleeperState() = 0;
    virtual void getStClkTime(ST_TIME& time) = 0;
    virtual void getStOnTime(ST_TIME& time) = 0;
    virtual int32_t getTimeZone() = 0;
    virtual bool isEpgScheduleRecordRemiderExist(int32_t secFromNow) = 0;
    // The event travels without its channel numbers; the service sees them as 0.
    virtual int32_t isEpgTimerSettingValid(EPG_EVENT_TIMER_INFO stEPGEvent) = 0;
    virtual bool isTimeFormat12Hrs() = 0;
    virtual void setClkTime(ST_TIME time, bool bSave) = 0;
    virtual void setTimeFormat12Hrs() = 0;
    virtual void setTimeFormat24Hrs() = 0;
    virtual void setTimeZone(int32_t timezone, bool bSave) = 0;
    // Both values come back through references and void leaves no room for a failure sign, so
    // callers should set them beforehand.
    virtual void getOffModeStatus(ST_TIME& stTime, int32_t& enTimerPeriod) = 0;
    virtual void setOffModeStatus(const ST_TIME& stTime, int32_t enTimerPeriod, bool bSave) = 0;
    virtual void getUTCTimeOffset(int32_t& s32OffsetTime, int32_t& s32NextOffsetTime,
                                  uint32_t& u32NextTimeOfChange) = 0;
    virtual void getOnTime(ST_TIME& stTime, int32_t& enTimerPeriod, TimerOnTimeTvDes& stOnTimeTvDesc,
                           int32_t& enBootMode) = 0;
    // bSave and boot_setup are adjacent bools, which the compiler accepts swapped. getOnTime gives
    // back neither of them, nor a value named enEpgTimerActionMode, so a caller that reads,
    // changes and writes the settings has to supply these three itself.
    virtual void setOnTime(const ST_TIME& stTime, int32_t enTimerPeriod,
                           const TimerOnTimeTvDes& stOnTimeTvDesc, bool bSave, bool boot_setup,
                           int32_t enEpgTimerActionMode) = 0;
    virtual void setSleepModeTime(int32_t enSleepTimeState) = 0;
    virtual void setSleepTime(int32_t minutesTime) = 0;
    virtual uint8_t getSleepModeTime() = 0;
    virtual bool deletePastEpgTimer() = 0;
    virtual bool execEpgTimerAction() = 0;
    virtual void disablePowerOffMode(int32_t offTimerMode) = 0;
    virtual int32_t getRtcClock() = 0;
    virtual int32_t getClockOffset() = 0;
    virtual void setDebugMode(bool mode) = 0;
    virtual void setDaylightSavingState(bool flag) = 0;
    virtual bool getDaylightSavingState() = 0;
};

class BpTimerManager : public android::BpInterface<ITimerManager> {
public:
    // Takes the remote binder that asInterface() was given; explicit keeps a bare IBinder pointer
    // from turning into a proxy unasked.
    explicit BpTimerManager(const android::sp<android::IBinder>& impl);

    void disconnect() override;
    int32_t addEpgEvent(EPG_EVENT_TIMER_INFO stEPGEvent) override;
    void cancelEpgTimerEvent(int32_t timeActing, bool checkEndTime) override;
    // const is part of the signature: without it this would not match the interface's method, and
    // override would make the build fail.
    void convertSeconds2StTime(uint32_t u32Second, ST_TIME* stTime) const override;
    uint32_t convertStTime2Seconds(const ST_TIME* stTime) override;
    bool delAllEpgEvent() override;
    bool delEpgEvent(int32_t epgEvent) override;
    void getClkTime(tm& sTime) override;
    bool getEpgTimerEventByIndex(EPG_EVENT_TIMER_INFO& stTimerInfo, uint32_t u32Index) override;
    uint32_t getEpgTimerEventCount() override;
    bool getEpgTimerRecordingProgram(EPG_EVENT_TIMER_INFO& stTimerInfo) const override;
    uint32_t getNextNDayClkTimeInSeconds(uint16_t u16Nday) override;
    int32_t getSleeperState() override;
    void getStClkTime(ST_TIME& time) override;
    void getStOnTime(ST_TIME& time) override;
    int32_t getTimeZone() override;
    bool isEpgScheduleRecordRemiderExist(int32_t secFromNow) override;
    int32_t isEpgTimerSettingValid(EPG_EVENT_TIMER_INFO stEPGEvent) override;
    bool isTimeFormat12Hrs() override;
    void setClkTime(ST_TIME time, bool bSave) override;
    void setTimeFormat12Hrs() override;
    void setTimeFormat24Hrs() override;
    void setTimeZone(int32_t timezone, bool bSave) override;
    void getOffModeStatus(ST_TIME& stTime, int32_t& enTimerPeriod) override;
    void setOffModeStatus(const ST_TIME& stTime, int32_t enTimerPeriod, bool bSave) override;
    void getUTCTimeOffset(int32_t& s32OffsetTime, int32_t& s32NextOffsetTime,
                          uint32_t& u32NextTimeOfChange) override;
    void getOnTime(ST_TIME& stTime, int32_t& enTimerPeriod, TimerOnTimeTvDes& stOnTimeTvDesc,
                   int32_t& enBootMode) override;
    void setOnTime(const ST_TIME& stTime, int32_t enTimerPeriod, const TimerOnTimeTvDes& stOnTimeTvDesc,
                   bool bSave, bool boot_setup, int32_t enEpgTimerActionMode) override;
    void setSleepModeTime(int32_t enSleepTimeState) override;
    void setSleepTime(int32_t minutesTime) override;
    uint8_t getSleepModeTime() override;
    bool deletePastEpgTimer() override;
    bool execEpgTimerAction() override;
    void disablePowerOffMode(int32_t offTimerMode) override;
    int32_t getRtcClock() override;
    int32_t getClockOffset() override;
    void setDebugMode(bool mode) override;
    void setDaylightSavingState(bool flag) override;
    bool getDaylightSavingState() override;
};

class BnTimerManager : public android::BnInterface<ITimerManager> {
public:
    // Runs on the service's side. flags is 0 for an ordinary call, whose caller waits for the
    // reply; IBinder::FLAG_ONEWAY marks one whose caller does not wait.
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};
