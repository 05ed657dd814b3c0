#include "cli/stored_settings.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "cli/input_error.h"
#include "settings/settings_reader.h"

namespace quillpost {
namespace {

[[noreturn]] void FailToLoad(const std::string& reason) {
    throw InputError("cannot load the settings store reader: " + reason +
                     " (--no-settings does without it)");
}

// The path is made from the executable's own rather than left to a RUNPATH: a sanitizer's dlopen
// wrapper becomes the caller whose RUNPATH the loader searches.
std::string ModulePath() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        FailToLoad("/proc/self/exe: " + error.message());
    }
    return (executable.parent_path() / QUILLPOST_SETTINGS_MODULE).lexically_normal().string();
}

// The module stays loaded until the process ends: Qt Core is not made to be unloaded.
const SettingsReader& LoadReader() {
    void* module = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        FailToLoad(dlerror());
    }
    const auto entry =
        reinterpret_cast<decltype(&QuillpostSettingsReader)>(dlsym(module, kSettingsReaderEntry));
    if (entry == nullptr) {
        FailToLoad(dlerror());
    }
    return *entry();
}

const SettingsReader& Reader() {
    static const SettingsReader& reader = LoadReader();
    return reader;
}

}  // namespace

bool StoredSettingsExist() {
    return Reader().StoreExists();
}

std::string ReadStoredSetting(const std::string& key, const std::string& defaultValue) {
    return Reader().Read(key, defaultValue);
}

}  // namespace quillpost
