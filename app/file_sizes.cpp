#include "app/file_sizes.h"

#include <QFileInfo>
#include <QLocale>

namespace quillpost {

QString SizeText(int64_t bytes) {
    static const char* const kUnits[] = {"КБ", "МБ", "ГБ"};
    if (bytes < 1024) {
        return QString("%1 Б").arg(bytes);
    }
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    for (; value >= 1024 && unit < 2; ++unit) {
        value /= 1024;
    }
    return QLocale(QLocale::Russian).toString(value, 'f', 1) + " " + kUnits[unit];
}

int64_t FileSize(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

int64_t TotalSize(const QStringList& paths) {
    int64_t total = 0;
    for (const QString& path : paths) {
        total += FileSize(path);
    }
    return total;
}

}  // namespace quillpost
