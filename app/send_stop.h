#pragma once

#include <QString>

class QWidget;

namespace quillpost {

// What the progress window says when a send is stopped after the end of data went out: the
// server may have stored the letter, so sending it again may give a copy.
inline constexpr char kMayBeDeliveredText[] =
    "Письмо, возможно, уже доставлено: сервер получил его целиком, но не ответил";

// Asks whether to stop the send under way, as the user closes the progress window; after the end
// of data the question says that the letter may already be delivered. True for "Да".
bool AskToStopSend(QWidget* owner, bool endOfDataSent);

}  // namespace quillpost
