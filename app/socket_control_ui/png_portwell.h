#pragma once

#include <QWidget>

namespace quillpost {

// The socket control's property page "General": protocol, remote host, remote port and local
// port. It carries no behaviour: it neither reads the selected controls nor applies its fields.
class png_Portwell : public QWidget {
    Q_OBJECT

  public:
    explicit png_Portwell(QWidget* parent = nullptr);
};

}  // namespace quillpost
