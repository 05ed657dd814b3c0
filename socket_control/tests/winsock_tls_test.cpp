#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>

#include "common/error_record.h"
#include "socket_control/tests/winsock_event_log.h"
#include "socket_control/tls_errors.h"
#include "socket_control/winsock.h"
#include "test_support/loopback_listener.h"
#include "test_support/scripted_smtp_server.h"
#include "test_support/test_certificates.h"
#include "test_support/tls_server_channel.h"

namespace quillpost {
namespace {

using testing::LoopbackConnection;
using testing::LoopbackListener;
using testing::Pump;
using testing::ScriptedSmtpServer;
using testing::TestCertificates;
using testing::TlsServerChannel;
using testing::WinsockEventLog;

tls::ClientOptions TrustingTestAuthority(const std::string& host = "127.0.0.1") {
    return {host, TestCertificates::Get().Authority(), ""};
}

// The server's thread posts nothing to the loop, so the loop runs in short slices.
bool Finished(const ScriptedSmtpServer& server) {
    for (int slice = 0; slice < 1000 && !server.Done(); ++slice) {
        testing::PumpFor(std::chrono::milliseconds(10));
    }
    return server.Done();
}

// A control with its events recorded and everything that arrives kept as text.
struct Client {
    Client() {
        control.Events.DataArrival = [this](int32_t) {
            TypedValue text;
            control.GetData(text, int32_t{8});
            received += text.As<std::string>();
        };
        control.Events.Error = [this](int16_t number, std::string& description, int32_t,
                                      const std::string&, const std::string&, int32_t, bool&) {
            log.Add("Error " + std::to_string(number));
            errorText = description;
        };
    }
    Winsock control;
    WinsockEventLog log{control};
    std::string received;
    std::string errorText;
};

TEST(WinsockTls, ImplicitTlsCarriesPlainBytesBothWays) {
    ScriptedSmtpServer server(R"(
        T: localhost
        S: 220 welcome
        C: <message>
        S: 250 taken
    )");
    Client client;
    client.control.Connect("127.0.0.1", server.Port());
    client.control.StartTls(TrustingTestAuthority());
    ASSERT_TRUE(Pump([&] { return client.received == "220 welcome\r\n"; })) << server.Transcript();
    EXPECT_TRUE(client.control.Secure());

    // Larger than one encrypted chunk, so it goes out in several sends.
    std::string message(700 * 1024, 'a');
    for (std::size_t i = 76; i < message.size(); i += 78) {
        message[i] = '\r';
        message[i + 1] = '\n';
    }
    message += "\r\n.\r\n";
    client.control.SendData(message);
    ASSERT_TRUE(Pump([&] { return client.received.ends_with("250 taken\r\n"); }))
        << server.Transcript();
    ASSERT_TRUE(Pump([&] { return client.log.Contains("SendComplete"); }));
    EXPECT_EQ(server.Message(), message);

    int64_t sent = 0;
    for (const std::string& progress : client.log.After("SendProgress ")) {
        sent += std::stoll(progress);
    }
    EXPECT_EQ(sent, static_cast<int64_t>(message.size()));
    EXPECT_TRUE(client.log.After("SendProgress ").back().ends_with(" 0"));
    EXPECT_EQ(client.log.Count("SendComplete"), 1u);
    const std::vector<std::string> order = client.log.Without("SendProgress");
    EXPECT_EQ(order.front(), "Connect");
    EXPECT_EQ(order[1], "SecureConnect");

    client.control.CloseSocket();
    ASSERT_TRUE(Finished(server));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
}

TEST(WinsockTls, StartTlsOnAConnectionThatBeganPlain) {
    ScriptedSmtpServer server(R"(
        S: 220 plain
        C: STARTTLS
        S: 220 go ahead
        T: localhost
        C: EHLO client
        S: 250 encrypted
    )");
    Client client;
    client.control.Events.SecureConnect = [&] {
        client.log.Add("SecureConnect");
        client.control.SendData(std::string("EHLO client\r\n"));
    };
    client.control.Connect("127.0.0.1", server.Port());
    ASSERT_TRUE(Pump([&] { return client.received == "220 plain\r\n"; }));
    client.control.SendData(std::string("STARTTLS\r\n"));
    ASSERT_TRUE(Pump([&] { return client.received.ends_with("220 go ahead\r\n"); }));
    client.control.StartTls(TrustingTestAuthority("localhost"));
    ASSERT_TRUE(Pump([&] { return client.received.ends_with("250 encrypted\r\n"); }))
        << server.Transcript();
    client.control.CloseSocket();
    ASSERT_TRUE(Finished(server));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
}

TEST(WinsockTls, ARefusedCertificateEndsTheConnectionWithItsOwnError) {
    ScriptedSmtpServer server("T: expired refused");
    Client client;
    client.control.Connect("127.0.0.1", server.Port());
    client.control.StartTls(TrustingTestAuthority());
    ASSERT_TRUE(Pump([&] { return client.log.Count("Error") == 1; }));
    EXPECT_EQ(client.log.After("Error ").front(), std::to_string(sckTlsExpired));
    EXPECT_EQ(client.control.State(), sckError);
    EXPECT_EQ(client.control.SocketHandle(), -1);
    const std::string fingerprint =
        TestCertificates::Fingerprint(TestCertificates::Get().Expired().Certificate);
    EXPECT_EQ(client.control.TlsFailure().Certificate.Sha256, fingerprint);
    EXPECT_NE(client.errorText.find("Срок действия сертификата сервера истёк"), std::string::npos);
    EXPECT_NE(client.errorText.find(fingerprint), std::string::npos);
    EXPECT_NE(client.errorText.find("CN=localhost"), std::string::npos);
    ASSERT_TRUE(Finished(server));
    EXPECT_TRUE(server.Matched()) << server.Transcript();
    EXPECT_FALSE(client.log.Contains("SecureConnect"));
    EXPECT_FALSE(client.log.Contains("OnClose"));
}

// How a TLS server ends its session after the greeting.
struct SessionEnd {
    const char* Name;
    bool CloseNotify;  // the server closes the session before it closes the TCP connection
    const char* Event;
    int32_t State;
};

void PrintTo(const SessionEnd& end, std::ostream* out) {
    *out << end.Name;
}

// Plays the server of one TLS session: the handshake, a greeting, close_notify or not, then the
// end of its sending side; it waits for the client to close.
void PlayTlsServer(const LoopbackListener& listener, bool closeNotify) {
    const LoopbackConnection peer = listener.Accept();
    const TestCertificates::Pair certificate = TestCertificates::Get().Good();
    TlsServerChannel server(certificate.Certificate, certificate.Key);
    tls::Channel& channel = *server.Channel;
    while (channel.status() == tls::Channel::Status::Handshaking) {
        peer.Send(channel.TakeOutgoing());
        const std::string received = peer.ReceiveAvailable();
        if (received.empty()) {
            return;
        }
        channel.PutReceived(received);
    }
    channel.Write("220 welcome\r\n");
    if (closeNotify) {
        channel.Close();
    }
    peer.Send(channel.TakeOutgoing());
    peer.ShutdownSending();
    peer.WaitForEnd();
}

class WinsockTlsEnd : public ::testing::TestWithParam<SessionEnd> {};

// A session that ends without close_notify may have lost its last records: the control says the
// secure connection broke instead of reporting a close.
TEST_P(WinsockTlsEnd, OnlyASessionClosedWithCloseNotifyEndsInOnClose) {
    const LoopbackListener listener;
    const std::jthread server([&] { PlayTlsServer(listener, GetParam().CloseNotify); });
    Client client;
    client.control.Connect("127.0.0.1", listener.Port());
    client.control.StartTls(TrustingTestAuthority());
    ASSERT_TRUE(Pump([&] { return client.log.Contains("OnClose") || client.log.Count("Error"); }));
    EXPECT_EQ(client.received, "220 welcome\r\n");
    EXPECT_EQ(client.log.Lines(),
              (std::vector<std::string>{"Connect", "SecureConnect", GetParam().Event}));
    EXPECT_EQ(client.control.State(), GetParam().State);
    EXPECT_EQ(client.control.SocketHandle(), -1);
    if (!GetParam().CloseNotify) {
        EXPECT_EQ(client.control.TlsFailure().Kind, tls::FailureKind::Broken);
        EXPECT_TRUE(client.errorText.starts_with("Защищённое соединение с сервером нарушено."))
            << client.errorText;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WinsockTlsEnd,
    ::testing::Values(SessionEnd{"close_notify_then_close", true, "OnClose", sckClosed},
                      SessionEnd{"close_without_close_notify", false, "Error 12152", sckError}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(WinsockTls, StartTlsNeedsATcpSocket) {
    Winsock control;
    try {
        control.StartTls(TrustingTestAuthority());
        FAIL() << "StartTls without a socket raised nothing";
    } catch (const RaisedError& error) {
        EXPECT_EQ(error.Record().Number, 40006);
        EXPECT_EQ(error.Record().Source, "CSocket.StartTls");
    }
}

}  // namespace
}  // namespace quillpost
