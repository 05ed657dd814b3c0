#include "settings/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>

#include "settings/password_protection.h"
#include "settings/system_error_text.h"

namespace quillpost {
namespace {

QString StoreKey(const std::string& key) {
    return "Quorl/" + QString::fromStdString(key);
}

// The user's Kestrova.ini in the configuration folder ($XDG_CONFIG_HOME or ~/.config).
QSettings OpenStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Kestrova");
}

[[noreturn]] void FailToWrite(const QString& path, const std::string& reason) {
    throw SettingsStoreError("Не удалось записать файл настроек " + path.toStdString() + ": " +
                             reason + ".");
}

// The store replaces its file whole and keeps the mode of the file it replaces, so a file made
// here for the user alone stays that way. Returns whether the file was made here.
bool MakeFileForTheUserAlone(const QString& path) {
    if (QFileInfo::exists(path)) {
        if (chmod(QFile::encodeName(path).constData(), 0600) != 0) {
            FailToWrite(path, SystemErrorText(errno));
        }
        return false;
    }
    QDir().mkpath(QFileInfo(path).path());
    const int fd = open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        FailToWrite(path, SystemErrorText(errno));
    }
    close(fd);
    return true;
}

}  // namespace

std::optional<std::string> StoredSetting(const std::string& key) {
    const QVariant value = OpenStore().value(StoreKey(key));
    if (!value.isValid()) {
        return std::nullopt;
    }
    if (key == kPasswordKey) {
        return UnprotectPassword(value.toString().toStdString()).Password;
    }
    return value.toString().toStdString();
}

std::string ReadSetting(const std::string& key, const std::string& defaultValue) {
    return StoredSetting(key).value_or(defaultValue);
}

StoredPassword ReadPassword(const std::string& defaultValue) {
    const QVariant value = OpenStore().value(StoreKey(kPasswordKey));
    if (!value.isValid()) {
        return {defaultValue, false};
    }
    UnprotectedPassword opened = UnprotectPassword(value.toString().toStdString());
    return {std::move(opened.Password), opened.Unreadable};
}

void WriteSetting(const std::string& key, const std::string& value) {
    WriteSettings({{key, value}});
}

void WriteSettings(const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::pair<QString, QString>> stored;
    for (const auto& [key, value] : values) {
        stored.emplace_back(
            StoreKey(key),
            QString::fromStdString(key == kPasswordKey ? ProtectPassword(value) : value));
    }
    QSettings store = OpenStore();
    const QString path = store.fileName();
    if (QFileInfo(path).isDir()) {
        FailToWrite(path, SystemErrorText(EISDIR));
    }
    const bool madeHere = MakeFileForTheUserAlone(path);
    for (const auto& [key, value] : stored) {
        store.setValue(key, value);
    }
    store.sync();
    // A format error comes from reading a malformed line elsewhere in the file; the values were
    // written all the same. Only an access error means they were not.
    if (store.status() == QSettings::AccessError) {
        if (madeHere) {
            QFile::remove(path);
        }
        FailToWrite(path, SystemErrorText(EACCES));
    }
}

bool SettingsStoreExists() {
    return QFileInfo::exists(OpenStore().fileName());
}

}  // namespace quillpost
