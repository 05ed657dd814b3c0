#pragma once

#include <QDialog>

namespace quillpost {

// The socket control's About box: its name and version and an "OK" button, the default one,
// that closes the box. It has no close box and no system menu.
class frmAbout_Portwell : public QDialog {
    Q_OBJECT

  public:
    explicit frmAbout_Portwell(QWidget* parent = nullptr);
};

}  // namespace quillpost
