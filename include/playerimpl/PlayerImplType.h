// Records that travel in transactions of the player's main interface (IPlayerImpl).
//
// Records sent field by field keep their declared field types; records sent as raw
// memory images (the demodulator records and the caption settings) are laid out with
// fixed-width fields so that their images are the same on every target, and their
// offsets are pinned below.
#ifndef PLAYERIMPL_PLAYERIMPLTYPE_H
#define PLAYERIMPL_PLAYERIMPLTYPE_H

#include <stddef.h>
#include <stdint.h>

#include <utils/String8.h>

// ---- picture, video and audio ----

// Aspect-ratio state.
struct VideoArcInfo {
    int32_t enARCType;
    int32_t en3DARCType;
    int16_t s16Adj_ARC_Left;
    int16_t s16Adj_ARC_Right;
    int16_t s16Adj_ARC_Up;
    int16_t s16Adj_ARC_Down;
    bool bSetCusWin;
};

// Timing of the current video source. On the wire the scan type comes before the
// mode index.
struct VideoInfo {
    int16_t u16HResolution;
    int16_t u16VResolution;
    int32_t u32FrameRate;
    int8_t u8ModeIndex;
    int32_t enScanType;
};

// Language of one audio track.
struct LangIso639 {
    int16_t audMode;
    int16_t audType;
    signed char isoLangInfo[3];  // the ISO 639 letters, not terminated
    bool u8IsValid;
};

// One audio track.
struct AudioInfo {
    int16_t aacProfileAndLevel;
    int16_t aacType;
    int32_t audPid;
    int16_t audType;
    bool broadcastMixAd;
    LangIso639 isoLangInfo;
};

// Number of tracks a DtvAudioInfo holds.
constexpr int kDtvAudioTrackMax = 16;

// The audio tracks of the current programme. audLangNum is the number the service
// reports; at most kDtvAudioTrackMax of them are stored and sent.
struct DtvAudioInfo {
    int16_t audLangNum;
    AudioInfo audInfo[kDtvAudioTrackMax];
    int16_t currentAudioIndex;
    int16_t currentChannelMode;
};

// ---- RF, multiplex and signal ----

struct RfInfo {
    int16_t rfPhyNum;
    int32_t frequency;
    bool isVHF;
    android::String8 rfName;
};

// A DVB multiplex.
struct DvbMuxInfo {
    uint16_t m_u16SatTableID;
    uint16_t m_u16NetworkTableID;
    uint16_t m_u16RefCnt;
    uint16_t u16TransportStream_ID;
    uint16_t u16OriginalNetwork_ID;
    uint16_t u16Network_ID;
    uint16_t u16CellID;
    uint8_t u8RfNumber;
    uint32_t u32Frequency;
    uint32_t u32LossSignal_Frequency;
    uint32_t u32LossSignal_StartTime;
    uint32_t u32SymbRate;
    uint8_t u8ModulationMode;
    uint16_t u16PlpID;
    bool bLPCoding;
    uint8_t u8SatID;
    uint8_t u8Bandwidth;
    uint8_t bPolarity;
    uint8_t bPilots;
    uint8_t bReserved;
};

// Signal of the current programme.
struct ProgramSignalInfo {
    int16_t rfNumber;
    int32_t modulationMode;
    int16_t amMode;
    int32_t quality;
    int32_t strength;
    int32_t symbolRate;
    android::String8 networkName;
};

// ---- demodulator records and caption settings (raw memory images) ----

// The demodulator a version query is about.
enum Dtv_Demod_Type : int32_t {
    E_DEMOD_DVB_T = 0,
    E_DEMOD_DVB_C = 1,
    E_DEMOD_DVB_S = 2,
    E_DEMOD_DTMB = 3,
    E_DEMOD_DVB_T2 = 4,
    E_DEMOD_MAX = 5,
    E_DEMOD_NULL = 5,
};

struct Dtv_Demod_Version {
    uint8_t name[4];
    uint8_t version[2];
    uint8_t build[2];
    uint8_t changelist[8];
};

// Closed-caption preview settings; 10 bytes, padded to 12 on the wire.
struct DTV_CaptionSettingOption_Type {
    uint8_t u8CSOptionFGColor;
    uint8_t u8CSOptionBGColor;
    uint8_t u8CSOptionFGOpacity;
    uint8_t u8CSOptionBGOpacity;
    uint8_t u8CSFontSize;
    uint8_t u8CSFontStyle;
    uint8_t u8CSOptionEdgeStyle;
    uint8_t u8CSOptionEdgeColor;
    uint8_t u8CSOptionItalicsAttr;
    uint8_t u8CSOptionUnderlineAttr;
};

// DVB-T demodulator state; the padding is that of natural alignment.
struct Dtv_Demod_DVBT_info {
    uint16_t u16Version;
    uint8_t u16DemodState;  // one byte despite the prefix
    float SfoValue;
    float TotalCfo;
    uint16_t u16ChannelLength;
    uint8_t u8Fft;
    uint8_t u8Constel;
    uint8_t u8Gi;
    uint8_t u8HpCr;
    uint8_t u8LpCr;
    uint8_t u8Hiearchy;
    uint8_t u8Fd;
    uint8_t u8ChLen;
    uint8_t u8SnrSel;
    uint8_t u8PertoneNum;
    uint8_t u8DigAci;
    uint8_t u8FlagCi;
    uint8_t u8TdCoef;
};

// DVB-C demodulator state; the padding is that of natural alignment.
struct Dtv_Demod_DVBC_info {
    uint16_t u16Version;
    uint16_t u16SymbolRate;
    uint8_t eQamMode;
    uint32_t u32IFFreq;
    bool bSpecInv;
    bool bSerialTS;
    uint8_t u8SarValue;
    uint32_t u32ChkScanTimeStart;
    uint8_t eLockStatus;
    uint16_t u16Strength;
    uint16_t u16Quality;
    uint32_t u32Intp;
    uint32_t u32FcFs;
    uint8_t u8Qam;
    uint16_t u16SymbolRateHal;
};

// Size of the logo image buffer a caller of getLogoData supplies; on the wire the
// image is padded to 2596 bytes.
constexpr size_t kDtvLogoDataSize = 2593;
static_assert((kDtvLogoDataSize + 3) / 4 * 4 == 2596, "wire image");

static_assert(sizeof(Dtv_Demod_Version) == 16 && offsetof(Dtv_Demod_Version, version) == 4 &&
                  offsetof(Dtv_Demod_Version, build) == 6 && offsetof(Dtv_Demod_Version, changelist) == 8,
              "wire image");
static_assert(sizeof(DTV_CaptionSettingOption_Type) == 10 &&
                  offsetof(DTV_CaptionSettingOption_Type, u8CSOptionUnderlineAttr) == 9,
              "wire image");
static_assert(sizeof(float) == 4, "wire image");
static_assert(sizeof(Dtv_Demod_DVBT_info) == 28 && offsetof(Dtv_Demod_DVBT_info, u16DemodState) == 2 &&
                  offsetof(Dtv_Demod_DVBT_info, SfoValue) == 4 && offsetof(Dtv_Demod_DVBT_info, TotalCfo) == 8 &&
                  offsetof(Dtv_Demod_DVBT_info, u16ChannelLength) == 12 &&
                  offsetof(Dtv_Demod_DVBT_info, u8Fft) == 14 && offsetof(Dtv_Demod_DVBT_info, u8TdCoef) == 26,
              "wire image");
static_assert(sizeof(Dtv_Demod_DVBC_info) == 40 && offsetof(Dtv_Demod_DVBC_info, eQamMode) == 4 &&
                  offsetof(Dtv_Demod_DVBC_info, u32IFFreq) == 8 && offsetof(Dtv_Demod_DVBC_info, bSpecInv) == 12 &&
                  offsetof(Dtv_Demod_DVBC_info, u8SarValue) == 14 &&
                  offsetof(Dtv_Demod_DVBC_info, u32ChkScanTimeStart) == 16 &&
                  offsetof(Dtv_Demod_DVBC_info, eLockStatus) == 20 &&
                  offsetof(Dtv_Demod_DVBC_info, u16Strength) == 22 &&
                  offsetof(Dtv_Demod_DVBC_info, u16Quality) == 24 && offsetof(Dtv_Demod_DVBC_info, u32Intp) == 28 &&
                  offsetof(Dtv_Demod_DVBC_info, u32FcFs) == 32 && offsetof(Dtv_Demod_DVBC_info, u8Qam) == 36 &&
                  offsetof(Dtv_Demod_DVBC_info, u16SymbolRateHal) == 38,
              "wire image");

// ---- emergency alerts ----

struct ZapiPsipEasLocationCode {
    int8_t u8StateCode;
    int8_t u8CountySubdivision;
    int16_t u16CountyCode;
};

struct ZapiPsipEasExcetion {
    bool bInBandRef;
    uint16_t u16ExcMajorNum;
    uint16_t u16ExcMinorNum;
    int16_t u16ExcOOB_SrcID;
};

// Entries of each of the two arrays of an alert; all of them travel whatever the
// counts say.
constexpr int kEasEntryMax = 31;

// An emergency alert.
struct MwAtscEasInfo {
    int8_t u8VerNum;
    int16_t u16EAS_EventID;
    signed char au8EAS_OriginatorCode[3];
    int8_t u8AlertTimeRemain;
    int32_t u32EventStartTime;
    int16_t u16EventDuration;
    int8_t u8AlertPriority;
    uint16_t u16DetailsMajorNum;
    uint16_t u16DetailsMinorNum;
    int8_t u8LocationCodeCount;
    ZapiPsipEasLocationCode astLocationCode[kEasEntryMax];
    int8_t u8ExceptionCount;
    ZapiPsipEasExcetion astException[kEasEntryMax];
    signed char au8EAS_EventCode[5];
    signed char au8NatActText[128];  // nature-of-activation text
    signed char au8AlertText[512];
};

static_assert(sizeof(ZapiPsipEasLocationCode) == 4 && sizeof(ZapiPsipEasExcetion) == 8, "same layout on every target");
static_assert(sizeof(MwAtscEasInfo::astLocationCode) == 31 * 4 && sizeof(MwAtscEasInfo::astException) == 31 * 8 &&
                  sizeof(MwAtscEasInfo::au8EAS_OriginatorCode) == 3 && sizeof(MwAtscEasInfo::au8EAS_EventCode) == 5 &&
                  sizeof(MwAtscEasInfo::au8NatActText) == 128 && sizeof(MwAtscEasInfo::au8AlertText) == 512,
              "wire lengths");
static_assert(sizeof(MwAtscEasInfo) == 1044 && offsetof(MwAtscEasInfo, astLocationCode) == 22 &&
                  offsetof(MwAtscEasInfo, astException) == 148 && offsetof(MwAtscEasInfo, au8AlertText) == 529,
              "same layout on every target");

// ---- satellites (DVB-S) ----

// A satellite entry.
struct Dtv_DVBS_Satellite_Info {
    android::String8 sSatName;
    uint16_t u16LoLOF;
    uint16_t u16HiLOF;
    uint8_t eLNBType;
    uint8_t eLNBTypeReal;
    uint8_t eDiseqcLevel;
    uint8_t eToneburstType;
    uint8_t eSwt10Port;
    uint8_t eSwt11Port;
    uint8_t e22KOnOff;
    uint8_t eLNBPwrOnOff;
    uint8_t e0V12VOnOff;
    uint8_t u8Position;
    uint16_t u16Angle;
    uint16_t u16NumberOfTP;
    uint8_t u8SatID;
    uint8_t u8ChannelId;
    uint16_t u16IFreq;
    bool bMDU;
    uint8_t u8PasswordPIN;
    uint8_t u8SingleCableLNBIdx;
};

// A transponder entry.
struct Dtv_DVBS_Transponder_Info {
    uint32_t u32Frequency;
    uint16_t u16SymbolRate;
    uint8_t bPolarity;
    uint8_t u8SatID;
    uint8_t u8RF;
    uint16_t u16TpID;
};

// A user location for a positioner.
struct Dtv_DVBS_Location_Info {
    android::String8 locationName;
    int16_t longitude;
    int16_t latitude;
};

static_assert(sizeof(Dtv_DVBS_Transponder_Info) == 12 && offsetof(Dtv_DVBS_Transponder_Info, u16TpID) == 10,
              "same layout on every target");
static_assert(offsetof(Dtv_DVBS_Satellite_Info, u8SingleCableLNBIdx) - offsetof(Dtv_DVBS_Satellite_Info, u16LoLOF) == 24,
              "same layout on every target after the name");
static_assert(offsetof(Dtv_DVBS_Location_Info, longitude) == sizeof(android::String8), "same layout on every target");

#endif  // PLAYERIMPL_PLAYERIMPLTYPE_H
