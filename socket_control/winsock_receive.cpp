#include <span>

#include "socket_control/error_source_p.h"
#include "socket_control/stream_layer_p.h"
#include "socket_control/typed_value_bytes.h"
#include "socket_control/winsock.h"

namespace quillpost {

void Winsock::GetData(TypedValue& varData, std::optional<int32_t> varType,
                      std::optional<int32_t> maxLen) {
    RunSwallowingErrors([&] { ReadFromBuffer(varData, true, varType, maxLen); });
}

void Winsock::ReadFromBuffer(TypedValue& varData, bool take, std::optional<int32_t> varType,
                             std::optional<int32_t> maxLen) {
    Bytes& buffer = Receiving_.ReceiveBuffer;
    if (buffer.empty()) {
        return;
    }
    size_t count = buffer.size();
    if (const int32_t limit = maxLen.value_or(0);
        limit > 0 && static_cast<size_t>(limit) <= count) {
        count = static_cast<size_t>(limit);
    }
    if (auto value = ValueFromBytes(std::span(buffer.data(), count), varType)) {
        varData = std::move(*value);
    }
    if (take) {
        buffer.erase(buffer.begin(), buffer.begin() + count);
    }
    Receiving_.BytesReceived = static_cast<int32_t>(buffer.size());
}

int32_t Winsock::RecvToBuffer() {
    if (IsUdp()) {
        return RecvDatagram();
    }
    return Stream().Receive(Connection_.SocketHandle, Receiving_.ReceiveBuffer,
                            Receiving_.ReceiveChunkSize);
}

}  // namespace quillpost
