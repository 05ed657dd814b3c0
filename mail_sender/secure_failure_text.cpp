#include "mail_sender/secure_failure_text.h"

namespace quillpost {

std::string StartTlsRefusedText(std::string_view reply) {
    return "Сервер не начал шифрование в ответ на STARTTLS. Ответ сервера: " + std::string(reply);
}

std::string SecureConnectionFailedText(std::string_view step, std::string_view description) {
    return "Защищённое соединение не установлено на шаге «" + std::string(step) +
           "»: " + std::string(description);
}

}  // namespace quillpost
