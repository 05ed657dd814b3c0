#include "mail_sender/send_failure_kind.h"

#include <gtest/gtest.h>

#include "socket_service/winsock/winsock_errors.h"

namespace quillpost {
namespace {

using Kind = SendFailure::Kind;

struct ReplyCase {
    double code;
    Step step;
    Kind cause;
};

TEST(SendFailureKindTest, RepliesByCodeAndStep) {
    const ReplyCase cases[] = {
        {550, Step::SettingRecipient, Kind::Refusal},
        {451, Step::SettingSender, Kind::Refusal},
        {554, Step::None, Kind::Refusal},
        // RFC 4954's codes wherever they come, and any permanent refusal of AUTH.
        {535, Step::SendingPassword, Kind::AuthenticationRefused},
        {535, Step::AuthenticatingPlain, Kind::AuthenticationRefused},
        {530, Step::SettingSender, Kind::AuthenticationRefused},
        {538, Step::Authenticating, Kind::AuthenticationRefused},
        {504, Step::Authenticating, Kind::AuthenticationRefused},
        // A temporary failure of authentication is worth another try.
        {454, Step::SendingPassword, Kind::Refusal},
        // Below 400 the dialogue ends only when the server cannot take the send.
        {221, Step::Identifying, Kind::ServerUnfit},
        {250, Step::Identifying, Kind::ServerUnfit},
    };
    for (const ReplyCase& c : cases) {
        const SendFailure failure = ReplyFailure(c.code, c.step);
        EXPECT_EQ(failure.Cause, c.cause) << c.code << " in " << StepText(c.step);
        EXPECT_EQ(failure.ReplyCode, c.code >= 400 ? static_cast<int32_t>(c.code) : 0);
    }
    EXPECT_EQ(ReplyFailure(451, Step::SettingSender).ReplyClass(), 4);
    EXPECT_EQ(ReplyFailure(550, Step::SettingSender).ReplyClass(), 5);
}

TEST(SendFailureKindTest, ConnectionEnds) {
    using End = enum ConnectionEnd::Kind;
    EXPECT_EQ(ConnectFailure(winsock::kWSAECONNREFUSED).Cause, Kind::ConnectionRefused);
    EXPECT_EQ(ConnectFailure(winsock::kWSAHOST_NOT_FOUND).Cause, Kind::HostNotFound);
    EXPECT_EQ(ConnectFailure(winsock::kWSATRY_AGAIN).Cause, Kind::HostNotFound);
    EXPECT_EQ(ConnectFailure(winsock::kWSAENETUNREACH).Cause, Kind::ConnectionFailed);
    const std::pair<ConnectionEnd, Kind> ends[] = {
        {{.Kind = End::ConnectFailed, .Error = winsock::kWSAECONNREFUSED}, Kind::ConnectionRefused},
        {{.Kind = End::Lost}, Kind::ConnectionLost},
        {{.Kind = End::Lost, .Error = winsock::kWSAECONNRESET}, Kind::ConnectionLost},
        {{.Kind = End::TimeLimit, .Seconds = 1}, Kind::TimeLimit},
        {{.Kind = End::TlsFailed}, Kind::SecureConnectionFailed},
        {{.Kind = End::ReplyTooLong}, Kind::ServerUnfit},
    };
    for (const auto& [end, cause] : ends) {
        EXPECT_EQ(ConnectionEndFailure(end, false).Cause, cause) << static_cast<int>(end.Kind);
    }
    EXPECT_EQ(ConnectionEndFailure({.Kind = End::TlsFailed}, true).Cause, Kind::CertificateRefused);
}

}  // namespace
}  // namespace quillpost
