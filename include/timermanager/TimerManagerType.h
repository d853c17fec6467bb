// Records of the timer manager: a calendar time, one EPG timer event and what the
// set shows when it switches itself on. The C library's struct tm travels too.
#pragma once

#include <stdint.h>
#include <time.h>

// A calendar time.
struct ST_TIME {
    uint16_t u16Year;
    uint8_t u8Month;
    uint8_t u8Day;
    uint8_t u8Hour;
    uint8_t u8Minute;
    uint8_t u8Second;
};

// One EPG timer event (a reminder or a recording scheduled from the programme guide).
// Only addEpgEvent carries the channel numbers u16MajorNumber and u16MinorNumber; the
// other operations on an event leave them as the caller had them.
struct EPG_EVENT_TIMER_INFO {
    uint16_t u16CheckSum;
    uint8_t enTimerType;
    uint8_t enRepeatMode;
    uint32_t u32StartTime;
    uint32_t u32DurationTime;
    uint8_t u8ServiceType;
    uint16_t u16ServiceNumber;
    uint16_t u16EventID;
    uint16_t u16MajorNumber;
    uint16_t u16MinorNumber;
    bool bIsEndTimeBeforeStart;
};

// What the set shows when it switches itself on.
struct TimerOnTimeTvDes {
    int32_t enTVSrc;   // input source
    uint16_t u16ChNo;  // channel number
    uint8_t u8Vol;     // volume
};
