#pragma once

#include <windows.h>

#include <vector>

namespace quillpost {

// Security attributes whose DACL lets the user running the program, and nobody else, at a new
// file or folder: the Windows form of mode 0600 or 0700.
class UserOnlyAccess {
  public:
    UserOnlyAccess();
    UserOnlyAccess(const UserOnlyAccess&) = delete;
    UserOnlyAccess& operator=(const UserOnlyAccess&) = delete;

    // nullptr when the user could not be found: what is made then gets its folder's own access.
    SECURITY_ATTRIBUTES* Attributes() { return ready_ ? &attributes_ : nullptr; }

  private:
    std::vector<unsigned char> user_;
    std::vector<unsigned char> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
    bool ready_ = false;
};

}  // namespace quillpost
