#include <windows.h>
// windows.h first: shlobj.h needs its types.
#include <shlobj.h>

#include "common/utf16_win.h"
#include "settings/store_folders.h"

namespace quillpost {

// "Kestrova" in the user's roaming application data folder, which follows the user between the
// machines of a domain and is readable by the user alone. The store's lock file sits there too.
std::string ConfigFolder() {
    wchar_t* folder = nullptr;
    const bool found = SUCCEEDED(
        SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &folder));
    const std::string path = found ? Utf8FromUtf16(folder) + "\\Kestrova" : std::string();
    CoTaskMemFree(folder);
    return path;
}

}  // namespace quillpost
