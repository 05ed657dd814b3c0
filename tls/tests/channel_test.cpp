#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "test_support/test_certificates.h"
#include "test_support/tls_server_channel.h"
#include "tls/client_channel.h"
#include "tls/tests/channel_pair.h"

namespace quillpost::tls {
namespace {

using quillpost::testing::TestCertificates;
using quillpost::testing::TlsServerChannel;
using testing::Exchange;

std::unique_ptr<Channel> TrustingClient() {
    return MakeClientChannel({"localhost", TestCertificates::Get().Authority(), ""});
}

TlsServerChannel GoodServer(
    TlsServerChannel::Versions versions = TlsServerChannel::Versions::Modern) {
    const auto pair = TestCertificates::Get().Good();
    return TlsServerChannel(pair.Certificate, pair.Key, versions);
}

TEST(Channel, HandshakeAndDataBothWays) {
    auto client = TrustingClient();
    auto server = GoodServer();
    EXPECT_EQ(client->status(), Channel::Status::Handshaking);
    Exchange(*client, *server.Channel);
    ASSERT_EQ(client->status(), Channel::Status::Open) << client->failure().Detail;
    ASSERT_EQ(server.Channel->status(), Channel::Status::Open);
    EXPECT_STREQ(SSL_get_servername(server.Session, TLSEXT_NAMETYPE_host_name), "localhost");
    EXPECT_GE(SSL_version(server.Session), TLS1_2_VERSION);

    client->Write("EHLO localhost\r\n");
    Exchange(*client, *server.Channel);
    EXPECT_EQ(server.Channel->TakeReceived(), "EHLO localhost\r\n");
    server.Channel->Write("250 hello\r\n");
    Exchange(*client, *server.Channel);
    EXPECT_EQ(client->TakeReceived(), "250 hello\r\n");
    EXPECT_EQ(client->TakeReceived(), "");
}

TEST(Channel, HandshakeAndRecordsSplitByteByByte) {
    for (const auto versions :
         {TlsServerChannel::Versions::Modern, TlsServerChannel::Versions::UpToTls12}) {
        auto client = TrustingClient();
        auto server = GoodServer(versions);
        Exchange(*client, *server.Channel, 1);
        ASSERT_EQ(client->status(), Channel::Status::Open) << client->failure().Detail;
        ASSERT_EQ(server.Channel->status(), Channel::Status::Open);

        const std::string large(100000, 'x');
        client->Write(large);
        Exchange(*client, *server.Channel, 1);
        EXPECT_EQ(server.Channel->TakeReceived(), large);
    }
}

TEST(Channel, CloseNotifyEndsTheSessionAfterTheLastData) {
    auto client = TrustingClient();
    auto server = GoodServer();
    Exchange(*client, *server.Channel);
    server.Channel->Write("221 bye\r\n");
    server.Channel->Close();
    Exchange(*client, *server.Channel);
    EXPECT_EQ(client->status(), Channel::Status::Closed);
    EXPECT_EQ(client->TakeReceived(), "221 bye\r\n");
    client->PutEndOfInput();
    EXPECT_EQ(client->status(), Channel::Status::Closed);

    client->Close();
    Exchange(*client, *server.Channel);
    EXPECT_EQ(server.Channel->status(), Channel::Status::Closed);
}

TEST(Channel, ATruncatedRecordIsAFailureNotAnEnd) {
    auto client = TrustingClient();
    auto server = GoodServer();
    Exchange(*client, *server.Channel);
    server.Channel->Write("250 all of this or nothing\r\n");
    const std::string record = server.Channel->TakeOutgoing();
    client->PutReceived(std::string_view(record).substr(0, record.size() - 1));
    EXPECT_EQ(client->status(), Channel::Status::Open);
    client->PutEndOfInput();
    EXPECT_EQ(client->status(), Channel::Status::Failed);
    EXPECT_EQ(client->failure().Kind, FailureKind::Broken);
    EXPECT_EQ(client->TakeReceived(), "");
}

TEST(Channel, AnEndWithoutCloseNotifyIsAFailure) {
    auto client = TrustingClient();
    auto server = GoodServer();
    Exchange(*client, *server.Channel);
    client->PutEndOfInput();
    EXPECT_EQ(client->status(), Channel::Status::Failed);
    EXPECT_EQ(client->failure().Kind, FailureKind::Broken);
}

TEST(Channel, AnEndDuringTheHandshakeIsAHandshakeFailure) {
    auto client = TrustingClient();
    client->TakeOutgoing();
    client->PutEndOfInput();
    EXPECT_EQ(client->status(), Channel::Status::Failed);
    EXPECT_EQ(client->failure().Kind, FailureKind::HandshakeFailed);
}

TEST(Channel, GarbageInsteadOfAHandshakeFails) {
    auto client = TrustingClient();
    client->TakeOutgoing();
    client->PutReceived("220 mail.example ESMTP ready\r\n");
    EXPECT_EQ(client->status(), Channel::Status::Failed);
    EXPECT_EQ(client->failure().Kind, FailureKind::HandshakeFailed);
    EXPECT_FALSE(client->failure().Detail.empty());
}

TEST(Channel, TheClientRefusesRenegotiation) {
    auto client = TrustingClient();
    auto server = GoodServer(TlsServerChannel::Versions::UpToTls12);
    Exchange(*client, *server.Channel);
    ASSERT_EQ(SSL_version(server.Session), TLS1_2_VERSION);

    ASSERT_EQ(SSL_renegotiate(server.Session), 1);
    SSL_do_handshake(server.Session);
    const std::string helloRequest = server.Channel->TakeOutgoing();
    ASSERT_FALSE(helloRequest.empty());
    client->PutReceived(helloRequest);
    const std::string answer = client->TakeOutgoing();
    // A TLS 1.2 record's content type is in the clear: an alert (21), never a new ClientHello in
    // a handshake record (22).
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(static_cast<unsigned char>(answer[0]), 21);
    EXPECT_EQ(SSL_num_renegotiations(server.Session), 1);
    EXPECT_EQ(client->status(), Channel::Status::Open);
}

TEST(Channel, NothingIsWrittenBeforeTheHandshakeIsDone) {
    auto client = TrustingClient();
    const std::size_t hello = client->OutgoingSize();
    client->Write("AUTH PLAIN secret\r\n");
    EXPECT_EQ(client->OutgoingSize(), hello);
}

}  // namespace
}  // namespace quillpost::tls
