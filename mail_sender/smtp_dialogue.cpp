#include "mail_sender/smtp_dialogue.h"

#include <algorithm>
#include <optional>

namespace quillpost {
namespace {

using namespace smtp_step;
using enum DialogueAction;

struct Transition {
    double code;
    std::optional<std::string_view> step;    // nullopt: in any step
    std::optional<Credentials> credentials;  // nullopt: whatever they are
    DialogueAction action;
};

// Rows are tried in order; the first that matches decides.
constexpr Transition kTransitions[] = {
    {220, std::nullopt, std::nullopt, Identify},
    {250, Identifying, Credentials::Given, Authenticate},
    {250, Identifying, Credentials::Missing, SetSender},
    {334, Authenticating, std::nullopt, SendLogin},
    {334, SendingLogin, std::nullopt, SendPassword},
    {235, SendingPassword, std::nullopt, SetSender},
    {250, SettingSender, std::nullopt, SetRecipient},
    {251, SettingSender, std::nullopt, SetRecipient},
    {250, SettingRecipient, std::nullopt, StartData},
    {251, SettingRecipient, std::nullopt, StartData},
    // Only DATA is answered by 354 (RFC 5321, section 4.3.2): a 354 to another command, sent out
    // of turn, would have the message taken for commands, so it ends the dialogue.
    {354, StartingData, std::nullopt, SendMessage},
    {250, SendingMessage, std::nullopt, Quit},
};

// Positive replies that no row above names for the current step.
constexpr double kIgnoredCodes[] = {235, 250, 251, 334};

}  // namespace

DialogueAction NextAction(double replyCode, std::string_view statusText, Credentials credentials) {
    for (const Transition& row : kTransitions) {
        if (row.code == replyCode && (!row.step || *row.step == statusText) &&
            (!row.credentials || *row.credentials == credentials)) {
            return row.action;
        }
    }
    if (std::ranges::find(kIgnoredCodes, replyCode) != std::end(kIgnoredCodes)) {
        return Ignore;
    }
    return replyCode >= 400 ? Fail : Close;
}

}  // namespace quillpost
