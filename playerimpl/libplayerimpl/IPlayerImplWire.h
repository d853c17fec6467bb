// Wire forms of the records of IPlayerImpl, shared by its proxy and its stub.
#pragma once

#include <playerimpl/IPlayerImpl.h>

#include <servicekit/Marshal.h>

#include <algorithm>

namespace playerwire {

// Tracks of a DtvAudioInfo that are stored and sent: the reported count, bounded
// by the record's capacity (a count of 0 or less gives none).
inline int storedTracks(int16_t audLangNum) {
    return std::clamp<int>(audLangNum, 0, kDtvAudioTrackMax);
}

}  // namespace playerwire

// Field-by-field records, in wire order.
SERVICEKIT_RECORD(VideoArcInfo, r.enARCType, r.en3DARCType, r.s16Adj_ARC_Left, r.s16Adj_ARC_Right,
                  r.s16Adj_ARC_Up, r.s16Adj_ARC_Down, r.bSetCusWin);
SERVICEKIT_RECORD(VideoInfo, r.u16HResolution, r.u16VResolution, r.u32FrameRate, r.enScanType, r.u8ModeIndex);
SERVICEKIT_RECORD(AudioInfo, r.audPid, r.audType, r.broadcastMixAd, r.aacType, r.aacProfileAndLevel,
                  r.isoLangInfo.isoLangInfo[0], r.isoLangInfo.isoLangInfo[1], r.isoLangInfo.isoLangInfo[2],
                  r.isoLangInfo.audMode, r.isoLangInfo.audType, r.isoLangInfo.u8IsValid);
SERVICEKIT_RECORD(RfInfo, r.rfPhyNum, r.frequency, r.isVHF, r.rfName);
SERVICEKIT_RECORD(DvbMuxInfo, r.m_u16SatTableID, r.m_u16NetworkTableID, r.m_u16RefCnt, r.u16TransportStream_ID,
                  r.u16OriginalNetwork_ID, r.u16Network_ID, r.u16CellID, r.u8RfNumber, r.u32Frequency,
                  r.u32LossSignal_Frequency, r.u32LossSignal_StartTime, r.u32SymbRate, r.u8ModulationMode,
                  r.u16PlpID, r.bLPCoding, r.u8SatID, r.u8Bandwidth, r.bPolarity, r.bPilots, r.bReserved);
SERVICEKIT_RECORD(ProgramSignalInfo, r.rfNumber, r.modulationMode, r.amMode, r.quality, r.strength, r.symbolRate,
                  r.networkName);
SERVICEKIT_RECORD(ZapiPsipEasLocationCode, r.u8StateCode, r.u8CountySubdivision, r.u16CountyCode);
SERVICEKIT_RECORD(ZapiPsipEasExcetion, r.bInBandRef, r.u16ExcMajorNum, r.u16ExcMinorNum, r.u16ExcOOB_SrcID);
// Both arrays travel whole, whatever the counts say; the texts as raw bytes.
SERVICEKIT_RECORD(MwAtscEasInfo, r.u8VerNum, r.u16EAS_EventID, servicekit::bytes(r.au8EAS_OriginatorCode),
                  r.u8AlertTimeRemain, r.u32EventStartTime, r.u16EventDuration, r.u8AlertPriority,
                  r.u16DetailsMajorNum, r.u16DetailsMinorNum, r.u8LocationCodeCount, r.astLocationCode,
                  r.u8ExceptionCount, r.astException, servicekit::bytes(r.au8EAS_EventCode),
                  servicekit::bytes(r.au8NatActText), servicekit::bytes(r.au8AlertText));
SERVICEKIT_RECORD(Dtv_DVBS_Satellite_Info, r.sSatName, r.u16LoLOF, r.u16HiLOF, r.eLNBType, r.eLNBTypeReal,
                  r.eDiseqcLevel, r.eToneburstType, r.eSwt10Port, r.eSwt11Port, r.e22KOnOff, r.eLNBPwrOnOff,
                  r.e0V12VOnOff, r.u8Position, r.u16Angle, r.u16NumberOfTP, r.u8SatID, r.u8ChannelId, r.u16IFreq,
                  r.bMDU, r.u8PasswordPIN, r.u8SingleCableLNBIdx);
SERVICEKIT_RECORD(Dtv_DVBS_Transponder_Info, r.u32Frequency, r.u16SymbolRate, r.bPolarity, r.u8SatID, r.u8RF,
                  r.u16TpID);
SERVICEKIT_RECORD(Dtv_DVBS_Location_Info, r.locationName, r.longitude, r.latitude);

// Records that travel as their memory images.
SERVICEKIT_RECORD(Dtv_Demod_Version, servicekit::bytes(r));
SERVICEKIT_RECORD(DTV_CaptionSettingOption_Type, servicekit::bytes(r));
SERVICEKIT_RECORD(Dtv_Demod_DVBT_info, servicekit::bytes(r));
SERVICEKIT_RECORD(Dtv_Demod_DVBC_info, servicekit::bytes(r));
