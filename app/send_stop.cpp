#include "app/send_stop.h"

#include "app/message_box.h"

namespace quillpost {

bool AskToStopSend(QWidget* owner, bool endOfDataSent) {
    return AskYesNo(owner, endOfDataSent ? QString(kMayBeDeliveredText) +
                                               ".\nПрекратить ожидание ответа сервера?"
                                         : QString("Письмо ещё отправляется. Прервать отправку?"));
}

}  // namespace quillpost
