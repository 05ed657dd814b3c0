#pragma once

#include <string>

// The reading side of the settings store as the loadable module libquillpost_settings.so gives
// it, so that a program can read the store without linking Qt. The module and the programs that
// load it are built together, so the table passes C++ types.
namespace quillpost {

// SettingsStoreExists and ReadSetting of settings_store.h (a password comes unprotected).
struct SettingsReader {
    bool (*StoreExists)();
    std::string (*Read)(const std::string& key, const std::string& defaultValue);
};

// The name of the module's one exported symbol, QuillpostSettingsReader.
inline constexpr char kSettingsReaderEntry[] = "QuillpostSettingsReader";

}  // namespace quillpost

// The module's reader; the table lives as long as the module stays loaded.
extern "C" const quillpost::SettingsReader* QuillpostSettingsReader();
