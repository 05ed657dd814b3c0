#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillpost {

// The program's name that makes it act as the sendmail interface, as "--sendmail" does.
inline constexpr const char* kSendmailName = "quillpost-sendmail";

// Reads a whole message on standard input and sends it as it is through the server of the
// settings store, as the sendmail interface does: the recipients are the arguments, and with -t
// also those of To, Cc and Bcc (the Bcc field is removed from the copy sent); the envelope
// sender is -f, else the address of From, else the stored sender, who is then written into a
// From field the message lacks (with -F's name). Text above 127 needs a charset named. Prints
// nothing but failures, unless -v shows the dialogue. Returns the exit status.
int RunSendmail(const std::vector<std::string>& arguments);

// The arguments for RunSendmail when the program is called by kSendmailName or with
// "--sendmail" first; nullopt otherwise.
std::optional<std::vector<std::string>> SendmailArguments(int argc, char* argv[]);

}  // namespace quillpost
