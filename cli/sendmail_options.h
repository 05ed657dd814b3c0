#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/send_options.h"

// The command line of the sendmail interface, which cron, git send-email, mutt and PHP's mail()
// speak: the options that matter to a sender that hands a ready message to one server; the
// server and the account come from the settings store.
namespace quillpost {

struct SendmailOptions {
    bool HeaderRecipients = false;  // -t: the recipients are read from To, Cc and Bcc as well
    bool DotEndsInput = true;       // without -i or -oi a line of a lone "." ends the input
    std::optional<std::string> EnvelopeSender;  // -f, else the message's From
    std::optional<std::string> FullName;        // -F: for a From added to a message without one
    Transcript Dialogue = Transcript::Hidden;   // -v
    std::vector<std::string> Recipients;        // the arguments after the options
};

// Parses the arguments after the program's name, "--sendmail" left out. Other -o options and -B
// (delivery and body-type hints a local queue would take) are accepted and have no effect.
std::variant<SendmailOptions, UsageError> ParseSendmailCommandLine(
    const std::vector<std::string>& arguments);

}  // namespace quillpost
