#include "cli/input_file.h"

#include <io.h>
#include <windows.h>

#include "common/utf16_win.h"

namespace quillpost {

// The narrow functions read paths in the ANSI code page: files are opened by their UTF-16 name.
std::FILE* OpenInputFile(const std::string& path) {
    return _wfopen(Utf16FromUtf8(path).c_str(), L"rb");
}

FileCheck CheckRegularFile(const std::string& path) {
    std::FILE* file = OpenInputFile(path);
    if (file == nullptr) {
        return FileCheck::Unreadable;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    const bool regular = GetFileType(handle) == FILE_TYPE_DISK;
    std::fclose(file);
    return regular ? FileCheck::Regular : FileCheck::NotRegular;
}

}  // namespace quillpost
