#pragma once

#include <cstddef>
#include <span>

#include "common/typed_value.h"

namespace quillpost {

// The bytes handed to SendData and not yet taken by the platform. Sending moves the front instead
// of the bytes, so a large buffer sent in pieces costs linear time, and the memory of what has
// gone out is given back to the system while the rest is still being sent.
class SendBuffer {
  public:
    // Takes the bytes in place of whatever was waiting.
    void Replace(Bytes bytes);
    void Clear() { Replace(Bytes()); }

    bool Empty() const { return sent_ == bytes_.size(); }
    std::span<const uint8_t> Unsent() const;

    // The platform has taken the next `count` bytes.
    void Consume(std::size_t count);

  private:
    Bytes bytes_;
    std::size_t sent_ = 0;
    std::size_t released_ = 0;  // the front whose memory has been given back
};

}  // namespace quillpost
