#include "app/tests/smtp_capture_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <stdexcept>

namespace quillpost {

SmtpCaptureServer::SmtpCaptureServer(Recipients recipients) {
    QStringList arguments = {QUILLPOST_CAPTURE_SERVER};
    if (recipients == Recipients::Reject) {
        arguments << "--reject-recipients";
    }
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start("/usr/bin/python3", arguments);
    if (!process_.waitForStarted() ||
        !QTest::qWaitFor([this] { return process_.canReadLine(); }, 10000)) {
        throw std::runtime_error("the capture SMTP server did not start");
    }
    port_ = process_.readLine().trimmed().toInt();
}

SmtpCaptureServer::~SmtpCaptureServer() {
    process_.kill();
    process_.waitForFinished();
}

std::optional<CapturedMessage> SmtpCaptureServer::NextMessage(int timeoutMs) {
    if (!QTest::qWaitFor([this] { return process_.canReadLine(); }, timeoutMs)) {
        return std::nullopt;
    }
    const QJsonObject record = QJsonDocument::fromJson(process_.readLine()).object();
    CapturedMessage message;
    message.MailFrom = record["mail_from"].toString();
    for (const QJsonValue& recipient : record["rcpt_tos"].toArray()) {
        message.Recipients << recipient.toString();
    }
    message.Login = record["login"].toString();
    message.Password = record["password"].toString();
    message.Data = QByteArray::fromBase64(record["data"].toString().toLatin1());
    return message;
}

}  // namespace quillpost
