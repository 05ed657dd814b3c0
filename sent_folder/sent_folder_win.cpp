#include <windows.h>
// windows.h first: shlobj.h needs its types.
#include <shlobj.h>

#include <algorithm>
#include <string>

#include "common/user_only_access_win.h"
#include "common/utf16_win.h"
#include "sent_folder/sent_folder.h"
#include "sent_folder/sent_folder_p.h"
#include "settings/system_error_text.h"

namespace quillpost {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
    detail::FailSaving(what, path, SystemErrorText(static_cast<int>(GetLastError())));
}

// The path as the wide calls take it, with the system's own separators.
std::wstring NativePath(const std::filesystem::path& path) {
    std::wstring wide = path.native();
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

// Writes every byte, as many calls as the system needs.
bool WriteAll(HANDLE file, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(file, bytes, chunk, &wrote, nullptr) || wrote == 0) {
            return false;
        }
        bytes += wrote;
        size -= wrote;
    }
    return true;
}

}  // namespace

// The local application data folder, where the windows keep their own files.
std::filesystem::path DefaultSentFolder() {
    wchar_t* data = nullptr;
    const bool found =
        SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &data));
    const std::filesystem::path base =
        found ? std::filesystem::path(data) : std::filesystem::path();
    CoTaskMemFree(data);
    return base / L"Kestrova" / L"Отправленные";
}

namespace detail {

// ':' would name a stream of the file on NTFS.
const char kInfoSeparator = ';';

// Every missing parent too, each for the user alone: on a fresh account even the data folder may
// not exist yet. Made from the first that exists down, as a drive's root cannot be made.
void MakePrivateFolder(const std::filesystem::path& folder) {
    UserOnlyAccess access;
    if (CreateDirectoryW(NativePath(folder).c_str(), access.Attributes()) ||
        GetLastError() == ERROR_ALREADY_EXISTS) {
        return;
    }
    const std::filesystem::path parent = folder.parent_path();
    if (GetLastError() == ERROR_PATH_NOT_FOUND && !parent.empty() && parent != folder) {
        MakePrivateFolder(parent);
        if (CreateDirectoryW(NativePath(folder).c_str(), access.Attributes()) ||
            GetLastError() == ERROR_ALREADY_EXISTS) {
            return;
        }
    }
    Fail("не удалось создать папку", folder);
}

std::string HostName() {
    wchar_t host[256];
    DWORD size = sizeof host / sizeof host[0];
    return GetComputerNameExW(ComputerNameDnsHostname, host, &size)
               ? Utf8FromUtf16(std::wstring_view(host, size))
               : "localhost";
}

unsigned long ProcessId() {
    return GetCurrentProcessId();
}

void WriteNewFile(const std::filesystem::path& path, std::string_view head, const Bytes& body) {
    UserOnlyAccess access;
    const std::wstring name = NativePath(path);
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, access.Attributes(), CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail("не удалось создать файл", path);
    }
    if (!WriteAll(file, reinterpret_cast<const unsigned char*>(head.data()), head.size()) ||
        !WriteAll(file, body.data(), body.size()) || !FlushFileBuffers(file)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        DeleteFileW(name.c_str());
        SetLastError(error);
        Fail("не удалось записать файл", path);
    }
    CloseHandle(file);
}

// MOVEFILE_WRITE_THROUGH returns only once the move is on the disk.
void MoveInto(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!MoveFileExW(NativePath(from).c_str(), NativePath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(NativePath(from).c_str());
        SetLastError(error);
        Fail("не удалось перенести файл в", to);
    }
}

}  // namespace detail
}  // namespace quillpost
