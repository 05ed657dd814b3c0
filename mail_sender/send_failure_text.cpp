#include "mail_sender/send_failure_text.h"

#include "socket_service/winsock/winsock_errors.h"

namespace quillpost {
namespace {

using namespace winsock;

std::string AtStep(std::string_view step) {
    return " на шаге «" + std::string(step) + "»";
}

std::string ErrorNumber(int32_t error) {
    return " (ошибка " + std::to_string(error) + ")";
}

std::string Server(std::string_view server) {
    return "«" + std::string(server) + "»";
}

}  // namespace

std::string ConnectFailureText(std::string_view server, int32_t port, int32_t error) {
    switch (error) {
        case WSAECONNREFUSED:
            return "Сервер отказал в соединении: " + Server(server) + ", порт " +
                   std::to_string(port) + ".";
        case WSAEADDRNOTAVAIL:
            return "Нельзя подключиться к серверу " + Server(server) + " на порт " +
                   std::to_string(port) + ": адрес или порт недопустим" + ErrorNumber(error) + ".";
        case WSAHOST_NOT_FOUND:
        case WSANO_DATA:
            return "Сервер " + Server(server) + " не найден.";
        case WSATRY_AGAIN:
        case WSANO_RECOVERY:
            return "Сервер " + Server(server) + " не найден: служба имён не ответила" +
                   ErrorNumber(error) + ".";
        case WSAENETUNREACH:
        case WSAEHOSTUNREACH:
        case WSAEHOSTDOWN:
            return "Сервер " + Server(server) + " недоступен" + ErrorNumber(error) + ".";
        case WSAETIMEDOUT:
            return "Сервер " + Server(server) + " не ответил на подключение" + ErrorNumber(error) +
                   ".";
        case WSAECONNRESET:
        case WSAECONNABORTED:
            // Accepted and reset before the connection was reported.
            return ConnectionLostText(kConnectingStep, error);
        default:
            return "Не удалось подключиться к серверу " + Server(server) + ErrorNumber(error) + ".";
    }
}

std::string AllAddressesFailedText(std::string_view server, int32_t port, int32_t addresses,
                                   int32_t error) {
    return "Не удалось подключиться к серверу " + Server(server) + ", порт " +
           std::to_string(port) + ": ни один из его " + std::to_string(addresses) +
           " адресов не принял соединение" + ErrorNumber(error) + ".";
}

std::string ConnectionLostText(std::string_view step, int32_t error) {
    switch (error) {
        case 0:
            return "Сервер закрыл соединение" + AtStep(step) + ".";
        case WSAECONNRESET:
        case WSAECONNABORTED:
        case WSAENETRESET:
        case WSAESHUTDOWN:
            return "Сервер закрыл соединение" + AtStep(step) + ": соединение сброшено" +
                   ErrorNumber(error) + ".";
        default:
            return "Соединение с сервером прервано" + AtStep(step) + ErrorNumber(error) + ".";
    }
}

std::string TimeoutText(std::string_view step, int32_t seconds) {
    return "Сервер не ответил за " + std::to_string(seconds) + " с" + AtStep(step) + ".";
}

std::string ReplyTooLongText(std::string_view step) {
    return "Ответ сервера слишком длинный" + AtStep(step) + ".";
}

std::string EarlyReplyText(std::string_view step, std::string_view reply) {
    return "Сервер ответил, не дождавшись конца письма," + AtStep(step) +
           "; письмо не отправлено. Ответ сервера: " + std::string(reply);
}

std::string NoSmtpUtf8Text(std::string_view address) {
    return "Не удалось отправить письмо: этот сервер не принимает адрес «" + std::string(address) +
           "» (он не поддерживает SMTPUTF8).";
}

std::string TooLargeText(uint64_t size, uint64_t limit) {
    return "Письмо (" + std::to_string(size) + " байт) больше, чем принимает сервер (" +
           std::to_string(limit) + " байт).";
}

std::string EndingReplyText(std::string_view step, std::string_view reply) {
    return "Сервер прервал диалог" + AtStep(step) + ". Ответ сервера: " + std::string(reply);
}

}  // namespace quillpost
