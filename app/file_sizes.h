#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace quillpost {

// A size in bytes as the window shows it: "512 Б", "12,4 КБ", "3,0 МБ", "1,2 ГБ".
QString SizeText(int64_t bytes);

// The size of the file at path, 0 when it cannot be read.
int64_t FileSize(const QString& path);

// The sizes of the files added up.
int64_t TotalSize(const QStringList& paths);

}  // namespace quillpost
