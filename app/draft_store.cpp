#include "app/draft_store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/private_file.h"

namespace quillpost {

QString DraftPath() {
    return UserDataFolder() + "/draft.json";
}

std::optional<Draft> LoadDraft() {
    QFile file(DraftPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    Draft draft;
    draft.To = object["to"].toString();
    draft.Cc = object["cc"].toString();
    draft.Bcc = object["bcc"].toString();
    draft.Subject = object["subject"].toString();
    draft.Body = object["body"].toString();
    for (const QJsonValue& file : object["files"].toArray()) {
        draft.Files << file.toString();
    }
    draft.Priority = std::clamp(object["priority"].toInt(1), 0, 2);
    draft.ReadReceipt = object["readReceipt"].toBool();
    return draft;
}

bool SaveDraft(const Draft& draft) {
    const QJsonObject object{
        {"to", draft.To},
        {"cc", draft.Cc},
        {"bcc", draft.Bcc},
        {"subject", draft.Subject},
        {"body", draft.Body},
        {"files", QJsonArray::fromStringList(draft.Files)},
        {"priority", draft.Priority},
        {"readReceipt", draft.ReadReceipt},
    };
    return WritePrivateFile(DraftPath(), QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void RemoveDraft() {
    QFile::remove(DraftPath());
}

}  // namespace quillpost
