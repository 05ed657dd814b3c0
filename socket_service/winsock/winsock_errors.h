#pragma once

#include <cstdint>

// The Windows Sockets error numbers that the socket interfaces speak on every platform. Each name
// is the platform's with a "k" in front: the platform's headers define the bare names as macros.
namespace quillpost::winsock {

inline constexpr int32_t kWSAEINTR = 10004;
inline constexpr int32_t kWSAEBADF = 10009;
inline constexpr int32_t kWSAEACCES = 10013;
inline constexpr int32_t kWSAEFAULT = 10014;
inline constexpr int32_t kWSAEINVAL = 10022;
inline constexpr int32_t kWSAEMFILE = 10024;
inline constexpr int32_t kWSAEWOULDBLOCK = 10035;
inline constexpr int32_t kWSAEINPROGRESS = 10036;
inline constexpr int32_t kWSAEALREADY = 10037;
inline constexpr int32_t kWSAENOTSOCK = 10038;
inline constexpr int32_t kWSAEDESTADDRREQ = 10039;
inline constexpr int32_t kWSAEMSGSIZE = 10040;
inline constexpr int32_t kWSAEPROTOTYPE = 10041;
inline constexpr int32_t kWSAENOPROTOOPT = 10042;
inline constexpr int32_t kWSAEPROTONOSUPPORT = 10043;
inline constexpr int32_t kWSAESOCKTNOSUPPORT = 10044;
inline constexpr int32_t kWSAEOPNOTSUPP = 10045;
inline constexpr int32_t kWSAEPFNOSUPPORT = 10046;
inline constexpr int32_t kWSAEAFNOSUPPORT = 10047;
inline constexpr int32_t kWSAEADDRINUSE = 10048;
inline constexpr int32_t kWSAEADDRNOTAVAIL = 10049;
inline constexpr int32_t kWSAENETDOWN = 10050;
inline constexpr int32_t kWSAENETUNREACH = 10051;
inline constexpr int32_t kWSAENETRESET = 10052;
inline constexpr int32_t kWSAECONNABORTED = 10053;
inline constexpr int32_t kWSAECONNRESET = 10054;
inline constexpr int32_t kWSAENOBUFS = 10055;
inline constexpr int32_t kWSAEISCONN = 10056;
inline constexpr int32_t kWSAENOTCONN = 10057;
inline constexpr int32_t kWSAESHUTDOWN = 10058;
inline constexpr int32_t kWSAETOOMANYREFS = 10059;
inline constexpr int32_t kWSAETIMEDOUT = 10060;
inline constexpr int32_t kWSAECONNREFUSED = 10061;
inline constexpr int32_t kWSAELOOP = 10062;
inline constexpr int32_t kWSAENAMETOOLONG = 10063;
inline constexpr int32_t kWSAEHOSTDOWN = 10064;
inline constexpr int32_t kWSAEHOSTUNREACH = 10065;
inline constexpr int32_t kWSAENOTEMPTY = 10066;
inline constexpr int32_t kWSAEUSERS = 10068;
inline constexpr int32_t kWSAEDQUOT = 10069;
inline constexpr int32_t kWSAESTALE = 10070;
inline constexpr int32_t kWSAEREMOTE = 10071;
inline constexpr int32_t kWSASYSNOTREADY = 10091;
inline constexpr int32_t kWSAVERNOTSUPPORTED = 10092;
inline constexpr int32_t kWSANOTINITIALISED = 10093;
inline constexpr int32_t kWSAHOST_NOT_FOUND = 11001;
inline constexpr int32_t kWSATRY_AGAIN = 11002;
inline constexpr int32_t kWSANO_RECOVERY = 11003;
inline constexpr int32_t kWSANO_DATA = 11004;

}  // namespace quillpost::winsock
