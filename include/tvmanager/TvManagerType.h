// Records that travel in transactions of the TV manager's main interface.
#ifndef TVMANAGER_TVMANAGERTYPE_H
#define TVMANAGER_TVMANAGERTYPE_H

#include <stdint.h>

#include <utils/String8.h>

// The kind of television set, filled by ITvManager::getTvInfo.
struct TvTypeInfo {
    int32_t eTV_type;
    int32_t eATV_type;
    int32_t eDTV_type;
    int32_t eAUDIO_type;
    int32_t eSTB_type;
    int32_t eIPEnable_type;
    int16_t u8RoutePath[4];  // 16-bit elements despite the prefix
};

// What a USB upgrade replaces and where its file lies. A default-constructed record
// has an empty path and flags without a defined value; copies take all six fields.
struct TvUsbUpgradeCfg {
    bool IsUpgradeKernel;
    bool IsUpgradeRootfs;
    bool IsUpgradeQvlib;
    bool IsUpgradeApplication;
    bool IsUpgradeConfig;
    android::String8 acPath;
};

// The DivX DRM registration state, filled by ITvManager::getDivxDrmRegistrationInformation.
struct TvDivxDrmRegistrationInfo {
    int8_t registrationCode[11];
    int8_t deActivationCode[9];
    int16_t drmData[48];
    int16_t isKeyGenerated;
    int16_t isActivated;
    int16_t isDeactivated;
    int16_t clearLastMemory;
};

#endif  // TVMANAGER_TVMANAGERTYPE_H
