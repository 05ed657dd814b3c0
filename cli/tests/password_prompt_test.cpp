#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/tests/sender_command.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/temporary_folder.h"

// --password-file - on a terminal: quillpost-send runs on a pseudo-terminal, asks without echo
// and gives the terminal back as it was, also when interrupted while asking.
namespace quillpost::testing {
namespace {

class PseudoTerminalRun {
  public:
    PseudoTerminalRun(const std::vector<std::string>& options, const TemporaryFolder& home) {
        if (openpty(&master_, &terminal_, nullptr, nullptr, nullptr) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        std::vector<std::string> arguments{QUILLPOST_SEND_PATH};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<std::string> environment{"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
        for (const auto& [name, value] : HomeEnvironment(home.Path())) {
            environment.push_back(name + "=" + value);
        }
        // Built before the fork: the child only calls what is safe there.
        std::vector<char*> argv = Pointers(arguments);
        std::vector<char*> envp = Pointers(environment);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(terminal_, TIOCSCTTY, 0);
            for (int fd : {0, 1, 2}) {
                dup2(terminal_, fd);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~PseudoTerminalRun() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
        close(terminal_);
    }

    // Reads what the program shows until it has shown text; false after 20 s without it.
    bool WaitFor(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (shown_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            ReadSome(100);
        }
        return true;
    }
    void Type(const std::string& text) {
        ASSERT_EQ(write(master_, text.data(), text.size()), ssize_t(text.size()));
    }
    void Signal(int signal) { kill(pid_, signal); }
    // Waits for the program to end, reading what it shows meanwhile; its wait status.
    int Wait() {
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            ReadSome(50);
        }
        while (ReadSome(0)) {
        }
        exited_ = true;
        return status;
    }
    bool EchoOn() const {
        termios settings{};
        tcgetattr(terminal_, &settings);
        return (settings.c_lflag & ECHO) != 0;
    }
    const std::string& Shown() const { return shown_; }

  private:
    static std::vector<char*> Pointers(std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (std::string& text : texts) {
            pointers.push_back(text.data());
        }
        pointers.push_back(nullptr);
        return pointers;
    }
    bool ReadSome(int milliseconds) {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, milliseconds) <= 0 || (ready.revents & POLLIN) == 0) {
            return false;
        }
        char chunk[4096];
        const ssize_t count = read(master_, chunk, sizeof chunk);
        if (count <= 0) {
            return false;
        }
        shown_.append(chunk, count);
        return true;
    }

    int master_ = -1;
    int terminal_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    std::string shown_;
};

std::vector<std::string> PromptedSend(uint16_t port) {
    return Joined(ServerOptions(port), {"--tls", "none", "--login", "user", "--password-file", "-",
                                        "--quiet", "--to", "a@example.org"});
}

TEST(PasswordPromptTest, AsksWithoutEchoAndRestoresTheTerminal) {
    const CaptureSmtpServer server;
    const TemporaryFolder home;
    PseudoTerminalRun run(PromptedSend(server.Port()), home);
    ASSERT_TRUE(run.WaitFor("Пароль: ")) << run.Shown();
    EXPECT_FALSE(run.EchoOn());
    run.Type("pa55word\n");
    const int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.Shown();
    EXPECT_TRUE(run.EchoOn());
    EXPECT_EQ(run.Shown().find("pa55word"), std::string::npos) << run.Shown();
    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Password, "pa55word");
}

TEST(PasswordPromptTest, AnInterruptWhileAskingRestoresTheTerminal) {
    const CaptureSmtpServer server;
    const TemporaryFolder home;
    for (int signal : {SIGINT, SIGTERM}) {
        PseudoTerminalRun run(PromptedSend(server.Port()), home);
        ASSERT_TRUE(run.WaitFor("Пароль: ")) << run.Shown();
        EXPECT_FALSE(run.EchoOn());
        run.Signal(signal);
        const int status = run.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(run.EchoOn()) << signal;
    }
    EXPECT_TRUE(server.Messages().empty());
}

}  // namespace
}  // namespace quillpost::testing
