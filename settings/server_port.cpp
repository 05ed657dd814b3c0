#include "settings/server_port.h"

#include "common/error_record.h"
#include "common/numeric_value.h"

namespace quillpost {

std::optional<int32_t> ServerPort(std::string_view text) {
    try {
        const int32_t port = RoundToInt32(NumericValue(text), "ServerPort");
        if (port >= 1 && port <= 65535) {
            return port;
        }
    } catch (const RaisedError&) {
        // Beyond a 32-bit whole number: no port either.
    }
    return std::nullopt;
}

std::string InvalidPortMessage(std::string_view text) {
    return "Недопустимый SMTP-порт: «" + std::string(text) + "». Укажите число от 1 до 65535.";
}

}  // namespace quillpost
