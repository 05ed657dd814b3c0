#include "cli/file_inputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/input_file.h"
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

// The chunk may hold the password: it is wiped before it goes out of scope.
std::string ReadAll(std::FILE* file, const std::string& what, const std::string& path) {
    std::string text;
    std::string chunk(65536, '\0');
    std::size_t count = 0;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
        text.append(chunk, 0, count);
    }
    Wipe(chunk);
    if (std::ferror(file)) {
        Wipe(text);
        RaiseReadError(what, path);
    }
    return text;
}

// "-" is standard input.
std::string ReadFile(const std::string& what, const std::string& path) {
    if (path == "-") {
        return ReadAll(stdin, what, "standard input");
    }
    const std::unique_ptr<std::FILE, FileCloser> file(OpenInputFile(path));
    if (!file) {
        RaiseReadError(what, path);
    }
    return ReadAll(file.get(), what, path);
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

// The rest of the file is wiped with it.
std::string FirstLine(std::string text) {
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    Wipe(text);
    return line;
}

}  // namespace

FileInputs ReadFileInputs(const SendOptions& options) {
    FileInputs inputs;
    inputs.Body = options.Body;
    if (options.BodyFile) {
        inputs.Body = ReadFile("body file", *options.BodyFile);
    }
    if (options.PasswordFile) {
        inputs.Password = FirstLine(ReadFile("password file", *options.PasswordFile));
    }
    for (const std::string& path : options.Attachments) {
        CheckAttachment(path);
    }
    return inputs;
}

}  // namespace quillpost
