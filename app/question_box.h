#pragma once

#include <QString>

class QWidget;

namespace quillpost {

// A modal question titled "Quillpost" with "Да" and "Нет", "Нет" the default; the text shown as
// plain text. True once the user chose "Да".
bool AskQuestion(QWidget* owner, const QString& text);

}  // namespace quillpost
