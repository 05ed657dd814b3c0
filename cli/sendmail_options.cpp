#include "cli/sendmail_options.h"

#include <string_view>

namespace quillpost {
namespace {

// The value of an option that takes one: the rest of the argument ("-fme@x"), else the next.
std::optional<std::string> ValueOf(const std::vector<std::string>& arguments, std::size_t& i) {
    if (arguments[i].size() > 2) {
        return arguments[i].substr(2);
    }
    if (i + 1 >= arguments.size()) {
        return std::nullopt;
    }
    return arguments[++i];
}

}  // namespace

std::variant<SendmailOptions, UsageError> ParseSendmailCommandLine(
    const std::vector<std::string>& arguments) {
    SendmailOptions options;
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--") {
            ++i;
            break;
        }
        if (!argument.starts_with('-') || argument.size() < 2) {
            break;
        }
        const char option = argument[1];
        if (option == 't' && argument.size() == 2) {
            options.HeaderRecipients = true;
        } else if ((option == 'i' && argument.size() == 2) || argument == "-oi") {
            options.DotEndsInput = false;
        } else if (argument == "-bm") {
            // Deliver the message read: what this interface does anyway.
        } else if (option == 'v' && argument.size() == 2) {
            options.Dialogue = Transcript::Shown;
        } else if (option == 'o' || option == 'B') {
            if (argument.size() == 2 && !ValueOf(arguments, i)) {
                return UsageError{"параметру «" + std::string(argument) + "» нужно значение"};
            }
        } else if (option == 'f' || option == 'F') {
            std::optional<std::string> value = ValueOf(arguments, i);
            if (!value) {
                return UsageError{"параметру «-" + std::string{option} + "» нужно значение"};
            }
            (option == 'f' ? options.EnvelopeSender : options.FullName) = std::move(value);
        } else {
            return UsageError{"неизвестный параметр «" + std::string(argument) + "»"};
        }
    }
    options.Recipients.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
    return options;
}

}  // namespace quillpost
