#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillpost {

// The settings of an INI text by full key ("Group/Key"; a key outside any group has no "/"), in
// the form the settings files of earlier versions were read and written in: "[General]" holds the
// keys outside any group and "[%General]" the group named "General"; ";" starts a comment outside
// double quotes; a backslash before a line end continues the line; a later value of a key
// replaces an earlier one; lines that are neither a group, a setting nor a comment are skipped.
class IniDocument {
  public:
    static IniDocument Parse(std::string_view text);

    // The text stored under the full key, or nullopt when the key is not there.
    std::optional<std::string> Value(const std::string& key) const;

    void SetValue(const std::string& key, const std::string& text);

    // The whole file: the groups in order of their names, each with its keys in order, a blank
    // line between groups, every value written anew from its text.
    std::string Text() const;

  private:
    // Group name, then key within the group, to the text.
    std::map<std::string, std::map<std::string, std::string>> groups_;
};

}  // namespace quillpost
