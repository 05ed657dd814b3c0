#include "app/server_port.h"

#include "common/error_record.h"
#include "common/numeric_value.h"

namespace quillpost {

std::optional<int> ServerPort(const QString& text) {
    try {
        const int32_t port = RoundToInt32(NumericValue(text.toStdString()), "ServerPort");
        if (port >= 1 && port <= 65535) {
            return port;
        }
    } catch (const RaisedError&) {
        // Beyond a 32-bit whole number: no port either.
    }
    return std::nullopt;
}

QString InvalidPortMessage(const QString& text) {
    return QString("Недопустимый SMTP-порт: «%1». Укажите число от 1 до 65535.").arg(text);
}

}  // namespace quillpost
