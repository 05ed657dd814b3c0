#include "settings/tests/store_home.h"

#include <cstdlib>
#include <filesystem>

namespace quillpost::testing {

StoreHome::StoreHome() : StoreHome("") {}

StoreHome::StoreHome(const std::string& configFolder)
    : config_(configFolder.empty() ? folder_.PathOf("config") : configFolder) {
    std::filesystem::create_directories(config_);
    std::filesystem::create_directories(folder_.PathOf("data"));
    setenv("HOME", folder_.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    setenv("XDG_DATA_HOME", folder_.PathOf("data").c_str(), 1);
}

std::string StoreHome::OtherFiles() const {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(config_)) {
        const std::string name = entry.path().filename().string();
        if (name != "Kestrova.ini") {
            names += name + " ";
        }
    }
    return names;
}

}  // namespace quillpost::testing
