#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace quillpost {

// A modal box titled "Quillpost" with that icon, the text and "OK"; returns once it is closed.
// The text is shown as plain text: it may carry a server's or a certificate's words, and markup
// in them must show as the characters it is, never as a link or formatting.
void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& text);

// A modal question titled "Quillpost" with the question icon, the text as plain text, "Yes" and
// "No" (the default); true when the user chose "Yes", false for "No" or a closed box.
bool AskYesNo(QWidget* owner, const QString& text);

}  // namespace quillpost
