#pragma once

#include <string>

#include "message/message_error.h"

namespace quillpost {

// An attachment that cannot be opened or read to its end. what() is the Russian text shown to
// the user, naming the file.
class AttachmentError : public MessageError {
  public:
    explicit AttachmentError(const std::string& path);

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace quillpost
