#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/error_record.h"
#include "socket_control/tests/winsock_event_log.h"
#include "socket_control/winsock.h"
#include "socket_service/winsock/winsock.h"
#include "test_support/free_loopback_port.h"
#include "test_support/loopback_listener.h"
#include "test_support/thread_cpu_time.h"

namespace quillpost {
namespace {

using namespace std::chrono_literals;
using testing::Pump;
using testing::WinsockEventLog;

int32_t BoundPort(int32_t socket) {
    winsock::SockAddrIn address;
    EXPECT_EQ(winsock::GetSockName(socket, address), 0);
    return winsock::Ntohs(address.Port);
}

// A TCP control listening on 127.0.0.1 and a port the system chose.
class ListeningControl : public ::testing::Test {
  protected:
    void SetUp() override {
        int32_t anyPort = 0;
        std::string loopback = "127.0.0.1";
        server_.Bind(anyPort, loopback);
        server_.Listen();
        ASSERT_EQ(server_.State(), sckListening);
        port_ = BoundPort(server_.SocketHandle());
    }

    Winsock server_;
    int32_t port_ = 0;
};

TEST_F(ListeningControl, AcceptsTwoClientsIntoFreshControls) {
    std::vector<std::unique_ptr<Winsock>> accepted;
    std::vector<std::string> received;
    server_.Events.ConnectionRequest = [&](int32_t requestID) {
        auto& control = *accepted.emplace_back(std::make_unique<Winsock>());
        const size_t index = accepted.size() - 1;
        control.Events.DataArrival = [&, index](int32_t) {
            TypedValue text;
            accepted[index]->GetData(text);
            received[index] += text.As<std::string>();
        };
        received.emplace_back();
        control.Accept(requestID);
        // Everything reads at once, before any notification reaches the new control.
        EXPECT_EQ(control.State(), sckConnected);
        EXPECT_EQ(control.Protocol(), sckTCPProtocol);
        EXPECT_EQ(control.LocalIP(), "127.0.0.1");
        EXPECT_EQ(control.LocalHostName(), "127.0.0.1");
        EXPECT_EQ(control.LocalPort(), port_);
        EXPECT_EQ(control.RemoteHostIP(), "127.0.0.1");
        EXPECT_EQ(control.RemoteHost(), "127.0.0.1");
    };

    Winsock first, second;
    std::string firstGot, secondGot;
    for (auto [client, got] : {std::pair{&first, &firstGot}, std::pair{&second, &secondGot}}) {
        client->Events.DataArrival = [client, got](int32_t) {
            TypedValue text;
            client->GetData(text);
            *got += text.As<std::string>();
        };
        client->Connect("127.0.0.1", port_);
    }
    ASSERT_TRUE(Pump([&] {
        return accepted.size() == 2 && first.State() == sckConnected &&
               second.State() == sckConnected;
    }));
    EXPECT_EQ(server_.State(), sckListening);

    // Connections arrive in the order the clients connected.
    EXPECT_EQ(accepted[0]->RemotePort(), first.LocalPort());
    EXPECT_EQ(accepted[1]->RemotePort(), second.LocalPort());

    first.SendData(std::string("from first"));
    second.SendData(std::string("from second"));
    accepted[0]->SendData(std::string("to first"));
    accepted[1]->SendData(std::string("to second"));
    EXPECT_TRUE(Pump([&] {
        return received[0] == "from first" && received[1] == "from second" &&
               firstGot == "to first" && secondGot == "to second";
    }));
    EXPECT_EQ(server_.State(), sckListening);
}

TEST_F(ListeningControl, RequestNobodyAcceptsIsClosed) {
    int requests = 0;
    server_.Events.ConnectionRequest = [&](int32_t) { ++requests; };
    Winsock client;
    WinsockEventLog log(client);
    client.Connect("127.0.0.1", port_);
    ASSERT_TRUE(Pump([&] { return log.Contains("OnClose"); }));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(client.State(), sckClosed);
}

TEST_F(ListeningControl, AcceptClosesTheConnectionTheControlHeld) {
    testing::LoopbackListener otherServer;
    Winsock taker;
    taker.Connect("127.0.0.1", otherServer.Port());
    testing::LoopbackConnection heldPeer = otherServer.Accept();
    ASSERT_TRUE(Pump([&] { return taker.State() == sckConnected; }));
    WinsockEventLog takerLog(taker);
    server_.Events.ConnectionRequest = [&](int32_t requestID) { taker.Accept(requestID); };

    Winsock client;
    client.Connect("127.0.0.1", port_);
    ASSERT_TRUE(Pump([&] {
        return client.State() == sckConnected && taker.RemotePort() == client.LocalPort();
    }));
    EXPECT_TRUE(heldPeer.WaitForEnd()) << "the connection held before is closed";
    client.SendData(std::string("hello"));
    ASSERT_TRUE(Pump([&] { return taker.BytesReceived() == 5; }));
    EXPECT_EQ(taker.State(), sckConnected);
    EXPECT_EQ(takerLog.Lines(), std::vector<std::string>{"DataArrival 5"});
}

// A listener has no connection to shut down; one that Linux shut would be hung up for ever.
TEST_F(ListeningControl, ListenerShutDownBothWaysFailsAndLeavesTheLoopIdle) {
    int requests = 0;
    server_.Events.ConnectionRequest = [&](int32_t) { ++requests; };
    ASSERT_EQ(winsock::Shutdown(server_.SocketHandle(), 2), winsock::kSocketError);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::kWSAENOTCONN);
    const auto cpuBefore = testing::ThreadCpuTime();
    testing::PumpFor(300ms);
    EXPECT_LT(testing::ThreadCpuTime() - cpuBefore, 150ms) << "the loop waited idle";
    EXPECT_EQ(requests, 0);
}

TEST_F(ListeningControl, ListenAgainDoesNotBindAgain) {
    EXPECT_NO_THROW(server_.Listen());
    EXPECT_EQ(server_.State(), sckListening);
    EXPECT_EQ(BoundPort(server_.SocketHandle()), port_);
}

TEST_F(ListeningControl, PortInUseIsRaisedByListen) {
    Winsock second;
    second.SetLocalPort(port_);
    try {
        second.Listen();
        FAIL() << "nothing was raised";
    } catch (const RaisedError& error) {
        EXPECT_EQ(error.Record(), (ErrorRecord{winsock::kWSAEADDRINUSE, "", "CSocket.Listen"}));
    }
    EXPECT_EQ(second.State(), sckClosed);
}

TEST(WinsockListen, ListenOnUdpFailsWithStateError) {
    Winsock control;
    control.SetProtocol(sckUDPProtocol);
    EXPECT_THROW(control.Listen(), RaisedError);
    EXPECT_EQ(control.State(), sckError);
}

TEST(WinsockListen, ListenWithLocalPortBindsThatPortOnAllAddresses) {
    const int32_t port = testing::FreeLoopbackPort();
    Winsock control;
    control.SetLocalPort(port);
    control.Listen();
    EXPECT_EQ(control.State(), sckListening);
    winsock::SockAddrIn address;
    ASSERT_EQ(winsock::GetSockName(control.SocketHandle(), address), 0);
    EXPECT_EQ(winsock::Ntohs(address.Port), port);
    EXPECT_EQ(address.Address, 0u);
}

}  // namespace
}  // namespace quillpost
