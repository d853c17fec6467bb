// Records of the scan manager: the settings of one analogue channel, one analogue
// channel, and the networks of the current region. A default-made record has empty
// strings and leaves every number unset.
#pragma once

#include <utils/String8.h>

#include <stdint.h>

// Settings and flags of one analogue channel.
struct AtvMisc {
    bool bIsAutoColorSystem;
    int8_t eAudioMode;
    int8_t eAudioStandard;
    bool eMedium;
    int8_t eVideoStandard;
    int8_t eVolumeCompensation;
    bool isAutoFrequencyTuning;
    bool isDirectTuned;
    int8_t isDualAudioSelected;
    bool isHide;
    bool isLock;
    bool isRealtimeAudioDetectionEnabled;
    bool isSkip;
    int16_t u8AutoFrequencyTuningOffset;
    int16_t u8ChannelNumber;
    int8_t u8Favorite;
    int8_t unused;
};

// One analogue channel.
struct AtvProgramData {
    int8_t finetune;
    int16_t listPage[5];
    AtvMisc misc;
    android::String8 name;
    int32_t pll;
    int16_t sort;
};

// One network.
struct DtvNetworkRegion {
    android::String8 NetworkName;
    int16_t NetworkID;
};

// The networks of the current region: entries 0 .. networkRegionsCount-1 are valid.
// The count never exceeds kCapacity once the record has crossed the wire.
struct DtvNetworkRegionInfo {
    static constexpr int kCapacity = 254;

    int16_t networkRegionsCount;
    DtvNetworkRegion dtvNetworkRegion[kCapacity];
};
