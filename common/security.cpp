#include "common/security.h"

namespace quillpost {
namespace {

struct SecurityTexts {
    std::string_view Setting;
    std::string_view Word;
    std::string_view Display;
    int32_t Port;
};

// In the order of the enum.
constexpr SecurityTexts kTexts[] = {
    {"0", "none", "Нет", 25},
    {"1", "starttls", "STARTTLS", 587},
    {"2", "ssl", "SSL/TLS", 465},
};

const SecurityTexts& TextsOf(Security security) {
    return kTexts[static_cast<int>(security)];
}

template <std::string_view SecurityTexts::*Field>
std::optional<Security> FromText(std::string_view text) {
    for (Security security : kSecurities) {
        if (TextsOf(security).*Field == text) {
            return security;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string_view SettingText(Security security) {
    return TextsOf(security).Setting;
}

std::optional<Security> SecurityFromSetting(std::string_view text) {
    return FromText<&SecurityTexts::Setting>(text);
}

std::string_view CommandLineWord(Security security) {
    return TextsOf(security).Word;
}

std::optional<Security> SecurityFromCommandLineWord(std::string_view word) {
    return FromText<&SecurityTexts::Word>(word);
}

std::string_view DisplayText(Security security) {
    return TextsOf(security).Display;
}

int32_t UsualPort(Security security) {
    return TextsOf(security).Port;
}

}  // namespace quillpost
