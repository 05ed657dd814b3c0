// The settings store over arbitrary INI text, and the password protection. The input is the whole
// Kestrova.ini. Every setting must read without failing and survive being written back, alone or
// all together, without changing the others, in a file for the user alone; any text must seal
// and unseal to itself, and unsealing any stored text gives it back or, when it is sealed but
// does not open, nothing.
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "settings/password_protection.h"
#include "settings/settings_store.h"
#include "test_support/temporary_folder.h"

using namespace quillpost;
using fuzz::Require;

namespace {

// Points the configuration and data folders at a temporary home, never the user's own.
struct TemporaryHome {
    testing::TemporaryFolder folder;
    std::filesystem::path store;

    TemporaryHome() {
        const std::filesystem::path config = folder.Path() / "config";
        std::filesystem::create_directories(config / "Kestrova");
        std::filesystem::create_directories(folder.Path() / "data");
        setenv("HOME", folder.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
        store = config / "Kestrova.ini";
    }

    void WriteStore(const std::string& text) const { folder.Write("config/Kestrova.ini", text); }
};

constexpr const char* kMissing = "\x01missing";

std::array<std::string, std::size(kServerSettings)> ReadAll() {
    std::array<std::string, std::size(kServerSettings)> values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = ReadSetting(kServerSettings[i].Key, kMissing);
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static TemporaryHome home;
    const std::string input(reinterpret_cast<const char*>(data), size);

    home.WriteStore(input);
    const auto before = ReadAll();
    const std::size_t rewritten = size % before.size();
    if (before[rewritten] != kMissing) {
        WriteSetting(kServerSettings[rewritten].Key, before[rewritten]);
        Require(SettingsStoreExists(), "the store exists once written");
        Require(ReadAll() == before, "a setting written back reads the same, the others too");
    }
    std::vector<std::pair<std::string, std::string>> all;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != kMissing) {
            all.emplace_back(kServerSettings[i].Key, before[i]);
        }
    }
    WriteSettings(all);
    Require(ReadAll() == before, "the settings written whole read the same");
    struct stat file {};
    Require(stat(home.store.c_str(), &file) == 0 && (file.st_mode & 077) == 0,
            "the store is for the user alone");

    const std::string sealed = ProtectPassword(input);
    Require(sealed.find(input) == std::string::npos || input.size() < 8,
            "the sealed text does not show the password");
    const UnprotectedPassword opened = UnprotectPassword(sealed);
    Require(opened.Password == input && !opened.Unreadable, "a sealed password unseals to itself");
    const UnprotectedPassword stored = UnprotectPassword(input);
    // No input forges a value sealed under this user's key.
    if (input.starts_with(kSealedMarker)) {
        Require(stored.Unreadable && stored.Password.empty(),
                "a sealed text that does not open gives no password");
    } else {
        Require(!stored.Unreadable && stored.Password == input, "a plain text is the password");
    }
    return 0;
}
