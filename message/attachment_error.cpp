#include "message/attachment_error.h"

namespace quillpost {

AttachmentError::AttachmentError(const std::string& path)
    : MessageError("Не удалось прочитать файл вложения: " + path), path_(path) {}

}  // namespace quillpost
