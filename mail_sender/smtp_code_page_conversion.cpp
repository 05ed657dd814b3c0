#include "mail_sender/smtp.h"
#include "message/code_page_conversion.h"

// The component's code page conversion, offered to its hosts; neither program calls it.
namespace quillpost {

std::string SMTP::Convert(const std::string& strSrc, int32_t nFromCP, int32_t nToCP) {
    return ConvertCodePage(strSrc, nFromCP, nToCP);
}

}  // namespace quillpost
