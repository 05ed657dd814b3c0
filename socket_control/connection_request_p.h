#pragma once

#include <cstdint>

namespace quillpost {

// An accepted socket offered to the user through ConnectionRequest. Unless Accept claims it while
// the event runs, it is closed when the offer ends, so that a request nobody takes does not stay
// open. Offers may nest when a handler runs the message loop.
class ConnectionRequest {
  public:
    explicit ConnectionRequest(int32_t socket);
    ~ConnectionRequest();

    ConnectionRequest(const ConnectionRequest&) = delete;
    ConnectionRequest& operator=(const ConnectionRequest&) = delete;

    // Marks the socket as taken over if it is on offer.
    static void Claim(int32_t socket);

  private:
    int32_t socket_;
};

}  // namespace quillpost
