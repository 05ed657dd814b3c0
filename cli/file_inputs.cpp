#include "cli/file_inputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "cli/body_text.h"
#include "cli/input_file.h"
#include "cli/input_limits.h"
#include "cli/password_prompt.h"
#include "common/secret_memory.h"

namespace quillpost {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

[[noreturn]] void RaiseReadError(const std::string& what, const std::string& path) {
    const char* reason = std::strerror(errno);  // before building the text can change errno
    throw InputError("cannot read the " + what + " '" + path + "': " + reason);
}

// The whole body, refused when it goes on beyond kBodyFileLimit.
std::string ReadAll(std::FILE* file, const std::string& path) {
    std::string text;
    std::string chunk(65536, '\0');
    std::size_t count = 0;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
        if (text.size() + count > kBodyFileLimit) {
            throw InputError("файл текста письма «" + path + "» больше предела в " +
                             std::to_string(kBodyFileLimit >> 20) + " МиБ");
        }
        text.append(chunk, 0, count);
    }
    if (std::ferror(file)) {
        RaiseReadError("body file", path);
    }
    return text;
}

// "-" is standard input.
std::string ReadBody(const std::string& path) {
    if (path == "-") {
        return ReadAll(stdin, "standard input");
    }
    const std::unique_ptr<std::FILE, FileCloser> file(OpenInputFile(path));
    if (!file) {
        RaiseReadError("body file", path);
    }
    return ReadAll(file.get(), path);
}

// The first line of file without its end. Never takes more than the limit and one byte, so an
// endless file ends here; the line is reserved whole at once and wiped on a refusal, so no copy
// of the password is left behind.
std::string ReadFirstLine(std::FILE* file, const std::string& path) {
    std::string line;
    line.reserve(kPasswordLineLimit);
    int c = 0;
    while ((c = std::getc(file)) != EOF && c != '\n' && c != '\r') {
        if (line.size() == kPasswordLineLimit) {
            Wipe(line);
            throw InputError("первая строка файла пароля «" + path + "» длиннее предела в " +
                             std::to_string(kPasswordLineLimit) + " байт");
        }
        line.push_back(static_cast<char>(c));
    }
    if (std::ferror(file)) {
        Wipe(line);
        RaiseReadError("password file", path);
    }
    return line;
}

std::string ReadPasswordFile(const std::string& path) {
    if (path == "-") {
        const PasswordPrompt prompt(fileno(stdin));
        return ReadFirstLine(stdin, "standard input");
    }
    const std::unique_ptr<std::FILE, FileCloser> file(OpenInputFile(path));
    if (!file) {
        RaiseReadError("password file", path);
    }
    return ReadFirstLine(file.get(), path);
}

// The component names an attachment it cannot read but not why; this says why before it starts.
void CheckAttachment(const std::string& path) {
    const FileCheck check = CheckRegularFile(path);
    if (check == FileCheck::Unreadable) {
        RaiseReadError("attachment", path);
    }
    if (check == FileCheck::NotRegular) {
        throw InputError("cannot read the attachment '" + path + "': not a regular file");
    }
}

}  // namespace

FileInputs ReadFileInputs(const SendOptions& options) {
    FileInputs inputs;
    inputs.Body = options.Body;
    if (options.BodyFile) {
        inputs.Body =
            BodyText(ReadBody(*options.BodyFile), options.BodyFileCharset, *options.BodyFile);
    }
    if (options.PasswordFile) {
        inputs.Password = ReadPasswordFile(*options.PasswordFile);
    }
    for (const std::string& path : options.Attachments) {
        CheckAttachment(path);
    }
    return inputs;
}

}  // namespace quillpost
