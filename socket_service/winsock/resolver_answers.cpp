#include "socket_service/winsock/resolver_answers_p.h"

#include <ares.h>

#include <string>

namespace quillpost::winsock::detail {

bool Abandoned(int aresStatus) {
    return aresStatus == ARES_ECANCELLED || aresStatus == ARES_EDESTRUCTION;
}

int32_t WsaErrorFromAresStatus(int aresStatus) {
    switch (aresStatus) {
        case ARES_SUCCESS:
        case ARES_ECANCELLED:
        case ARES_EDESTRUCTION:
            return 0;
        case ARES_ENOTFOUND:
            return kWSAHOST_NOT_FOUND;
        case ARES_ETIMEOUT:
        case ARES_ECONNREFUSED:
        case ARES_ESERVFAIL:
            return kWSATRY_AGAIN;
        case ARES_EFORMERR:
        case ARES_ENOTIMP:
        case ARES_EREFUSED:
        case ARES_EBADRESP:
            return kWSANO_RECOVERY;
        case ARES_ENODATA:
        case ARES_EBADNAME:
            return kWSANO_DATA;
        case ARES_ENOMEM:
            return kWSAENOBUFS;
        default:
            return kWSANO_RECOVERY;
    }
}

platform::LParam AsyncReply(int32_t error) {
    return static_cast<platform::LParam>(static_cast<uint32_t>(error) << 16);
}

int32_t ReadServiceAnswer(const unsigned char* answer, int length,
                          std::vector<ServiceRecord>& records) {
    ares_srv_reply* reply = nullptr;
    const int parsed = ares_parse_srv_reply(answer, length, &reply);
    if (parsed != ARES_SUCCESS) {
        return WsaErrorFromAresStatus(parsed);
    }
    for (const ares_srv_reply* record = reply; record != nullptr; record = record->next) {
        std::string target = record->host != nullptr ? record->host : "";
        if (target == ".") {
            target.clear();
        }
        records.push_back({record->priority, record->weight, record->port, std::move(target)});
    }
    ares_free_data(reply);
    return records.empty() ? kWSANO_DATA : 0;
}

}  // namespace quillpost::winsock::detail
