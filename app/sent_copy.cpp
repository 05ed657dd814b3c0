#include "app/sent_copy.h"

#include <QDir>
#include <QFile>

#include "mail_sender/smtp.h"
#include "sent_folder/sent_folder.h"

namespace quillpost {
namespace {

// The path's UTF-8, which on Windows its narrow string is not.
QString PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()),
                             static_cast<qsizetype>(text.size()));
}

}  // namespace

std::optional<QString> KeepSentCopy(const SMTP& smtp) {
    try {
        SaveSentMessage(DefaultSentFolder(), smtp.SentMessage(), smtp.DataReply());
        return std::nullopt;
    } catch (const SentFolderError& error) {
        return QString("Письмо отправлено, но его копию не удалось сохранить в «Отправленные».\n%1")
            .arg(QString::fromUtf8(error.what()));
    }
}

QUrl SentFolderUrl() {
    const QString folder = PathText(DefaultSentFolder());
    if (!QDir(folder).exists() && QDir().mkpath(folder)) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return QUrl::fromLocalFile(folder);
}

}  // namespace quillpost
