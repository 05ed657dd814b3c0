#include "cli/sendmail_mode.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <variant>

#include "cli/credential_rules.h"
#include "cli/exit_status.h"
#include "cli/fill_component.h"
#include "cli/input_error.h"
#include "cli/send_dialogue.h"
#include "cli/sendmail_message.h"
#include "cli/sendmail_options.h"
#include "cli/verbose_transcript.h"
#include "common/secret_memory.h"
#include "common/utf8.h"
#include "mail_sender/smtp.h"
#include "message/address_list.h"
#include "message/encoded_words.h"
#include "message/message_date.h"
#include "message/message_identifiers.h"

namespace quillpost {
namespace {

void PrintError(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kSendmailName, text.c_str());
}

std::string ReadStandardInput() {
    std::string input;
    char chunk[65536];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
        input.append(chunk, count);
    }
    if (std::ferror(stdin)) {
        throw InputError("не удалось прочитать письмо со стандартного ввода");
    }
    return input;
}

// Whether a field's list may name nobody: a recipient field's may (a letter with only blind
// copies says "To: undisclosed-recipients:;"), From's may not.
enum class Nobody { Refused, Allowed };

// The addresses of the fields' lists, in order.
std::vector<std::string> Addresses(const std::vector<std::string>& lists, Nobody nobody) {
    std::vector<std::string> addresses;
    for (const std::string& list : lists) {
        const AddressList parsed = ParseAddressList(list);
        if (parsed.Error &&
            !(nobody == Nobody::Allowed && parsed.Error->Reason == AddressListError::Kind::Empty)) {
            throw DataError(parsed.Error->Text);
        }
        for (const Mailbox& mailbox : parsed.Entries) {
            addresses.push_back(mailbox.Address);
        }
    }
    return addresses;
}

// The display name as a From field carries it: quoted when ASCII, else encoded words.
std::string DisplayName(const std::string& name) {
    if (!IsAscii(name)) {
        return FoldedWords(EncodedWords(name, MessageCharset::Utf8));
    }
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// Fills the component from the store and the message, adding the From, Date and Message-ID the
// message lacks; the recipients are the arguments' and, with -t, the header's.
void Fill(SMTP& smtp, const SendmailOptions& options, SendmailMessage& message) {
    FillComponent(smtp, SendOptions{}, FileInputs{});
    std::vector<std::string> recipients = options.Recipients;
    if (options.HeaderRecipients) {
        for (const char* field : {"To", "Cc", "Bcc"}) {
            for (std::string& address : Addresses(message.FieldValues(field), Nobody::Allowed)) {
                recipients.push_back(std::move(address));
            }
        }
        message.RemoveField("Bcc");
    }
    if (recipients.empty()) {
        throw DataError("в полях To, Cc и Bcc нет ни одного получателя");
    }
    const std::vector<std::string> from = Addresses(message.FieldValues("From"), Nobody::Refused);
    if (options.EnvelopeSender) {
        smtp.MailFrom = *options.EnvelopeSender;
    } else if (!from.empty()) {
        smtp.MailFrom = from.front();
    }
    if (smtp.MailFrom.empty()) {
        throw DataError("нет отправителя: укажите -f, поле From или адрес в настройках");
    }
    // As a submission server adds them (RFC 6409 section 8): a message without its date or
    // identifier is taken for spam, and a reply to it cannot name it.
    if (message.FieldValues("Message-ID").empty()) {
        message.PrependField("Message-ID", NewMessageId(smtp.MailFrom));
    }
    if (message.FieldValues("Date").empty()) {
        message.PrependField("Date", FormatMessageDate(std::time(nullptr)));
    }
    if (message.FieldValues("From").empty()) {
        const std::string name = options.FullName.value_or(smtp.MailFromName);
        message.PrependField("From", name.empty() ? "<" + smtp.MailFrom + ">"
                                                  : DisplayName(name) + " <" + smtp.MailFrom + ">");
    }
    std::string to;
    for (const std::string& recipient : recipients) {
        to += (to.empty() ? "" : ";") + recipient;
    }
    smtp.MailTo = to;
    smtp.ReadyMessage = Bytes(message.Text().begin(), message.Text().end());
}

}  // namespace

std::optional<std::vector<std::string>> SendmailArguments(int argc, char* argv[]) {
    if (argc > 0 && std::filesystem::path(argv[0]).filename() == kSendmailName) {
        return std::vector<std::string>(argv + 1, argv + argc);
    }
    if (argc > 1 && std::string_view(argv[1]) == "--sendmail") {
        return std::vector<std::string>(argv + 2, argv + argc);
    }
    return std::nullopt;
}

int RunSendmail(const std::vector<std::string>& arguments) {
    const auto parsed = ParseSendmailCommandLine(arguments);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        PrintError(usage->Message);
        return kExitUsage;
    }
    const auto& options = std::get<SendmailOptions>(parsed);
    if (!options.HeaderRecipients && options.Recipients.empty()) {
        PrintError("нет получателей: укажите их аргументами или -t");
        return kExitUsage;
    }
    SMTP smtp;
    try {
        SendmailMessage message(ReadStandardInput(), options.DotEndsInput);
        if (message.HasUnlabelledEightBit()) {
            throw DataError(
                "в письме есть 8-битный текст, но ни одно поле Content-Type не называет его "
                "кодировку (charset): письмо не отправлено");
        }
        Fill(smtp, options, message);
    } catch (const InputError& error) {
        PrintError(error.what());
        return ExitStatusFor(error);
    }
    try {
        ApplyCredentialRules(smtp, SendOptions{});
    } catch (const InputError& error) {
        // Here the stored settings alone decide: a refusal is theirs to mend.
        PrintError(error.what());
        Wipe(smtp.AuthPassword);
        return kExitSettings;
    }
    if (options.Dialogue == Transcript::Shown) {
        ShowTranscript(smtp);
    }
    const int status = RunSendDialogue(
        smtp, options.Dialogue == Transcript::Shown ? Progress::Shown : Progress::Quiet,
        UploadPercentage::Hidden);
    Wipe(smtp.AuthPassword);
    return status;
}

}  // namespace quillpost
