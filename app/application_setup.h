#pragma once

#include <QIcon>

class QApplication;

namespace quillpost {

// What every run of the windows shares, set once after the QApplication is made: the program's
// name and desktop file (which Wayland compositors match the window to), its icon, Qt's own
// Russian translations whatever the machine's locale (file dialogs, context menus, standard
// buttons), and the controls' font for menus and message boxes too. Returns false when Qt's
// Russian translations are not installed (the windows still work, Qt's texts stay English).
bool SetUpApplication(QApplication& application);

// The program's icon at every size it is drawn at (16 to 256 pixels).
QIcon ProgramIcon();

}  // namespace quillpost
