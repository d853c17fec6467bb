// Records of the channel manager: which program to describe, one program, the
// current channel, and the reference-service list of an NVOD query.
#pragma once

#include <utils/String8.h>

#include <stdint.h>

// Which program to describe (getProgramInfo).
struct ProgramInfoQueryCriteria {
    int32_t number;
    int32_t queryIndex;
    int16_t serviceType;
};

// One stored program. A default-made record has an empty name and leaves the other
// fields unset; ProgramInfo{} zeroes them.
struct ProgramInfo {
    int32_t antennaType;
    int16_t favorite;
    int32_t frequency;
    bool isDelete;
    bool isHide;
    bool isLock;
    bool isScramble;
    bool isSkip;
    bool isVisible;
    int32_t number;
    uint16_t majorNum;
    uint16_t minorNum;
    int32_t progId;
    int32_t queryIndex;
    int32_t serviceId;
    int16_t serviceType;
    int32_t screenMuteStatus;
    android::String8 serviceName;
    int32_t transportStreamId;
};

// The current channel.
struct ChannelInfo {
    int32_t major_num;
    int32_t minor_num;
    int16_t m_u8RFCh;
    int32_t m_u32ProgID;
    int32_t m_u32ID;
};

// One NVOD reference service.
struct GetServiceInfo {
    int16_t favorite;
    bool isDelete;
    bool isHide;
    bool isLock;
    bool isScramble;
    bool isSkip;
    bool isVisible;
    uint16_t majorNum;
    uint16_t minorNum;
    int32_t number;
    int16_t nvodTimeShiftServiceNum;
    int32_t progId;
    int32_t queryIndex;
    int32_t screenMuteStatus;
    android::String8 serviceName;
    int16_t serviceType;
};

struct GetServiceInfos {
    GetServiceInfo info[8];
};
