// quillpost-send: the Quillpost sender as a command. It fills the same SMTP component the compose
// window fills, in the same order, and either prints the message or sends it.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/credential_rules.h"
#include "cli/exit_status.h"
#include "cli/file_inputs.h"
#include "cli/fill_component.h"
#include "cli/process_setup.h"
#include "cli/provider_server.h"
#include "cli/send_dialogue.h"
#include "cli/send_options.h"
#include "cli/sendmail_mode.h"
#include "cli/server_info.h"
#include "cli/verbose_transcript.h"
#include "common/secret_memory.h"
#include "mail_sender/send_failure_text.h"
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
        return kExitDataError;
    }
    const Bytes& message = smtp.MessageText();
    if (std::fwrite(message.data(), 1, message.size(), stdout) != message.size() ||
        std::fflush(stdout) != 0) {
        PrintError("не удалось записать письмо на стандартный вывод");
        return kExitOutputError;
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
        case CommandAction::ShowServerInfo:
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
        return ExitStatusFor(error);
    }
    if (options.Provider == ProviderUse::Auto &&
        !SetServerForProvider(smtp, options.ProgressLines)) {
        Wipe(smtp.AuthPassword);
        return kExitSettings;
    }
    try {
        if (options.Action == CommandAction::Send) {
            ApplyCredentialRules(smtp, options);
        }
    } catch (const SettingsError& error) {
        PrintError(error.what());
        Wipe(smtp.AuthPassword);
        return kExitSettings;
    } catch (const InputError& error) {
        PrintError(error.what());
        Wipe(smtp.AuthPassword);
        return kExitUsage;
    }
    if (options.Dialogue == Transcript::Shown) {
        ShowTranscript(smtp);
    }
    const int status = options.Action == CommandAction::PrintMessage ? PrintMessage(smtp)
                       : options.Action == CommandAction::ShowServerInfo
                           ? ShowServerInfo(smtp)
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
    const int count = static_cast<int>(arguments.size());
    if (const auto sendmailArguments = SendmailArguments(count, pointers.data())) {
        return RunSendmail(*sendmailArguments);
    }
    const auto parsed = ParseCommandLine(count, pointers.data());
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "quillpost-send: %s\nПодробнее: quillpost-send --help\n",
                     usage->Message.c_str());
        return kExitUsage;
    }
    try {
        return Run(std::get<SendOptions>(parsed));
    } catch (const std::bad_alloc&) {
        PrintError(kOutOfMemoryText);
        return kExitTemporaryFailure;
    }
}
