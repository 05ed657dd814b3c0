#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quillpost {

// The letter being written in the compose window, as it is kept between runs.
struct Draft {
    QString To;
    QString Cc;
    QString Bcc;
    QString Subject;
    QString Body;
    QStringList Files;
    int Priority = 1;  // the position in "Приоритет:", 0 low to 2 high
    bool ReadReceipt = false;

    bool operator==(const Draft&) const = default;
};

// The draft file in the user's data folder: one JSON object, written whole or not at all
// (WritePrivateFile), readable by the user alone.
QString DraftPath();

// The stored draft; nullopt when there is none or the file is no draft.
std::optional<Draft> LoadDraft();

// Replaces the stored draft; false when it cannot be written.
bool SaveDraft(const Draft& draft);

// Forgets the stored draft.
void RemoveDraft();

}  // namespace quillpost
