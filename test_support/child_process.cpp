/*
 * Starts a program with posix_spawn and exchanges text with it over three pipes. The constructor
 * keeps the parent's ends; ReadLine may then take lines while the program runs, and Finish sends
 * the input, drains both outputs and reaps the program. Both readers share outRead_, so text read
 * past a line is not lost but opens Finish's output. A value of -1 in pid_ or a descriptor means
 * already reaped or closed, which lets the destructor run after Finish or Terminate.
 */
#include "test_support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quillpost::testing {
namespace {

struct Pipe {
    int Read = -1;
    int Write = -1;
};

Pipe MakePipe() {
    int ends[2];
    // Close-on-exec keeps the child from inheriting the parent's ends; holding the write end of
    // its own input, it would never see that input end.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    return {ends[0], ends[1]};
}

void CloseFd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& replaced) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!replaced.contains(text.substr(0, text.find('=')))) {
            merged.push_back(text);
        }
    }
    for (const auto& [name, value] : replaced) {
        merged.push_back(name + "=" + value);
    }
    return merged;
}

// The pointers lead into the strings' own buffers, so texts must stay unchanged while they are in
// use; the null marks the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment) {
    // A child that exits before reading all its input must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    const Pipe in = MakePipe();
    const Pipe out = MakePipe();
    const Pipe err = MakePipe();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.Read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.Write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.Write, STDERR_FILENO);

    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environmentTexts = MergedEnvironment(environment);
    const std::vector<char*> argv = Pointers(argumentTexts);
    const std::vector<char*> envp = Pointers(environmentTexts);
    const int failure = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop the child's ends, or reading the outputs would never reach their end
    // after the child exits.
    close(in.Read);
    close(out.Write);
    close(err.Write);
    in_ = in.Write;
    out_ = out.Read;
    err_ = err.Read;
    if (failure != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(failure));
    }
}

ChildProcess::~ChildProcess() {
    Terminate();
    CloseFd(in_);
    CloseFd(out_);
    CloseFd(err_);
}

void ChildProcess::Terminate() {
    // The check matters: kill with -1 would signal every process it may reach.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

// With "2525\nready" buffered it returns "2525" and keeps "ready". An unfinished last line gives
// an empty result but stays in outRead_.
std::string ChildProcess::ReadLine() {
    std::size_t end = 0;
    while ((end = outRead_.find('\n')) == std::string::npos) {
        pollfd ready{out_, POLLIN, 0};
        char chunk[4096];
        const ssize_t count = poll(&ready, 1, 20000) == 1 ? read(out_, chunk, sizeof chunk) : 0;
        if (count <= 0) {
            return {};
        }
        outRead_.append(chunk, static_cast<std::size_t>(count));
    }
    std::string line = outRead_.substr(0, end);
    outRead_.erase(0, end + 1);
    return line;
}

ChildProcess::Result ChildProcess::Finish(const std::string& input) {
    Result result;
    result.Out = std::move(outRead_);
    std::size_t written = 0;
    if (input.empty()) {
        CloseFd(in_);
    }
    while (out_ >= 0 || err_ >= 0) {
        // poll ignores entries with a negative descriptor, so closed pipes drop out of the loop by
        // themselves.
        pollfd fds[] = {{in_, POLLOUT, 0}, {out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            break;
        }
        // This also fires when the reader has gone; the write then fails and the input is closed.
        if (fds[0].revents != 0) {
            const ssize_t count = write(in_, input.data() + written, input.size() - written);
            written += count > 0 ? static_cast<std::size_t>(count) : 0;
            if (count <= 0 || written == input.size()) {
                CloseFd(in_);
            }
        }
        for (auto [index, text] : {std::pair{1, &result.Out}, std::pair{2, &result.Err}}) {
            if (fds[index].revents == 0) {
                continue;
            }
            char chunk[65536];
            const ssize_t count = read(fds[index].fd, chunk, sizeof chunk);
            if (count > 0) {
                text->append(chunk, static_cast<std::size_t>(count));
            } else {
                CloseFd(index == 1 ? out_ : err_);
            }
        }
    }
    // A program may close its outputs first and still wait for input, so this has to come before
    // waitpid.
    CloseFd(in_);
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) {
        result.ExitCode = WEXITSTATUS(status);
    }
    pid_ = -1;
    return result;
}

}  // namespace quillpost::testing
