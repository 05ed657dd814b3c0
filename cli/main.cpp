// quillpost-send: the Quillpost sender as a command. It fills the same SMTP component the compose
// window fills, in the same order, and either prints the message or sends it.
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/exit_status.h"
#include "cli/file_inputs.h"
#include "cli/fill_component.h"
#include "cli/process_setup.h"
#include "cli/provider_server.h"
#include "cli/send_dialogue.h"
#include "cli/send_options.h"
#include "common/secret_memory.h"
#include "mail_sender/smtp.h"

namespace quillpost {
namespace {

void PrintError(std::string_view text) {
    std::fprintf(stderr, "quillpost-send: %.*s\n", static_cast<int>(text.size()), text.data());
}

// Writes the message exactly as it would follow DATA, after every check a send makes.
int PrintMessage(SMTP& smtp) {
    if (const auto error = smtp.PrepareMessage()) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return kExitFailure;
    }
    const Bytes& message = smtp.MessageText();
    if (std::fwrite(message.data(), 1, message.size(), stdout) != message.size() ||
        std::fflush(stdout) != 0) {
        PrintError("cannot write the message to standard output");
        return kExitFailure;
    }
    return kExitSuccess;
}

int Run(const SendOptions& options) {
    switch (options.Action) {
        case CommandAction::ShowHelp:
            std::fputs(UsageText().c_str(), stdout);
            return kExitSuccess;
        case CommandAction::ShowVersion:
            std::puts("quillpost-send " QUILLPOST_VERSION);
            return kExitSuccess;
        case CommandAction::PrintMessage:
        case CommandAction::Send:
            break;
    }
    SMTP smtp;
    try {
        FileInputs inputs = ReadFileInputs(options);
        FillComponent(smtp, options, inputs);
        if (inputs.Password) {
            Wipe(*inputs.Password);
        }
    } catch (const InputError& error) {
        PrintError(error.what());
        return kExitFailure;
    }
    if (options.Provider == ProviderUse::Auto &&
        !SetServerForProvider(smtp, options.ProgressLines)) {
        Wipe(smtp.AuthPassword);
        return kExitFailure;
    }
    const int status = options.Action == CommandAction::PrintMessage
                           ? PrintMessage(smtp)
                           : RunSendDialogue(smtp, options.ProgressLines, options.Percentage);
    Wipe(smtp.AuthPassword);
    return status;
}

}  // namespace
}  // namespace quillpost

int main(int argc, char* argv[]) {
    using namespace quillpost;
    DisableCoreDumps();
    std::vector<std::string> arguments = SetUpProcess(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    const auto parsed = ParseCommandLine(static_cast<int>(arguments.size()), pointers.data());
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr,
                     "quillpost-send: %s\nTry 'quillpost-send --help' for more information.\n",
                     usage->Message.c_str());
        return kExitUsage;
    }
    return Run(std::get<SendOptions>(parsed));
}
