#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <optional>

namespace quillpost {

// One message as the capture server received it. Login and Password are null without AUTH.
struct CapturedMessage {
    QString MailFrom;
    QStringList Recipients;
    QString Login;
    QString Password;
    QByteArray Data;
};

// A real SMTP server (capture_smtp_server.py over aiosmtpd) on 127.0.0.1 at a free port, for the
// life of the object. It offers AUTH LOGIN without TLS and, when asked, refuses every recipient.
class SmtpCaptureServer {
  public:
    enum class Recipients { Accept, Reject };

    explicit SmtpCaptureServer(Recipients recipients = Recipients::Accept);
    ~SmtpCaptureServer();

    int Port() const { return port_; }

    // Waits, running the application's events, for the next message; nullopt on time-out.
    std::optional<CapturedMessage> NextMessage(int timeoutMs = 5000);

  private:
    QProcess process_;
    int port_ = 0;
};

}  // namespace quillpost
