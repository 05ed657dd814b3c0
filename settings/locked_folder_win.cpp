#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h first: shlobj.h needs its types.
#include <shlobj.h>

#include <algorithm>

#include "common/utf16_win.h"
#include "settings/locked_folder.h"
#include "settings/settings_store.h"
#include "settings/system_error_text.h"

// A folder cannot be locked on Windows: the lock is LockFileEx on the file "folder.lock" inside
// it, which the system releases when the process that holds it ends. The descriptor is the C
// runtime's for that file's handle.
namespace quillpost {
namespace {

constexpr wchar_t kLockName[] = L"folder.lock";

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw SettingsStoreError(what + " " + path + ": " +
                             SystemErrorText(static_cast<int>(GetLastError())) + ".");
}

std::wstring NativePath(const std::string& path) {
    std::wstring wide = Utf16FromUtf8(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

}  // namespace

LockedFolder::LockedFolder(const std::string& path) {
    const std::wstring folder = NativePath(path);
    const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) {
        SetLastError(static_cast<DWORD>(made));
        Fail("Не удалось создать папку", path);
    }
    const HANDLE lock = CreateFileW(
        (folder + L"\\" + kLockName).c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
        Fail("Не удалось открыть папку", path);
    }
    OVERLAPPED whole{};
    if (!LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        const DWORD error = GetLastError();
        CloseHandle(lock);
        SetLastError(error);
        Fail("Не удалось занять папку", path);
    }
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(lock), _O_RDWR);
    if (fd_ < 0) {
        CloseHandle(lock);
        Fail("Не удалось занять папку", path);
    }
}

LockedFolder::~LockedFolder() {
    _close(fd_);  // closes the handle, which releases the lock
}

// The folder is the one that holds the lock file.
void LockedFolder::RemoveLeftovers(const std::string& prefix, const std::string& suffix) const {
    const auto lock = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    std::wstring lockPath(MAX_PATH, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(lock, lockPath.data(), static_cast<DWORD>(lockPath.size()), 0);
    if (length == 0 || length >= lockPath.size()) {
        return;
    }
    lockPath.resize(length);
    const std::wstring folder = lockPath.substr(0, lockPath.rfind(L'\\'));
    WIN32_FIND_DATAW entry;
    const HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string name = Utf8FromUtf16(entry.cFileName);
        if (name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
            name.ends_with(suffix)) {
            DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
        }
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
}

}  // namespace quillpost
