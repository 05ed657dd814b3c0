#include <span>

#include "common/error_record.h"
#include "socket_control/error_source_p.h"
#include "socket_control/socket_calls_p.h"
#include "socket_control/typed_value_bytes.h"
#include "socket_control/winsock.h"

namespace quillpost {

using namespace winsock;

void Winsock::GetData(TypedValue& varData, std::optional<int32_t> varType,
                      std::optional<int32_t> maxLen) {
    RunSwallowingErrors([&] { ReadFromBuffer(varData, true, varType, maxLen); });
}

void Winsock::PeekData(TypedValue& varData, std::optional<int32_t> varType,
                       std::optional<int32_t> maxLen) {
    RunWithSource("CSocket.PeekData", [&] { ReadFromBuffer(varData, false, varType, maxLen); });
}

void Winsock::ReadFromBuffer(TypedValue& varData, bool take, std::optional<int32_t> varType,
                             std::optional<int32_t> maxLen) {
    if (ReceiveBuffer_.empty()) {
        return;
    }
    size_t count = ReceiveBuffer_.size();
    if (const int32_t limit = maxLen.value_or(0);
        limit > 0 && static_cast<size_t>(limit) <= count) {
        count = static_cast<size_t>(limit);
    }
    if (auto value = ValueFromBytes(std::span(ReceiveBuffer_.data(), count), varType)) {
        varData = std::move(*value);
    }
    if (take) {
        ReceiveBuffer_.erase(ReceiveBuffer_.begin(), ReceiveBuffer_.begin() + count);
    }
    BytesReceived_ = static_cast<int32_t>(ReceiveBuffer_.size());
}

int32_t Winsock::RecvToBuffer() {
    if (Tls_ != nullptr) {
        return RecvTlsToBuffer();
    }
    // Receive straight into the buffer's tail instead of a separate area.
    const size_t start = ReceiveBuffer_.size();
    ReceiveBuffer_.resize(start + static_cast<size_t>(ReceiveChunkSize_));
    char* area = reinterpret_cast<char*>(ReceiveBuffer_.data() + start);
    int n = 0;
    if (!IsUdp()) {
        n = Recv(SocketHandle_, area, ReceiveChunkSize_);
    } else {
        SockAddrIn sender;
        n = RecvFrom(SocketHandle_, area, ReceiveChunkSize_, &sender);
        if (n != SOCKET_ERROR) {
            RemotePort_ = PortOf(sender);
            RemoteHostIP_ = InetNtoa(sender.Address);
            RemoteHost_ = GetHostByAddr(sender.Address).value_or(RemoteHostIP_);
        }
    }
    const int32_t error = n == SOCKET_ERROR ? WSAGetLastError() : 0;
    ReceiveBuffer_.resize(start + static_cast<size_t>(n == SOCKET_ERROR ? 0 : n));
    if (n == SOCKET_ERROR) {
        Raise(error, "", "CSocket.RecvToBuffer");
    }
    return n;
}

}  // namespace quillpost
