#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "common/error_record.h"
#include "socket_service/module_state_p.h"
#include "socket_service/tests/platform_datagram_size.h"
#include "socket_service/tests/recording_sink.h"
#include "socket_service/ws2_32_dll.h"
#include "test_support/loopback_listener.h"

namespace quillpost::ws2_32_dll {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackConnection;
using testing::LoopbackListener;
using testing::RecordingSink;
using Event = RecordingSink::SocketEvent;

platform::LParam MakeLong(uint16_t low, uint16_t high) {
    return static_cast<platform::LParam>(static_cast<uint32_t>(high) << 16 | low);
}

class Ws2_32DllTest : public ::testing::Test {
  protected:
    void SetUp() override { InitWinsockService(); }

    void TearDown() override {
        for (winsock::SOCKET s : sockets_) {
            UnregisterSocket(s);
            winsock::CloseSocket(s);
        }
        CleanupWinsockService();
    }

    winsock::SOCKET Registered(const std::shared_ptr<RecordingSink>& sink) {
        const winsock::SOCKET s = winsock::Socket(winsock::SocketKind::Stream);
        EXPECT_TRUE(RegisterSocket(s, sink));
        sockets_.push_back(s);
        return s;
    }

    void Forget(winsock::SOCKET s) { std::erase(sockets_, s); }

    static void Settle() {
        platform::RunUntil([] { return false; }, 50ms);
    }

    std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
    std::vector<winsock::SOCKET> sockets_;
};

TEST_F(Ws2_32DllTest, SecondStartReturnsTheSavedDatagramSize) {
    EXPECT_EQ(InitWinsockService(), testing::kPlatformMaxDatagram);
    EXPECT_EQ(InitWinsockService(), testing::kPlatformMaxDatagram);
}

TEST_F(Ws2_32DllTest, MessagesAreNamedAfterTheExecutable) {
    EXPECT_EQ(WinsockMessage(),
              platform::RegisterNamedMessage("socket_service_tests.WinsockMessage"));
    EXPECT_EQ(ResolveMessage(),
              platform::RegisterNamedMessage("socket_service_tests.ResolveMessage"));
    EXPECT_NE(WinsockMessage(), ResolveMessage());
    EXPECT_EQ(platform::RegisterNamedMessage("same name"),
              platform::RegisterNamedMessage("same name"));
}

TEST_F(Ws2_32DllTest, CleanupWhileASocketIsRegisteredChangesNothing) {
    Registered(sink_);
    CleanupWinsockService();
    EXPECT_NE(winsock::Socket(winsock::SocketKind::Stream), winsock::kInvalidSocket)
        << "the service still runs";
}

struct SplitCase {
    uint16_t Low;
    uint16_t High;
};

// "Low16High10061": the row as a test name.
std::string NameOf(const SplitCase& row) {
    return "Low" + std::to_string(row.Low) + "High" + std::to_string(row.High);
}

void PrintTo(const SplitCase& row, std::ostream* out) {
    *out << NameOf(row);
}

class LParamSplitTest : public Ws2_32DllTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(LParamSplitTest, EventAndErrorAreTheUnsignedHalves) {
    const winsock::SOCKET s = Registered(sink_);
    ASSERT_TRUE(platform::PostWindowMessage(WindowHandle(), WinsockMessage(), s,
                                            MakeLong(GetParam().Low, GetParam().High)));
    Settle();
    ASSERT_FALSE(sink_->SocketEvents.empty());
    EXPECT_EQ(sink_->SocketEvents.front(), (Event{GetParam().Low, GetParam().High}));
}

INSTANTIATE_TEST_SUITE_P(Halves, LParamSplitTest,
                         ::testing::Values(SplitCase{16, 10061}, SplitCase{32, 10054},
                                           SplitCase{1, 0}, SplitCase{16, 40000},
                                           SplitCase{65535, 65535}),
                         [](const auto& info) { return NameOf(info.param); });

TEST_F(Ws2_32DllTest, NotificationForAnUnknownSocketDoesNothing) {
    Registered(sink_);
    EXPECT_EQ(WindowProc(WindowHandle(), WinsockMessage(), 99999, MakeLong(1, 0)), 0);
    EXPECT_TRUE(sink_->SocketEvents.empty());
}

TEST_F(Ws2_32DllTest, OtherMessagesGoToThePreviousProcedureWithAllFourValues) {
    Registered(sink_);
    struct Call {
        platform::WindowHandle Window;
        platform::MessageId Message;
        platform::WParam W;
        platform::LParam L;
    };
    std::vector<Call> calls;
    auto& previous = detail::Module().PrevWindowProc;
    const auto saved = previous;
    previous = [&](platform::WindowHandle w, platform::MessageId m, platform::WParam wp,
                   platform::LParam lp) -> intptr_t {
        calls.push_back({w, m, wp, lp});
        return 4242;
    };
    EXPECT_EQ(WindowProc(WindowHandle(), 0x0401, 7, -9), 4242);
    previous = saved;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Window, WindowHandle());
    EXPECT_EQ(calls[0].Message, 0x0401u);
    EXPECT_EQ(calls[0].W, 7u);
    EXPECT_EQ(calls[0].L, -9);
    EXPECT_TRUE(sink_->SocketEvents.empty());
}

TEST_F(Ws2_32DllTest, ErrorRaisedByTheControlEndsWindowProcWithZero) {
    const winsock::SOCKET s = Registered(sink_);
    sink_->OnSocketEvent = [](int32_t, int32_t) { Raise(10054, "", "CSocket.PostSocketEvent"); };
    EXPECT_EQ(WindowProc(WindowHandle(), WinsockMessage(), s, MakeLong(32, 0)), 0);
    sink_->OnSocketEvent = [](int32_t, int32_t) { throw std::logic_error("any"); };
    EXPECT_EQ(WindowProc(WindowHandle(), WinsockMessage(), s, MakeLong(32, 0)), 0);
    EXPECT_EQ(sink_->SocketEvents.size(), 2u);
}

TEST_F(Ws2_32DllTest, WindowGoesWithTheLastSocketAndComesBackWithTheNext) {
    const winsock::SOCKET first = Registered(sink_);
    const platform::WindowHandle before = WindowHandle();
    ASSERT_NE(before, 0u);
    EXPECT_TRUE(UnregisterSocket(first));
    Forget(first);
    winsock::CloseSocket(first);
    EXPECT_EQ(WindowHandle(), 0u);
    EXPECT_FALSE(platform::PostWindowMessage(before, WinsockMessage(), 0, 0)) << "destroyed";

    const winsock::SOCKET second = Registered(sink_);
    ASSERT_NE(WindowHandle(), 0u);
    EXPECT_NE(WindowHandle(), before);
    ASSERT_TRUE(
        platform::PostWindowMessage(WindowHandle(), WinsockMessage(), second, MakeLong(2, 0)));
    Settle();
    EXPECT_EQ(sink_->SocketEvents, (std::vector<Event>{{2, 0}})) << "the new window is subclassed";
}

TEST_F(Ws2_32DllTest, NotificationWindowIsAStaticWindowTitledSocketWindow) {
    Registered(sink_);
    EXPECT_EQ(platform::WindowClassName(WindowHandle()), "STATIC");
    EXPECT_EQ(platform::WindowTitle(WindowHandle()), "SOCKET_WINDOW");
}

TEST_F(Ws2_32DllTest, FailedRequestForNotificationsLeavesNothingRegistered) {
    constexpr winsock::SOCKET kNotASocket = 0x7FFF0000;
    EXPECT_FALSE(RegisterSocket(kNotASocket, sink_));
    EXPECT_EQ(LastErrorRecord(),
              (ErrorRecord{winsock::kWSAENOTSOCK, "", "ws2_32_dll.RegisterSocket"}));
    EXPECT_EQ(WindowHandle(), 0u);
    EXPECT_FALSE(UnregisterSocket(kNotASocket));
    EXPECT_TRUE(detail::Module().Sockets.empty());
}

TEST_F(Ws2_32DllTest, UnregisterWithoutAnEntryReportsFalse) {
    Registered(sink_);
    EXPECT_FALSE(UnregisterSocket(winsock::kInvalidSocket));
    EXPECT_FALSE(UnregisterSocket(12345));
}

TEST_F(Ws2_32DllTest, ControlThatHasGoneAwayIsNeverCalled) {
    auto gone = std::make_shared<RecordingSink>();
    const winsock::SOCKET s = Registered(gone);
    ASSERT_TRUE(platform::PostWindowMessage(WindowHandle(), WinsockMessage(), s, MakeLong(1, 0)));
    std::weak_ptr<RecordingSink> watch = gone;
    gone.reset();
    ASSERT_TRUE(watch.expired());
    Settle();  // ASan would report a call into the freed control
}

// Real notifications end to end: the close drains the data first, and a closed socket's queued
// read reaches nobody, not even the next socket given the same number.
TEST_F(Ws2_32DllTest, RealNotificationsReachTheOwnerAndStopWithTheSocket) {
    const LoopbackListener listener;
    const winsock::SOCKET s = Registered(sink_);
    ASSERT_EQ(
        winsock::Connect(s, {winsock::Htons(listener.Port()), winsock::InetAddr("127.0.0.1")}),
        winsock::kSocketError);
    LoopbackConnection server = listener.Accept();
    platform::RunUntil([&] { return sink_->SocketEvents.size() >= 2; }, 2s);
    EXPECT_EQ(sink_->SocketEvents, (std::vector<Event>{{16, 0}, {2, 0}}));

    sink_->SocketEvents.clear();
    auto next = std::make_shared<RecordingSink>();
    winsock::SOCKET reused = winsock::kInvalidSocket;
    // Posted before the data is sent: the platform posts the read as the data arrives.
    ASSERT_TRUE(platform::PostWindowMessage(WindowHandle(), 0x0400, 0, 0));
    server.Send("tail");
    detail::Module().PrevWindowProc = [&](platform::WindowHandle, platform::MessageId m,
                                          platform::WParam, platform::LParam) -> intptr_t {
        if (m == 0x0400) {  // ahead of the read notification in the same pass
            UnregisterSocket(s);
            winsock::CloseSocket(s);
            reused = Registered(next);
        }
        return 0;
    };
    Forget(s);
    std::this_thread::sleep_for(20ms);
    Settle();
    EXPECT_TRUE(sink_->SocketEvents.empty());
    EXPECT_TRUE(next->SocketEvents.empty());
    EXPECT_EQ(reused, s) << "the number came back at once";
}

struct WordCase {
    int32_t Value;
    bool Overflows;
};

// "Minus1Overflows": the row as a test name.
std::string NameOf(const WordCase& row) {
    const std::string digits = std::to_string(row.Value);
    return (row.Value < 0 ? "Minus" + digits.substr(1) : digits) +
           (row.Overflows ? "Overflows" : "Fits");
}

void PrintTo(const WordCase& row, std::ostream* out) {
    *out << NameOf(row);
}

class LongToWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(LongToWordTest, AcceptsOnlyTheUnsigned16BitRange) {
    if (GetParam().Overflows) {
        try {
            LongToWord(GetParam().Value);
            FAIL() << "no overflow raised";
        } catch (const RaisedError& error) {
            EXPECT_EQ(error.Record(), (ErrorRecord{6, "Overflow", ""}));
        }
    } else {
        EXPECT_EQ(LongToWord(GetParam().Value), GetParam().Value);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, LongToWordTest,
                         ::testing::Values(WordCase{0, false}, WordCase{65535, false},
                                           WordCase{25, false}, WordCase{-1, true},
                                           WordCase{65536, true}, WordCase{INT32_MIN, true}),
                         [](const auto& info) { return NameOf(info.param); });

TEST(WordConversionTest, WordToLongReadsThe16BitPatternUnsigned) {
    EXPECT_EQ(WordToLong(static_cast<int16_t>(0xFFFF)), 65535);
    EXPECT_EQ(WordToLong(static_cast<int16_t>(0x8000)), 32768);
    EXPECT_EQ(WordToLong(0), 0);
    EXPECT_EQ(WordToLong(32767), 32767);
}

TEST(WordConversionTest, HalvesOfNegativeValuesAreUnsigned) {
    EXPECT_EQ(HiWord(-1), 65535);
    EXPECT_EQ(LoWord(-1), 65535);
    EXPECT_EQ(HiWord(static_cast<int32_t>(0x9C4D0010)), 0x9C4D);
    EXPECT_EQ(LoWord(static_cast<int32_t>(0x9C4D0010)), 0x0010);
}

TEST(WordConversionTest, StringFromPointerReadsTheCodePage) {
    EXPECT_EQ(StringFromPointer(nullptr), "");
    EXPECT_EQ(StringFromPointer("mail.example"), "mail.example");
    EXPECT_EQ(StringFromPointer("\xcf\xf0\xe8"), "При");
}

}  // namespace
}  // namespace quillpost::ws2_32_dll
