#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A whole RFC 5322 message as the sendmail interface takes it on standard input, read and
// checked without being composed anew.
namespace quillpost {

class SendmailMessage {
  public:
    // The input as it came: LF or CR LF line ends. With dotEndsInput a line of a lone "." ends
    // the message there (what follows is not part of it). Lines end in CR LF from here on.
    SendmailMessage(std::string_view input, bool dotEndsInput);

    // The unfolded values of every header field of that name (any case), in order, with tabs as
    // spaces.
    std::vector<std::string> FieldValues(std::string_view name) const;

    // Bytes above 127 without a charset named in any Content-Type field: text whose encoding
    // would have to be guessed.
    bool HasUnlabelledEightBit() const;

    // Removes every field of that name with its continuation lines.
    void RemoveField(std::string_view name);

    // Puts a field first in the header.
    void PrependField(std::string_view name, std::string_view value);

    const std::string& Text() const { return Text_; }

  private:
    struct Field {
        std::size_t Begin;  // of its first line
        std::size_t End;    // after the line end of its last line
        std::string Name;
        std::string Value;  // unfolded (line ends removed), tabs as spaces
    };
    std::vector<Field> Fields() const;

    std::string Text_;
    std::size_t HeaderEnd_ = 0;  // where the empty line that ends the header begins
};

}  // namespace quillpost
