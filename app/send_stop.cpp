#include "app/send_stop.h"

#include "app/question_box.h"

namespace quillpost {

bool AskToStopSend(QWidget* owner, bool endOfDataSent) {
    return AskQuestion(owner,
                       endOfDataSent
                           ? QString(kMayBeDeliveredText) + ".\nПрекратить ожидание ответа сервера?"
                           : QString("Письмо ещё отправляется. Прервать отправку?"));
}

}  // namespace quillpost
