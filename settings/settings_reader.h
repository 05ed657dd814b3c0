#pragma once

#include <string>

// The reading side of the settings store (settings_store.h) as the loadable module
// libquillpost_settings.so exposes it, so that a program can read the store without linking Qt.
// The module and the programs that load it are built together, so the table passes C++ types.
namespace quillpost {

struct SettingsReader {
    // SettingsStoreExists.
    bool (*StoreExists)();
    // ReadSetting: the stored text of the key, a password unprotected, else defaultValue.
    std::string (*Read)(const std::string& key, const std::string& defaultValue);
};

// The name of the module's one exported symbol, QuillpostSettingsReader.
inline constexpr char kSettingsReaderEntry[] = "QuillpostSettingsReader";

}  // namespace quillpost

// The module's reader; the table lives as long as the module stays loaded.
extern "C" const quillpost::SettingsReader* QuillpostSettingsReader();
