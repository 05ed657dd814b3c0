#include <cerrno>
#include <unordered_map>

#include "socket_service/winsock/errno_table_p.h"
#include "socket_service/winsock/winsock_errors.h"

namespace quillpost::winsock::detail {

int32_t WsaErrorFromErrno(int error) {
    static const std::unordered_map<int, int32_t> table = {
        {EAGAIN, kWSAEWOULDBLOCK},
        // A non-blocking connect under way reads as "would block", as the platform reports it.
        {EINPROGRESS, kWSAEWOULDBLOCK},
        {EALREADY, kWSAEALREADY},
        {EBADF, kWSAENOTSOCK},
        {ENOTSOCK, kWSAENOTSOCK},
        {EDESTADDRREQ, kWSAEDESTADDRREQ},
        {EMSGSIZE, kWSAEMSGSIZE},
        {EPROTOTYPE, kWSAEPROTOTYPE},
        {ENOPROTOOPT, kWSAENOPROTOOPT},
        {EPROTONOSUPPORT, kWSAEPROTONOSUPPORT},
        {ESOCKTNOSUPPORT, kWSAESOCKTNOSUPPORT},
        {EOPNOTSUPP, kWSAEOPNOTSUPP},
        {EPFNOSUPPORT, kWSAEPFNOSUPPORT},
        {EAFNOSUPPORT, kWSAEAFNOSUPPORT},
        {EADDRINUSE, kWSAEADDRINUSE},
        {EADDRNOTAVAIL, kWSAEADDRNOTAVAIL},
        {ENETDOWN, kWSAENETDOWN},
        {ENETUNREACH, kWSAENETUNREACH},
        {ENETRESET, kWSAENETRESET},
        {ECONNABORTED, kWSAECONNABORTED},
        {ECONNRESET, kWSAECONNRESET},
        {EPIPE, kWSAECONNRESET},
        {ENOBUFS, kWSAENOBUFS},
        {ENOMEM, kWSAENOBUFS},
        {EISCONN, kWSAEISCONN},
        {ENOTCONN, kWSAENOTCONN},
        {ESHUTDOWN, kWSAESHUTDOWN},
        {ETOOMANYREFS, kWSAETOOMANYREFS},
        {ETIMEDOUT, kWSAETIMEDOUT},
        {ECONNREFUSED, kWSAECONNREFUSED},
        {ELOOP, kWSAELOOP},
        {ENAMETOOLONG, kWSAENAMETOOLONG},
        {EHOSTDOWN, kWSAEHOSTDOWN},
        {EHOSTUNREACH, kWSAEHOSTUNREACH},
        {ENOTEMPTY, kWSAENOTEMPTY},
        {EUSERS, kWSAEUSERS},
        {EDQUOT, kWSAEDQUOT},
        {ESTALE, kWSAESTALE},
        {EREMOTE, kWSAEREMOTE},
        {EACCES, kWSAEACCES},
        {EPERM, kWSAEACCES},
        {EFAULT, kWSAEFAULT},
        {EINVAL, kWSAEINVAL},
        {EMFILE, kWSAEMFILE},
        {ENFILE, kWSAEMFILE},
        {EINTR, kWSAEINTR},
    };
    const auto it = table.find(error);
    return it != table.end() ? it->second : kWSAEINVAL;
}

}  // namespace quillpost::winsock::detail
