#include "cli/tests/sender_command.h"

namespace quillpost::testing {

std::map<std::string, std::string> HomeEnvironment(const std::filesystem::path& home) {
    return {{"HOME", home.string()},
            {"XDG_CONFIG_HOME", (home / "config").string()},
            {"XDG_DATA_HOME", (home / "data").string()}};
}

ChildProcess::Result RunSender(const std::vector<std::string>& options,
                               const std::filesystem::path& home, const std::string& input) {
    std::vector<std::string> arguments{QUILLPOST_SEND_PATH};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return ChildProcess(arguments, HomeEnvironment(home)).Finish(input);
}

std::vector<std::string> ServerOptions(uint16_t port) {
    return {"--no-settings", "--server", "127.0.0.1", "--port", std::to_string(port)};
}

std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace quillpost::testing
