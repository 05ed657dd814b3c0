#include "app/socket_control_ui/frm_about_portwell.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/twips.h"

namespace quillpost {

frmAbout_Portwell::frmAbout_Portwell(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle("About Kestrova Winsock Control");
    setFixedSize(TwipsSize(5850, 1575));

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setGeometry(TwipsRect(360, 360, 240, 240));
    image->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(image->size()));

    const char* texts[] = {"Kestrova Winsock ActiveX Control", "Version 1.11.2004"};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(texts[i], this);
        label->setObjectName(QString("Label1(%1)").arg(i));
        label->setGeometry(TwipsRect(1080, 360 + 360 * i, 3495, 255));
    }

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("Command1");
    ok->setGeometry(TwipsRect(4560, 360, 735, 375));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace quillpost
