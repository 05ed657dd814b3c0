// Typed values read from received bytes through a real control on loopback: the input's first
// line lists reads, "[p]TYPE[:MAXLEN]" separated by blanks ("p" peeks), and the rest is what the
// peer sends. Each read is checked against the bytes it must have taken, value by type code.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/ansi_text.h"
#include "fuzz/fuzz_check.h"
#include "socket_control/typed_value_bytes.h"
#include "socket_control/typed_value_text.h"
#include "socket_control/winsock.h"
#include "socket_service/loop/message_loop.h"
#include "test_support/loopback_listener.h"

using namespace quillpost;
using fuzz::Require;

namespace {

struct Read {
    bool Peek = false;
    std::optional<int32_t> VarType;
    std::optional<int32_t> MaxLen;
};

int32_t ToInt32(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

std::vector<Read> ParseReads(const std::string& line) {
    std::vector<Read> reads;
    std::istringstream words(line);
    for (std::string word; words >> word && reads.size() < 64;) {
        Read read;
        if (word[0] == 'p') {
            read.Peek = true;
            word.erase(0, 1);
        }
        const std::size_t colon = word.find(':');
        if (colon != 0 && !word.empty()) {
            read.VarType = ToInt32(word.substr(0, colon));
        }
        if (colon != std::string::npos) {
            read.MaxLen = ToInt32(word.substr(colon + 1));
        }
        reads.push_back(read);
    }
    return reads;
}

// One control connected to a peer on 127.0.0.1 for the whole run.
struct Connection {
    testing::LoopbackListener listener;
    Winsock control;
    std::optional<testing::LoopbackConnection> peer;

    Connection() {
        control.Connect("127.0.0.1", int32_t{listener.Port()});
        peer.emplace(listener.Accept());
        Pump([&] { return control.State() == sckConnected; }, "the control connects");
    }

    static void Pump(const std::function<bool()>& done, const char* what) {
        Require(platform::RunUntil(done, std::chrono::seconds(5)), what);
    }

    void Deliver(const std::string& bytes) {
        TypedValue drain;
        control.GetData(drain, int32_t{8209});
        Require(control.BytesReceived() == 0, "GetData without maxLen takes everything");
        if (bytes.empty()) {
            return;
        }
        peer->Send(bytes);
        Pump([&] { return control.BytesReceived() == static_cast<int32_t>(bytes.size()); },
             "the bytes arrive");
    }
};

template <typename T>
void RequireNumber(const TypedValue& value, std::span<const uint8_t> taken) {
    Require(value.Type() != TypeCode::Text, "a number, not text");
    const Bytes bytes = BytesOf(TypedValue(value));
    Require(bytes.size() == sizeof(T), "a number of its type's size");
    if (value.Type() == TypeCode::Boolean) {
        const bool set = taken[0] != 0 || taken[1] != 0;
        Require(value.As<bool>() == set, "a boolean is true for any nonzero 16 bits");
    } else {
        Require(std::memcmp(bytes.data(), taken.data(), sizeof(T)) == 0, "the number's bytes");
    }
}

// What the read must give for the bytes it took, or that it left the variable alone.
void CheckValue(const TypedValue& value, bool changed, std::span<const uint8_t> taken,
                std::optional<int32_t> varType) {
    auto number = [&](std::size_t size, auto check) {
        Require(changed == (taken.size() >= size), "a number is read from enough bytes only");
        if (changed) {
            check(value, taken);
        }
    };
    switch (static_cast<TypeCode>(varType.value_or(8))) {
        case TypeCode::Text:
            Require(changed && value.Type() == TypeCode::Text, "text");
            Require(ToAnsi(value.As<std::string>()) ==
                        std::string(reinterpret_cast<const char*>(taken.data()), taken.size()),
                    "every byte comes back from the text");
            break;
        case TypeCode::ByteArray:
            Require(changed && value.As<Bytes>() == Bytes(taken.begin(), taken.end()),
                    "a byte array holds the bytes");
            break;
        case TypeCode::Integer:
        case TypeCode::Boolean:
            number(2, RequireNumber<int16_t>);
            break;
        case TypeCode::Long:
        case TypeCode::Single:
            number(4, RequireNumber<int32_t>);
            break;
        case TypeCode::Double:
        case TypeCode::Currency:
        case TypeCode::Date:
            number(8, RequireNumber<int64_t>);
            break;
        case TypeCode::Byte:
            number(1, RequireNumber<uint8_t>);
            break;
        default:
            Require(!changed, "an unknown type code leaves the variable alone");
    }
    // Showing the value never fails, whatever it holds.
    TextOf(value);
    NumberOf(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Never destroyed: the socket service's own state may go first at exit.
    static Connection& connection = *new Connection;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::vector<Read> reads = ParseReads(input.substr(0, lineEnd));
    std::string waiting = lineEnd == std::string::npos ? "" : input.substr(lineEnd + 1);
    connection.Deliver(waiting);
    Winsock& control = connection.control;

    // No read gives the empty value, so it shows a variable left alone.
    const TypedValue untouched;
    for (const Read& read : reads) {
        TypedValue value = untouched;
        std::size_t count = waiting.size();
        if (read.MaxLen.value_or(0) > 0 && static_cast<std::size_t>(*read.MaxLen) <= count) {
            count = static_cast<std::size_t>(*read.MaxLen);
        }
        const auto taken = std::span(reinterpret_cast<const uint8_t*>(waiting.data()), count);
        if (read.Peek) {
            control.PeekData(value, read.VarType, read.MaxLen);
            TypedValue again = untouched;
            control.GetData(again, read.VarType, read.MaxLen);
            // By bytes, since a NaN is not equal to itself.
            Require(again.Type() == value.Type() &&
                        BytesOf(TypedValue(again)) == BytesOf(TypedValue(value)),
                    "GetData gives what PeekData showed");
        } else {
            control.GetData(value, read.VarType, read.MaxLen);
        }
        if (waiting.empty()) {
            Require(value == untouched, "nothing waiting leaves the variable alone");
        } else {
            CheckValue(value, !(value == untouched), taken, read.VarType);
        }
        waiting.erase(0, count);
        Require(control.BytesReceived() == static_cast<int32_t>(waiting.size()),
                "the bytes taken leave the count");
    }
    return 0;
}
