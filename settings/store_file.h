#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quillpost {

// One file of the store, read whole and replaced whole. A save writes the new bytes into a
// temporary file beside it ("<name>.<process id>.new", for the user alone), makes them durable and
// only then renames it over the file, so the file always holds either the old bytes or the new
// ones, whatever happens to the process or the disk. A symbolic link in the file's place is
// replaced by the file, never written through.
class StoreFile {
  public:
    StoreFile(std::string folder, std::string name);

    std::string Path() const { return folder_ + "/" + name_; }

    // The file's bytes; nullopt when there is no file or it cannot be read.
    std::optional<std::string> Read() const;

    // Whether the file (or what a link in its place points to) exists.
    bool Exists() const;

    // Replaces the file with what update makes of its current bytes (nullopt when there is no
    // file). One update at a time runs for the folder, across processes, and the temporary files
    // of saves that were killed are removed first. Raises SettingsStoreError with the Russian
    // cause when the file exists but cannot be read, or the new bytes cannot be made durable in
    // its place; the file then keeps its old bytes, and no temporary file stays behind.
    void Update(const std::function<std::string(const std::optional<std::string>&)>& update) const;

  private:
    std::string folder_;
    std::string name_;
};

}  // namespace quillpost
