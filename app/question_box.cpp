#include "app/question_box.h"

#include <QMessageBox>

namespace quillpost {

bool AskQuestion(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Question, "Quillpost", text, QMessageBox::Yes | QMessageBox::No,
                    owner);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace quillpost
