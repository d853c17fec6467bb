// The application's client of the timer manager service: finds and connects to the
// service, forwards each operation of ITimerManager, and passes the service's events
// and its death to a listener.
#pragma once

#include <servicekit/ServiceClient.h>
#include <timermanager/ITimerManager.h>
#include <timermanager/ITimerManagerClient.h>
#include <timermanager/ITimerManagerService.h>
#include <timermanager/TimerManagerType.h>
#include <utils/Mutex.h>

// Implemented by the application to hear the timer manager's events.
class TimerManagerListener : virtual public android::RefBase {
public:
    // The fourteen events repeat ITimerManagerClient's methods with the same signatures, and
    // PostEvent_KvServiceDeadth below adds a fifteenth. All are pure virtual, so a listener has to
    // implement each one, if only with an empty body, and a new event in the callback interface
    // needs a matching method here to reach the application.
    virtual void notify(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_DestroyCountDown(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_OneSecondBeat(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_LastMinuteWarn(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_UpdateLastMinute(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_SignalLock(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_EpgTimeUp(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_EpgTimerCountDown(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_EpgTimerRecordStart(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PvrNotifyRecordStop(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_OadTimeScan(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_Power(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_SystemClkChg(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    // The service's main interface died; always (0, 0, 0).
    virtual void PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual ~TimerManagerListener() {}
};

class TimerManager;

// The timer manager's values for the shared client shape.
struct TimerManagerTraits {
    using Main = ITimerManager;
    using Entry = ITimerManagerService;
    using CallbackStub = BnTimerManagerClient;
    using Listener = TimerManagerListener;
    // Has to equal the name under which the entry service is registered; with another string the
    // lookup would not find it.
    static constexpr const char* kName = "zorva.TimerManager";
    static constexpr const char* kTag = "TimerManager";
    static constexpr const char* kWaiting = "TimerManagerService not published, waiting...\n";
    static constexpr const char* kFailure = "Can't get zorva.TimerManager service!\n";
};

// Made by connect(); while not connected (never, after disconnect() or after the
// service died) every operation answers at once without a transaction: 0, false or
// -1 as each says, isTimeFormat12Hrs() true, out-parameters untouched.
class TimerManager : public servicekit::ServiceClient<TimerManager, TimerManagerTraits> {
public:
    // Clears the looked-up entry interface when the service process dies.
    using DeathNotifier = servicekit::ServiceLookup<TimerManagerTraits>::DeathNotifier;

    // Class-wide state of the lookup (shared with the client shape).
    static android::Mutex& mLock;
    // A reference, so there is no second copy: assigning to it changes the entry interface for the
    // whole class. DeathNotifier clears it when the service process dies, so code that needs it
    // for several steps should hold its own sp.
    static android::sp<ITimerManagerService>& mTimerManagerService;
    // Binder keeps only a weak reference to a death recipient, so a strong one has to be held for
    // the notifier to be told at all.
    static android::sp<DeathNotifier>& mDeathNotifier;
    static android::sp<ITimerManagerService> getTimerManagerService();

    TimerManager();
    ~TimerManager() override;

    void notify(int32_t msgType, int32_t ext1, int32_t ext2) override;
    void PostEvent_Template(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_DestroyCountDown(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_OneSecondBeat(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_LastMinuteWarn(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_UpdateLastMinute(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_SignalLock(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_EpgTimeUp(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_EpgTimerCountDown(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_EpgTimerRecordStart(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_PvrNotifyRecordStop(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_OadTimeScan(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_Power(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_SystemClkChg(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    virtual void PostEvent_KvServiceDeadth(int32_t nEvt, int32_t ext1, int32_t ext2);
    // The main interface died: clears the connection and posts PostEvent_KvServiceDeadth.
    // Declared after the class's other virtual operations, so that it takes the last slot.
    void binderDied(const android::wp<android::IBinder>& who) override;

    int32_t addEpgEvent(EPG_EVENT_TIMER_INFO stEPGEvent);
    void cancelEpgTimerEvent(int32_t timeActing, bool checkEndTime);
    // stTime is input as well as output, so it must point to a record even though the old contents
    // are replaced. When not connected the record stays as it was, and void gives no sign of that.
    void convertSeconds2StTime(uint32_t u32Second, ST_TIME* stTime) const;
    uint32_t convertStTime2Seconds(const ST_TIME* stTime);
    bool delAllEpgEvent();
    bool delEpgEvent(int32_t epgEvent);
    void getClkTime(tm& sTime);
    // False also comes back when not connected, so it does not prove that the index lies beyond
    // the list.
    bool getEpgTimerEventByIndex(EPG_EVENT_TIMER_INFO& stTimerInfo, uint32_t u32Index);
    uint32_t getEpgTimerEventCount();
    bool getEpgTimerRecordingProgram(EPG_EVENT_TIMER_INFO& stTimerInfo) const;
    uint32_t getNextNDayClkTimeInSeconds(uint16_t u16Nday);
    int32_t getSleeperState();
    void getStClkTime(ST_TIME& time);
    void getStOnTime(ST_TIME& time);
    int32_t getTimeZone();
    bool isEpgScheduleRecordRemiderExist(int32_t secFromNow);
    int32_t isEpgTimerSettingValid(EPG_EVENT_TIMER_INFO stEPGEvent);
    // True alone does not show that the service was asked, since it is also the answer without a
    // connection; the other bool operations answer false there.
    bool isTimeFormat12Hrs();
    void setClkTime(ST_TIME time, bool bSave);
    void setTimeFormat12Hrs();
    void setTimeFormat24Hrs();
    void setTimeZone(int32_t timezone, bool bSave);
    void getOffModeStatus(ST_TIME& stTime, int32_t& enTimerPeriod);
    void setOffModeStatus(const ST_TIME& stTime, int32_t enTimerPeriod, bool bSave);
    void getUTCTimeOffset(int32_t& s32OffsetTime, int32_t& s32NextOffsetTime, uint32_t& u32NextTimeOfChange);
    // Set all four outputs to known values first: when not connected they are left alone, and
    // uninitialised data could be taken for the settings.
    void getOnTime(ST_TIME& stTime, int32_t& enTimerPeriod, TimerOnTimeTvDes& stOnTimeTvDesc,
                   int32_t& enBootMode);
    void setOnTime(const ST_TIME& stTime, int32_t enTimerPeriod, const TimerOnTimeTvDes& stOnTimeTvDesc,
                   bool bSave, bool boot_setup, int32_t enEpgTimerActionMode);
    void setSleepModeTime(int32_t enSleepTimeState);
    void setSleepTime(int32_t minutesTime);
    uint8_t getSleepModeTime();
    bool deletePastEpgTimer();
    bool execEpgTimerAction();
    void disablePowerOffMode(int32_t offTimerMode);
    int32_t getRtcClock();
    int32_t getClockOffset();
    void setDebugMode(bool mode);
    void setDaylightSavingState(bool flag);
    bool getDaylightSavingState();

private:
    // postServiceDeath() is private, and the base template reaches it through the class given as
    // its first argument; friendship allows that without opening the method to applications.
    friend class servicekit::ServiceClient<TimerManager, TimerManagerTraits>;
    // Goes through the virtual method, so an override in a derived class hears of the death too.
    void postServiceDeath() { PostEvent_KvServiceDeadth(0, 0, 0); }
};
