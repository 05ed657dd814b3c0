#include "app/settings_store.h"

#include <QFileInfo>
#include <QSettings>

#include "app/password_protection.h"

namespace quillpost {
namespace {

constexpr char kPasswordKey[] = "AuthPassword";

QString StoreKey(const std::string& key) {
    return "Quorl/" + QString::fromStdString(key);
}

// The user's Kestrova.ini in the configuration folder ($XDG_CONFIG_HOME or ~/.config).
QSettings OpenStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Kestrova");
}

}  // namespace

std::string ReadSetting(const std::string& key, const std::string& defaultValue) {
    const QSettings store = OpenStore();
    const QVariant value = store.value(StoreKey(key));
    if (!value.isValid()) {
        return defaultValue;
    }
    const std::string text = value.toString().toStdString();
    return key == kPasswordKey ? UnprotectPassword(text) : text;
}

void WriteSetting(const std::string& key, const std::string& value) {
    const std::string stored = key == kPasswordKey ? ProtectPassword(value) : value;
    QSettings store = OpenStore();
    store.setValue(StoreKey(key), QString::fromStdString(stored));
    store.sync();
    // A format error comes from reading a malformed line elsewhere in the file; the value was
    // written all the same. Only an access error means it was not.
    if (store.status() == QSettings::AccessError) {
        throw SettingsStoreError("cannot write the setting \"" + key + "\" to " +
                                 store.fileName().toStdString());
    }
}

bool SettingsStoreExists() {
    return QFileInfo::exists(OpenStore().fileName());
}

}  // namespace quillpost
