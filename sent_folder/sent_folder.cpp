#include "sent_folder/sent_folder.h"

#include <chrono>

#include "message/message_error.h"
#include "message/random_hex.h"

#include "sent_folder/sent_folder_p.h"

namespace quillpost {
namespace {

// RFC 5322, section 2.1.1.
constexpr std::size_t kLongestLine = 998;
constexpr std::string_view kField = "X-Quillpost-Server-Reply: ";

// A name no other letter of this or another process has (Maildir: time, process, random, host).
std::string UniqueName() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::string hostName = detail::HostName();
    // "/" and ":" have meanings of their own in a Maildir name.
    for (char& c : hostName) {
        c = c == '/' || c == ':' ? '_' : c;
    }
    std::string random;
    try {
        random = RandomHex(8);
    } catch (const MessageError& error) {
        throw SentFolderError("Не удалось сохранить письмо в «Отправленные»: " +
                              std::string(error.what()));
    }
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count()) + ".P" +
           std::to_string(detail::ProcessId()) + "R" + random + "." + hostName;
}

}  // namespace

namespace detail {

void FailSaving(const std::string& what, const std::filesystem::path& path,
                const std::string& reason) {
    const std::u8string name = path.u8string();
    throw SentFolderError("Не удалось сохранить письмо в «Отправленные»: " + what + " «" +
                          std::string(name.begin(), name.end()) + "»: " + reason + ".");
}

}  // namespace detail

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
    const std::string name = UniqueName();
    const std::filesystem::path written = folder / "tmp" / name;
    detail::WriteNewFile(written, ServerReplyHeader(reply), message);
    const std::filesystem::path kept = folder / "cur" / (name + detail::kInfoSeparator + "2,S");
    detail::MoveInto(written, kept);
    return kept;
}

}  // namespace quillpost
