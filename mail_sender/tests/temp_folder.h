#pragma once

#include <string>
#include <string_view>

namespace quillpost {

// A folder of its own under the system's temporary folder for a test's fixture files, removed
// with everything in it when the object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The path of name inside the folder; nothing is created.
    std::string PathOf(const std::string& name) const;

    // Writes bytes to the file name in the folder and returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const;

  private:
    std::string path_;
};

}  // namespace quillpost
