#include "socket_control/connection_request_p.h"

#include <algorithm>
#include <vector>

#include "socket_service/winsock/winsock.h"

namespace quillpost {
namespace {

// The sockets on offer on this thread (the thread of the message loop).
std::vector<int32_t>& Offered() {
    thread_local std::vector<int32_t> sockets;
    return sockets;
}

bool Withdraw(int32_t socket) {
    auto& offered = Offered();
    auto found = std::find(offered.begin(), offered.end(), socket);
    if (found == offered.end()) {
        return false;
    }
    offered.erase(found);
    return true;
}

}  // namespace

ConnectionRequest::ConnectionRequest(int32_t socket) : socket_(socket) {
    Offered().push_back(socket);
}

ConnectionRequest::~ConnectionRequest() {
    if (Withdraw(socket_)) {
        winsock::CloseSocket(socket_);
    }
}

void ConnectionRequest::Claim(int32_t socket) {
    Withdraw(socket);
}

}  // namespace quillpost
