#include "socket_control/error_source_p.h"
#include "socket_control/winsock.h"

namespace quillpost {

void Winsock::PeekData(TypedValue& varData, std::optional<int32_t> varType,
                       std::optional<int32_t> maxLen) {
    RunWithSource("CSocket.PeekData", [&] { ReadFromBuffer(varData, false, varType, maxLen); });
}

}  // namespace quillpost
