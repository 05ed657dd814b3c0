#include "message/code_page_conversion.h"

#include "common/ansi_text.h"
#include "message/code_page_conversion_p.h"

namespace quillpost {

std::string ConvertCodePage(const std::string& strSrc, int32_t nFromCP, int32_t nToCP) {
    // Like the platform's conversion, the work buffers hold 2n bytes: n UTF-16 units, then
    // 2n bytes of output.
    const std::string bytes = ToAnsi(strSrc);
    const auto output = ConvertCodePageBytes(bytes, nFromCP, nToCP, 2 * bytes.size());
    return output ? FromAnsi(*output) : std::string();
}

}  // namespace quillpost
