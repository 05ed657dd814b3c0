#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillpost::testing {

// A fresh folder under the system's temporary folder for a test's files, removed with everything
// in it when the object goes.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // The path of name inside the folder; nothing is created. An empty name gives the folder's
    // own path with a final "/".
    std::string PathOf(const std::string& name) const;

    // Writes the bytes to the file of that name in the folder and returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const;

  private:
    std::filesystem::path path_;
};

}  // namespace quillpost::testing
