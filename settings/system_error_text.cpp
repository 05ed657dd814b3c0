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
        case EEXIST:
            return "файл с таким именем уже есть";
        case EBUSY:
        case ETXTBSY:
            return "файл занят";
        case ENAMETOOLONG:
            return "слишком длинное имя файла";
        case EMFILE:
        case ENFILE:
            return "открыто слишком много файлов";
        case ENOMEM:
            return "не хватает памяти";
        case EFBIG:
            return "файл слишком велик";
        case EMLINK:
            return "в папке слишком много ссылок";
        case EXDEV:
            return "файлы на разных файловых системах";
        case ENOTEMPTY:
            return "папка не пуста";
        case ENOLCK:
            return "не удалось занять файл";
        case EINTR:
            return "операция прервана";
        case EAGAIN:
            return "ресурс временно недоступен";
        case EBADF:
        case EFAULT:
        case EOVERFLOW:
            return "внутренняя ошибка чтения или записи файла";
        case ENXIO:
        case ENODEV:
            return "устройство недоступно";
        case ESTALE:
            return "файл на сетевом диске больше не доступен";
        case ENOTSUP:
            return "файловая система не поддерживает операцию";
        default:
            return "системная ошибка " + std::to_string(error);
    }
}

}  // namespace quillpost
