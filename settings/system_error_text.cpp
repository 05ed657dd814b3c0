#include "settings/system_error_text.h"

#include <cerrno>

namespace quillpost {

std::string SystemErrorText(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "нет доступа";
        case ENOENT:
            return "нет такого файла или папки";
        case ENOTDIR:
            return "часть пути не является папкой";
        case EISDIR:
            return "на этом месте папка";
        case ELOOP:
            return "на этом месте символическая ссылка";
        case EROFS:
            return "файловая система доступна только для чтения";
        case ENOSPC:
            return "на диске нет места";
        case EDQUOT:
            return "превышена дисковая квота";
        case EIO:
            return "ошибка ввода-вывода";
        case EINVAL:
            return "файл повреждён";
        default:
            return "системная ошибка " + std::to_string(error);
    }
}

}  // namespace quillpost
