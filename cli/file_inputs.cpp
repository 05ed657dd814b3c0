#include "cli/file_inputs.h"

#include <cstdio>
#include <memory>
#include <string>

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

// what is the file's kind in the genitive, as in "не удалось прочитать файл пароля".
[[noreturn]] void RaiseReadError(const std::string& what, const std::string& path) {
    const std::string reason = LastFileErrorText();  // before building the text can change errno
    throw InputError("не удалось прочитать " + what + " «" + path + "»: " + reason);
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
        RaiseReadError("файл текста письма", path);
    }
    return text;
}

// "-" is standard input.
std::string ReadBody(const std::string& path) {
    if (path == "-") {
        return ReadAll(stdin, "стандартный ввод");
    }
    const std::unique_ptr<std::FILE, FileCloser> file(OpenInputFile(path));
    if (!file) {
        RaiseReadError("файл текста письма", path);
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
        RaiseReadError("файл пароля", path);
    }
    return line;
}

std::string ReadPasswordFile(const std::string& path) {
    if (path == "-") {
        const PasswordPrompt prompt(fileno(stdin));
        return ReadFirstLine(stdin, "стандартный ввод");
    }
    const std::unique_ptr<std::FILE, FileCloser> file(OpenInputFile(path));
    if (!file) {
        RaiseReadError("файл пароля", path);
    }
    return ReadFirstLine(file.get(), path);
}

// The component names an attachment it cannot read but not why; this says why before it starts.
void CheckAttachment(const std::string& path) {
    const FileCheck check = CheckRegularFile(path);
    if (check == FileCheck::Unreadable) {
        RaiseReadError("файл вложения", path);
    }
    if (check == FileCheck::NotRegular) {
        throw InputError("не удалось прочитать файл вложения «" + path + "»: это не обычный файл");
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
