#include "cli/input_file.h"

#include <io.h>
#include <windows.h>

#include "common/utf16_win.h"
#include "settings/system_error_text.h"

namespace quillpost {

// The narrow functions read paths in the ANSI code page: files are opened by their UTF-16 name.
std::FILE* OpenInputFile(const std::string& path) {
    return _wfopen(Utf16FromUtf8(path).c_str(), L"rb");
}

// A folder does not open as a file at all: it is told apart first.
FileCheck CheckRegularFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Utf16FromUtf8(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileCheck::NotRegular;
    }
    std::FILE* file = OpenInputFile(path);
    if (file == nullptr) {
        return FileCheck::Unreadable;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    const bool regular = GetFileType(handle) == FILE_TYPE_DISK;
    std::fclose(file);
    return regular ? FileCheck::Regular : FileCheck::NotRegular;
}

// The C runtime's errno keeps only a coarse mapping; the system's own code says more.
std::string LastFileErrorText() {
    return SystemErrorText(static_cast<int>(GetLastError()));
}

}  // namespace quillpost
