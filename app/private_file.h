#pragma once

#include <QByteArray>
#include <QString>

namespace quillpost {

// The folder of the user's data where the windows keep their files (the password key's folder).
QString UserDataFolder();

// Writes bytes as the whole file at path, readable by the user alone (0600), its folder made for
// the user alone (0700) when missing. The bytes go to a temporary file beside it, which is synced
// to disk and renamed over the old file: a reader, or a crash at any moment, sees the old file or
// the new one, never a part. False when the file cannot be written; the old one is then kept.
bool WritePrivateFile(const QString& path, const QByteArray& bytes);

}  // namespace quillpost
