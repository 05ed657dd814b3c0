#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/bytes.h"

// A copy of every sent letter, kept as a Maildir (one RFC 5322 file a letter, in cur/ and marked
// seen) that any mail reader opens.
namespace quillpost {

// The copy could not be kept. what() is the Russian text shown to the user, naming the folder or
// file and the system's reason.
class SentFolderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Keeps one letter in the Maildir folder and returns the path of its file. The folder and its
// cur/, new/ and tmp/ are created when missing, each for the user alone (0700; on Windows a DACL
// for the user alone). The file holds the line "X-Quillpost-Server-Reply: " with the server's
// reply to the letter (its lines folded, control characters turned into spaces), then message
// exactly as the server took it. It is written whole under tmp/ (for the user alone, flushed to
// disk) and only then moved to cur/ with the seen flag (":2,S"; ";2,S" on Windows, whose file
// names cannot hold ':'), so a reader never meets half a letter: a process killed while writing
// leaves a file in tmp/ alone. Throws SentFolderError.
std::filesystem::path SaveSentMessage(const std::filesystem::path& folder, const Bytes& message,
                                      std::string_view reply);

// The folder "Отправленные" in the user's data folder (where the settings keep their own files:
// $XDG_DATA_HOME, or ~/.local/share, then "Kestrova"; on Windows "Kestrova" in the local
// application data, where the windows keep theirs).
std::filesystem::path DefaultSentFolder();

// The header line that carries the reply, with its CR LF.
std::string ServerReplyHeader(std::string_view reply);

}  // namespace quillpost
