#pragma once

#include <QString>

#include "test_support/temporary_folder.h"

namespace quillpost {

// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR at a fresh temporary folder for
// the life of the object, so tests never touch the real user's settings and Qt leaves no runtime
// folder of its own behind. Create it before the QApplication.
class TemporaryHome {
  public:
    TemporaryHome();

    QString ConfigFolder() const { return Folder() + "/config"; }
    QString DataFolder() const { return Folder() + "/data"; }
    QString RuntimeFolder() const { return Folder() + "/runtime"; }

  private:
    QString Folder() const { return QString::fromStdString(folder_.Path().string()); }

    testing::TemporaryFolder folder_;
};

}  // namespace quillpost
