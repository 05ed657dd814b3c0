#pragma once

#include <QTemporaryDir>

namespace quillpost {

// Points HOME, XDG_CONFIG_HOME and XDG_DATA_HOME at a fresh temporary folder for the life of the
// object, so tests never touch the real user's settings. Create it before the QApplication.
class TemporaryHome {
  public:
    TemporaryHome();

    QString ConfigFolder() const { return folder_.path() + "/config"; }
    QString DataFolder() const { return folder_.path() + "/data"; }

  private:
    QTemporaryDir folder_;
};

}  // namespace quillpost
