#include "settings/settings_store.h"

#include "settings/ini_document.h"
#include "settings/password_protection.h"
#include "settings/store_file.h"
#include "settings/store_folders.h"

namespace quillpost {
namespace {

std::string StoreKey(const std::string& key) {
    return "Quorl/" + key;
}

// The user's Kestrova.ini in the configuration folder. Every read takes the file as it is on
// disk, so a save that failed leaves nothing of its values behind in the process.
StoreFile Store() {
    return StoreFile(ConfigFolder(), "Kestrova.ini");
}

std::optional<std::string> StoredText(const std::string& key) {
    const std::optional<std::string> file = Store().Read();
    if (!file) {
        return std::nullopt;
    }
    return IniDocument::Parse(*file).Value(StoreKey(key));
}

}  // namespace

std::optional<std::string> StoredSetting(const std::string& key) {
    std::optional<std::string> value = StoredText(key);
    if (value && key == kPasswordKey) {
        return UnprotectPassword(*value).Password;
    }
    return value;
}

std::string ReadSetting(const std::string& key, const std::string& defaultValue) {
    return StoredSetting(key).value_or(defaultValue);
}

StoredPassword ReadPassword(const std::string& defaultValue) {
    const std::optional<std::string> value = StoredText(kPasswordKey);
    if (!value) {
        return {defaultValue, false};
    }
    UnprotectedPassword opened = UnprotectPassword(*value);
    return {std::move(opened.Password), opened.Unreadable};
}

void WriteSetting(const std::string& key, const std::string& value) {
    WriteSettings({{key, value}});
}

void WriteSettings(const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::pair<std::string, std::string>> stored;
    for (const auto& [key, value] : values) {
        stored.emplace_back(StoreKey(key), key == kPasswordKey ? ProtectPassword(value) : value);
    }
    Store().Update([&](const std::optional<std::string>& old) {
        IniDocument document = old ? IniDocument::Parse(*old) : IniDocument();
        for (const auto& [key, value] : stored) {
            document.SetValue(key, value);
        }
        return document.Text();
    });
}

bool SettingsStoreExists() {
    return Store().Exists();
}

}  // namespace quillpost
