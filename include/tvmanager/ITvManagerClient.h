// ITvManagerClient ("zorva.ITvManagerClient"): the events the TV manager service
// sends back to a connected client.
#ifndef TVMANAGER_ITVMANAGERCLIENT_H
#define TVMANAGER_ITVMANAGERCLIENT_H

#include <stdint.h>

#include <binder/IInterface.h>
#include <binder/Parcel.h>

// Carries events in the opposite direction to ITvManager: the service is the caller and the client
// process holds the implementation. A client passes its callback object to
// ITvManagerService::connect; the service calls it through BpTvManagerClient, and
// BnTvManagerClient::onTransact in the client decodes the event and calls the matching method.
// TvManager objects are such callbacks and pass each event on to their own listener. The events
// share one signature of three integers, so the transaction code alone decides which method runs.
class ITvManagerClient : public android::IInterface {
public:
    DECLARE_META_INTERFACE(TvManagerClient);

    // Event codes. No operation sends EVENT_NOTIFY_SCAN; the stub treats it as unknown.
    enum {
        NOTIFY_CALLBACK = android::IBinder::FIRST_CALL_TRANSACTION,
        // Holds the value 2, so removing this entry would shift the events after it by one and
        // break agreement with a peer built from the old list.
        EVENT_NOTIFY_SCAN,
        EVENT_DTV_READY_POPUP_DIALOG,
        EVENT_SCART_MUTE_OSD_MODE,
        EVENT_SIGNAL_UNLOCK,
        EVENT_SIGNAL_LOCK,
        // Code 7 belongs to PostEvent_UnityEvent; the two names differ, so a search for one
        // doesn't find the other.
        EVENT_UTILITY,
        EVENT_SCREEN_SAVER_MODE,
        EVENT_POPUP_DIALOG,
        EVENT_4K2K_HDMI_DISABLE_PIP,
        EVENT_4K2K_HDMI_DISABLE_POP,
        EVENT_4K2K_HDMI_DISABLE_DUALVIEW,
        EVENT_4K2K_HDMI_DISABLE_TRAVELINGMODE,
    };

    virtual void notify(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_DtvReadyPopupDialog(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_ScartMuteOsdMode(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_SignalUnlock(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_SignalLock(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_UnityEvent(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_ScreenSaverMode(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_PopupDialog(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisablePip(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisablePop(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisableDualView(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
    virtual void PostEvent_4k2kHDMIDisableTravelingMode(int32_t nEvt, int32_t ext1, int32_t ext2) = 0;
};

// Used inside the service process, where it stands for a callback object living in a client.
class BpTvManagerClient : public android::BpInterface<ITvManagerClient> {
public:
    explicit BpTvManagerClient(const android::sp<android::IBinder>& impl);

    void notify(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_DtvReadyPopupDialog(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_ScartMuteOsdMode(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_SignalUnlock(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_SignalLock(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_UnityEvent(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_ScreenSaverMode(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_PopupDialog(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisablePip(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisablePop(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisableDualView(int32_t nEvt, int32_t ext1, int32_t ext2) override;
    void PostEvent_4k2kHDMIDisableTravelingMode(int32_t nEvt, int32_t ext1, int32_t ext2) override;
};

// The client side's callback stub; codes without an event (2 included) are logged
// as unknown before the default handling.
class BnTvManagerClient : public android::BnInterface<ITvManagerClient> {
public:
    // Runs on a binder thread of the client process, so the process needs a running binder thread
    // pool to receive events, and handlers must expect to be called off the main thread.
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags = 0) override;
};

#endif  // TVMANAGER_ITVMANAGERCLIENT_H
