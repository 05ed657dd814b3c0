#include "sent_folder/sent_folder.h"

#include <algorithm>

#include "sent_folder/sent_folder_p.h"

namespace quillpost {
namespace {

// RFC 5322, section 2.1.1.
constexpr std::size_t kLongestLine = 998;
constexpr std::string_view kField = "X-Quillpost-Server-Reply: ";

}  // namespace

std::string ServerReplyHeader(std::string_view reply) {
    while (reply.ends_with('\n') || reply.ends_with('\r')) {
        reply.remove_suffix(1);
    }
    std::string header(kField);
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        const auto byte = static_cast<unsigned char>(reply[i]);
        if (reply[i] == '\n') {
            header += "\r\n ";
            lineStart = header.size() - 1;
        } else if (header.size() - lineStart < kLongestLine) {
            header.push_back(byte < 0x20 || byte == 0x7F ? ' ' : reply[i]);
        }
    }
    // A CR before a line feed became a space; the folded lines do not end with one.
    for (std::size_t at; (at = header.find(" \r\n")) != std::string::npos;) {
        header.erase(at, 1);
    }
    return header + "\r\n";
}

std::filesystem::path SaveSentMessage(const std::filesystem::path& folder, const Bytes& message,
                                      std::string_view reply) {
    for (const char* part : {"", "cur", "new", "tmp"}) {
        detail::MakePrivateFolder(folder / part);
    }
    const std::string name = detail::UniqueName();
    const std::filesystem::path written = folder / "tmp" / name;
    detail::WriteNewFile(written, ServerReplyHeader(reply), message);
    const std::filesystem::path kept = folder / "cur" / (name + ":2,S");
    detail::MoveInto(written, kept);
    return kept;
}

}  // namespace quillpost
