#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace quillpost {

class SMTP;

// Keeps the letter the server has just accepted (SentMessage, with DataReply) in the sent folder
// "Отправленные" (DefaultSentFolder); the Russian text that says why it could not, else nullopt.
std::optional<QString> KeepSentCopy(const SMTP& smtp);

// The sent folder as a file URL, the folder made for the user alone when missing, so that a file
// manager can open it before the first letter has gone.
QUrl SentFolderUrl();

}  // namespace quillpost
