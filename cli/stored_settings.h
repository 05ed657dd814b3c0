#pragma once

#include <string>

// The settings store as quillpost-send reads it: through the module that holds the store's Qt
// code (settings/settings_reader.h), loaded from its place beside the executable the first time
// either function is called, so that a run reading no stored value never loads Qt. Both raise
// InputError when the module cannot be loaded.
namespace quillpost {

// Whether the store's file exists yet.
bool StoredSettingsExist();

// The stored text of the key, a password unprotected, else defaultValue.
std::string ReadStoredSetting(const std::string& key, const std::string& defaultValue);

}  // namespace quillpost
