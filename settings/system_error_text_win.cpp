#include <windows.h>

#include "settings/system_error_text.h"

// On Windows the store's calls report GetLastError() values: those are what is described here.
namespace quillpost {

std::string SystemErrorText(int error) {
    switch (static_cast<DWORD>(error)) {
        case ERROR_ACCESS_DENIED:
            return "нет доступа";
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return "нет такого файла или папки";
        case ERROR_DIRECTORY:
            return "часть пути не является папкой";
        case ERROR_WRITE_PROTECT:
            return "файловая система доступна только для чтения";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "на диске нет места";
        case ERROR_NOT_ENOUGH_QUOTA:
            return "превышена дисковая квота";
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_IO_DEVICE:
            return "ошибка ввода-вывода";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return "файл с таким именем уже есть";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return "файл занят";
        case ERROR_FILENAME_EXCED_RANGE:
            return "слишком длинное имя файла";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "открыто слишком много файлов";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return "не хватает памяти";
        case ERROR_NOT_SAME_DEVICE:
            return "файлы на разных файловых системах";
        case ERROR_DIR_NOT_EMPTY:
            return "папка не пуста";
        case ERROR_NOT_READY:
        case ERROR_DEV_NOT_EXIST:
            return "устройство недоступно";
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
            return "файл на сетевом диске больше не доступен";
        case ERROR_NOT_SUPPORTED:
            return "файловая система не поддерживает операцию";
        default:
            return "системная ошибка " + std::to_string(error);
    }
}

}  // namespace quillpost
