#include "cli/file_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "cli/body_text.h"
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
    char chunk[65536];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (text.size() + count > kBodyFileLimit) {
            throw InputError("файл текста письма «" + path + "» больше предела в " +
                             std::to_string(kBodyFileLimit >> 20) + " МиБ");
        }
        text.append(chunk, count);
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
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        RaiseReadError("body file", path);
    }
    return ReadAll(file.get(), path);
}

// The first line of fd without its end. Never reads more than the limit and one byte, so an
// endless file ends here; the buffer is wiped, as it holds the password.
std::string ReadFirstLine(int fd, const std::string& path) {
    std::string text(kPasswordLineLimit + 1, '\0');
    std::size_t size = 0;
    std::size_t end = std::string::npos;
    while (size < text.size() && end == std::string::npos) {
        const ssize_t count = read(fd, text.data() + size, text.size() - size);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            Wipe(text);
            RaiseReadError("password file", path);
        }
        if (count == 0) {
            end = size;
            break;
        }
        end = std::string_view(text.data(), size + count).find_first_of("\r\n", size);
        size += count;
    }
    if (end == std::string::npos) {
        Wipe(text);
        throw InputError("первая строка файла пароля «" + path + "» длиннее предела в " +
                         std::to_string(kPasswordLineLimit) + " байт");
    }
    std::string line = text.substr(0, end);
    Wipe(text);
    return line;
}

std::string ReadPasswordFile(const std::string& path) {
    if (path == "-") {
        const PasswordPrompt prompt(STDIN_FILENO);
        return ReadFirstLine(STDIN_FILENO, "standard input");
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        RaiseReadError("password file", path);
    }
    try {
        std::string line = ReadFirstLine(fd, path);
        close(fd);
        return line;
    } catch (...) {
        close(fd);
        throw;
    }
}

// The component names an attachment it cannot read but not why; this says why before it starts.
// O_NONBLOCK keeps a named pipe from blocking the open.
void CheckAttachment(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        RaiseReadError("attachment", path);
    }
    struct stat status {};
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    if (!regular) {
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
