#pragma once

#include <string>

namespace quillpost {

// A folder, made with its missing parents (each for the user alone) when it does not exist, held
// under an exclusive lock for the life of the object, so that one save at a time changes the
// files in it, whichever process makes it. The lock is the folder's own flock(): it dies with the
// process that holds it, so a killed save never leaves a lock behind.
class LockedFolder {
  public:
    // Raises SettingsStoreError (in Russian) when the folder cannot be made, opened or locked.
    explicit LockedFolder(const std::string& path);
    ~LockedFolder();
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    // The open folder, for calls relative to it and for making its entries durable.
    int Descriptor() const { return fd_; }

    // Removes the files whose names start with prefix and end with suffix: what saves killed
    // before they finished left behind. A file that cannot be removed is left.
    void RemoveLeftovers(const std::string& prefix, const std::string& suffix) const;

  private:
    int fd_ = -1;
};

}  // namespace quillpost
