#include "app/send_stop.h"

#include <QMessageBox>

namespace quillpost {

bool AskToStopSend(QWidget* owner, bool endOfDataSent) {
    const QString text =
        endOfDataSent ? QString(kMayBeDeliveredText) + ".\nПрекратить ожидание ответа сервера?"
                      : QString("Письмо ещё отправляется. Прервать отправку?");
    QMessageBox box(QMessageBox::Question, "Quillpost", text, QMessageBox::Yes | QMessageBox::No,
                    owner);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace quillpost
