#include "settings/ini_document.h"

#include <algorithm>
#include <vector>

#include "settings/ini_escaping.h"

namespace quillpost {
namespace {

bool IsLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsAsciiSpace(char c) {
    return IsLineSpace(c) || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsNamedGeneral(std::string_view name) {
    return name.size() == 7 && std::equal(name.begin(), name.end(), "general",
                                          [](char a, char b) { return (a | 0x20) == b; });
}

struct Line {
    std::string_view Text;
    std::size_t Equals = std::string_view::npos;  // the first "=" outside quotes, within Text
};

// The next logical line from pos on, or an empty Text at the end. A line ends at a line end or a
// ";" outside double quotes, and a backslash keeps the character after it, a line end included,
// inside the line. A ";" that starts a line makes the rest of it a comment.
Line NextLine(std::string_view data, std::size_t& pos) {
    std::size_t start = pos;
    while (start < data.size() && IsLineSpace(data[start])) {
        ++start;
    }
    bool inQuotes = false;
    std::size_t equals = std::string_view::npos;
    std::size_t i = start;
    while (i < data.size()) {
        const char c = data[i++];
        if (c == '=') {
            if (!inQuotes && equals == std::string_view::npos) {
                equals = i - 1;
            }
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < data.size()) {
                const char escaped = data[i++];
                if (i < data.size() && ((escaped == '\n' && data[i] == '\r') ||
                                        (escaped == '\r' && data[i] == '\n'))) {
                    ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < data.size() && data[i] != '\n' && data[i] != '\r') {
                    ++i;
                }
                while (i < data.size() && IsLineSpace(data[i])) {
                    ++i;
                }
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    Line line{data.substr(start, i - start)};
    if (equals != std::string_view::npos) {
        line.Equals = equals - start;
    }
    return line;
}

// The prefix that the group line "[...]" gives the keys below it.
std::string GroupPrefix(std::string_view line) {
    const std::size_t close = std::min(line.find(']'), line.size());
    const std::string_view name = Trimmed(line.substr(1, close - 1));
    if (IsNamedGeneral(name)) {
        return "";
    }
    if (name.size() == 8 && name.front() == '%' && IsNamedGeneral(name.substr(1))) {
        return std::string(name.substr(1)) + "/";
    }
    return IniUnescapedKey(name) + "/";
}

// The key as a reader asks for it: no "/" at its ends, none doubled. "[\\Quorl]" names the group
// "Quorl" then, as its keys would be written back.
std::string Normalized(const std::string& key) {
    std::string out;
    for (const char c : key) {
        if (c != '/' || (!out.empty() && out.back() != '/')) {
            out += c;
        }
    }
    if (!out.empty() && out.back() == '/') {
        out.pop_back();
    }
    return out;
}

std::pair<std::string, std::string> GroupAndKey(const std::string& key) {
    const std::size_t slash = key.find('/');
    if (slash == std::string::npos) {
        return {"", key};
    }
    return {key.substr(0, slash), key.substr(slash + 1)};
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
    struct Setting {
        std::string Prefix;
        std::string Key;
        std::string Text;
    };
    std::vector<Setting> settings;
    std::size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::string prefix;
    for (Line line = NextLine(text, pos); !line.Text.empty(); line = NextLine(text, pos)) {
        if (line.Text.front() == '[') {
            prefix = GroupPrefix(line.Text);
        } else if (line.Equals != std::string_view::npos) {
            settings.push_back({prefix,
                                prefix + IniUnescapedKey(Trimmed(line.Text.substr(0, line.Equals))),
                                IniUnescapedValue(line.Text.substr(line.Equals + 1))});
        }
    }
    // The groups are read one after another in order of their names, each in file order, so
    // where two groups name one key ("[General]" with "Quorl\Key" and "[Quorl]" with "Key") the
    // group that comes later by name wins.
    std::stable_sort(settings.begin(), settings.end(),
                     [](const Setting& a, const Setting& b) { return a.Prefix < b.Prefix; });
    IniDocument document;
    for (Setting& setting : settings) {
        document.SetValue(Normalized(setting.Key), setting.Text);
    }
    return document;
}

std::optional<std::string> IniDocument::Value(const std::string& key) const {
    const auto [group, name] = GroupAndKey(key);
    const auto inGroup = groups_.find(group);
    if (inGroup == groups_.end()) {
        return std::nullopt;
    }
    const auto setting = inGroup->second.find(name);
    if (setting == inGroup->second.end()) {
        return std::nullopt;
    }
    return setting->second;
}

void IniDocument::SetValue(const std::string& key, const std::string& text) {
    const auto [group, name] = GroupAndKey(key);
    groups_[group][name] = text;
}

std::string IniDocument::Text() const {
    std::string text;
    for (const auto& [group, settings] : groups_) {
        if (!text.empty()) {
            text += '\n';
        }
        const std::string escaped = IniEscapedKey(group);
        text += escaped.empty()           ? "[General]\n"
                : IsNamedGeneral(escaped) ? "[%General]\n"
                                          : "[" + escaped + "]\n";
        for (const auto& [name, value] : settings) {
            text += IniEscapedKey(name) + "=" + IniEscapedValue(value) + "\n";
        }
    }
    return text;
}

}  // namespace quillpost
