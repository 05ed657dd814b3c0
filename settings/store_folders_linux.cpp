#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "settings/store_folders.h"

namespace quillpost {
namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return home;
    }
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// The XDG base folder named by the variable, or the fallback under the home folder; a relative
// path in the variable is ignored, as the XDG base directory rules ask.
std::string BaseFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    return HomeFolder() + underHome;
}

}  // namespace

std::string ConfigFolder() {
    return BaseFolder("XDG_CONFIG_HOME", "/.config");
}

std::string KeyFolder() {
    return BaseFolder("XDG_DATA_HOME", "/.local/share") + "/Kestrova";
}

}  // namespace quillpost
