#include "mail_sender/refusal_explanation.h"

#include <cctype>

#include "mail_sender/smtp_commands.h"

namespace quillpost {
namespace {

// RFC 3463, section 2: class "." subject "." detail, after the reply code and its separator.
struct EnhancedCode {
    int Class = 0;
    int Subject = 0;
    int Detail = 0;

    bool Is(int subject, int detail) const { return Subject == subject && Detail == detail; }
};

// Reads up to three digits; nullopt when there is none.
std::optional<int> Number(std::string_view& text) {
    int value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && digits < 3 &&
           std::isdigit(static_cast<unsigned char>(text[digits]))) {
        value = value * 10 + (text[digits] - '0');
        ++digits;
    }
    text.remove_prefix(digits);
    return digits == 0 ? std::nullopt : std::optional(value);
}

bool Skip(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

std::optional<EnhancedCode> FindEnhancedCode(std::string_view reply) {
    if (reply.size() < 4) {
        return std::nullopt;
    }
    std::string_view rest = reply.substr(4);
    const std::optional<int> first = Number(rest);
    if (!first || !Skip(rest, '.')) {
        return std::nullopt;
    }
    const std::optional<int> subject = Number(rest);
    if (!subject || !Skip(rest, '.')) {
        return std::nullopt;
    }
    const std::optional<int> detail = Number(rest);
    if (!detail ||
        !(rest.empty() || rest.front() == ' ' || rest.front() == '\r' || rest.front() == '\n')) {
        return std::nullopt;
    }
    return EnhancedCode{*first, *subject, *detail};
}

std::string TooLargeExplanation(std::optional<uint64_t> sizeLimit) {
    std::string text = "Письмо слишком большое для этого сервера";
    if (sizeLimit) {
        text += ": он принимает письма до " + std::to_string(*sizeLimit) + " байт";
    }
    return text + ". Уберите или уменьшите вложения.";
}

}  // namespace

std::string RefusalExplanation(std::string_view reply, std::optional<uint64_t> sizeLimit) {
    const double code = ReplyCode(reply);
    if (code >= 400 && code < 500) {
        return "Сервер временно не может принять письмо. Попробуйте отправить его позже.";
    }
    const EnhancedCode enhanced = FindEnhancedCode(reply).value_or(EnhancedCode{});
    if (code == 535 || enhanced.Is(7, 8)) {
        return "Сервер не принял логин или пароль. Проверьте их в настройках сервера.";
    }
    if (code == 530 || enhanced.Is(7, 11) || enhanced.Is(7, 10)) {
        return "Сервер принимает письма только после входа по логину и паролю по защищённому "
               "соединению: укажите логин и пароль и выберите шифрование в настройках сервера.";
    }
    if (enhanced.Is(3, 4) || enhanced.Is(2, 3) || (code == 552 && !enhanced.Is(2, 2))) {
        return TooLargeExplanation(sizeLimit);
    }
    if (enhanced.Is(1, 1)) {
        return "Такого почтового ящика нет: проверьте адрес получателя.";
    }
    if (code == 553 || code == 501 || enhanced.Is(1, 3) || enhanced.Is(1, 7)) {
        return "Сервер счёл адрес неправильным: проверьте адреса отправителя и получателей.";
    }
    return {};
}

std::string ExplainedRefusal(std::string_view reply, std::optional<uint64_t> sizeLimit,
                             std::optional<std::string_view> refusedRecipient) {
    std::string text;
    if (refusedRecipient) {
        text = "Сервер не принял получателя «" + std::string(*refusedRecipient) +
               "», поэтому письмо не отправлено никому.\r\n";
    }
    const std::string explanation = RefusalExplanation(reply, sizeLimit);
    if (!explanation.empty()) {
        text += explanation + "\r\n";
    }
    return text + std::string(reply);
}

}  // namespace quillpost
