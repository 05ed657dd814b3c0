#include <windows.h>

#include <algorithm>

#include "common/user_only_access_win.h"
#include "common/utf16_win.h"
#include "settings/locked_folder.h"
#include "settings/settings_store.h"
#include "settings/store_file.h"
#include "settings/system_error_text.h"

namespace quillpost {
namespace {

constexpr char kTemporarySuffix[] = ".new";

[[noreturn]] void FailToWrite(const std::string& path) {
    throw SettingsStoreError("Не удалось записать файл настроек " + path + ": " +
                             SystemErrorText(static_cast<int>(GetLastError())) + ".");
}

std::wstring NativePath(const std::string& path) {
    std::wstring wide = Utf16FromUtf8(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

// The whole file, nullopt when it does not exist; `failed` when it exists and cannot be read
// (GetLastError tells why).
std::optional<std::string> ReadWhole(const std::string& path, bool& failed) {
    failed = false;
    const HANDLE file = CreateFileW(NativePath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        failed = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    std::string bytes;
    char buffer[8192];
    DWORD got = 0;
    while ((failed = !ReadFile(file, buffer, sizeof buffer, &got, nullptr)) == false && got > 0) {
        bytes.append(buffer, got);
    }
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return failed ? std::nullopt : std::optional(bytes);
}

// Writes every byte into the new file and makes them durable before it is closed.
bool WriteDurably(HANDLE file, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
            return false;
        }
        done += wrote;
    }
    return FlushFileBuffers(file);
}

}  // namespace

StoreFile::StoreFile(std::string folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)) {}

std::optional<std::string> StoreFile::Read() const {
    bool failed = false;
    return ReadWhole(Path(), failed);
}

bool StoreFile::Exists() const {
    return GetFileAttributesW(NativePath(Path()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk, and replaces a link in the
// file's place rather than what it points to.
void StoreFile::Update(
    const std::function<std::string(const std::optional<std::string>&)>& update) const {
    const std::string path = Path();
    const LockedFolder folder(folder_);
    folder.RemoveLeftovers(name_ + ".", kTemporarySuffix);

    bool failed = false;
    const std::optional<std::string> old = ReadWhole(path, failed);
    // The old values cannot be kept when they cannot be read: nothing is written.
    if (failed) {
        FailToWrite(path);
    }
    const std::string bytes = update(old);

    const std::wstring temporary =
        NativePath(path + "." + std::to_string(GetCurrentProcessId()) + kTemporarySuffix);
    UserOnlyAccess access;
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, access.Attributes(),
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FailToWrite(path);
    }
    bool written = WriteDurably(file, bytes);
    DWORD error = GetLastError();
    CloseHandle(file);
    if (written && !MoveFileExW(temporary.c_str(), NativePath(path).c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        written = false;
        error = GetLastError();
    }
    if (!written) {
        DeleteFileW(temporary.c_str());
        SetLastError(error);
        FailToWrite(path);
    }
}

}  // namespace quillpost
