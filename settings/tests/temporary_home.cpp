#include "settings/tests/temporary_home.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <stdexcept>

namespace quillpost {

TemporaryHome::TemporaryHome() {
    if (!QDir().mkpath(ConfigFolder()) || !QDir().mkpath(DataFolder()) ||
        !QDir().mkpath(RuntimeFolder()) ||
        !QFile::setPermissions(RuntimeFolder(),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        throw std::runtime_error("cannot create a temporary home");
    }
    setenv("HOME", Folder().toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", ConfigFolder().toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", DataFolder().toUtf8().constData(), 1);
    setenv("XDG_RUNTIME_DIR", RuntimeFolder().toUtf8().constData(), 1);
}

}  // namespace quillpost
