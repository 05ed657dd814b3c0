#include "settings/settings_reader.h"

#include "settings/settings_store.h"

namespace {

constexpr quillpost::SettingsReader kReader{&quillpost::SettingsStoreExists,
                                            &quillpost::ReadSetting};

}  // namespace

extern "C" __attribute__((visibility("default"))) const quillpost::SettingsReader*
QuillpostSettingsReader() {
    return &kReader;
}
