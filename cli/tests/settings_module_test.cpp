#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/tests/sender_command.h"
#include "test_support/temporary_folder.h"

namespace quillpost::testing {
namespace {

constexpr char kLoadError[] = "quillpost-send: cannot load the settings store reader: ";

// Runs the program as RunSender runs quillpost-send, with the loader's list of the files it loads
// on standard error.
ChildProcess::Result RunListingLoadedFiles(const std::vector<std::string>& options,
                                           const std::filesystem::path& home,
                                           const std::string& input = "") {
    std::vector<std::string> arguments{QUILLPOST_SEND_PATH};
    arguments.insert(arguments.end(), options.begin(), options.end());
    auto environment = HomeEnvironment(home);
    environment["LD_DEBUG"] = "files";
    return ChildProcess(arguments, environment).Finish(input);
}

bool LoadsQt(const ChildProcess::Result& result) {
    return result.Err.find("libQt6Core") != std::string::npos;
}

TEST(SettingsModuleTest, RunsThatReadNoStoredValueNeverLoadQt) {
    const TemporaryFolder home;
    const auto builtInOnly =
        RunListingLoadedFiles({"--no-settings", "--print-message"}, home.Path());
    ASSERT_EQ(builtInOnly.ExitCode, 0) << builtInOnly.Err;
    EXPECT_FALSE(LoadsQt(builtInOnly));

    const auto everyValueGiven = RunListingLoadedFiles(
        {"--print-message", "--server", "127.0.0.1", "--port", "25", "--from", "a@example.org",
         "--from-name", "A", "--login", "a", "--password-file", "-", "--tls", "none",
         "--trust-fingerprint", std::string(64, 'a'), "--timeout", "30"},
        home.Path(), "secret\n");
    ASSERT_EQ(everyValueGiven.ExitCode, 0) << everyValueGiven.Err;
    EXPECT_FALSE(LoadsQt(everyValueGiven));

    // The listing does show Qt once a value is looked up in the store.
    const auto fromStore = RunListingLoadedFiles({"--print-message"}, home.Path());
    ASSERT_EQ(fromStore.ExitCode, 0) << fromStore.Err;
    EXPECT_TRUE(LoadsQt(fromStore));
}

// A copy of quillpost-send in a folder of its own, where the module is looked for beside it.
struct SenderCopy {
    SenderCopy() {
        const std::filesystem::path built = QUILLPOST_SEND_PATH;
        const std::filesystem::path module = QUILLPOST_SETTINGS_MODULE_PATH;
        Program = Folder.Path() / built.parent_path().filename() / built.filename();
        Module = Folder.Path() / module.lexically_relative(built.parent_path().parent_path());
        std::filesystem::create_directories(Program.parent_path());
        std::filesystem::copy_file(built, Program);
    }

    ChildProcess::Result Run(const std::vector<std::string>& options,
                             const std::string& input = "") const {
        std::vector<std::string> arguments{Program.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return ChildProcess(arguments, HomeEnvironment(Folder.Path())).Finish(input);
    }

    TemporaryFolder Folder;
    std::filesystem::path Program;
    std::filesystem::path Module;
};

TEST(SettingsModuleTest, AMissingOrUnloadableModuleIsOneClearError) {
    const SenderCopy sender;
    const std::vector<std::string> readsTheStore{"--print-message", "--password-file", "-"};
    EXPECT_EQ(sender.Run({"--no-settings", "--print-message"}).ExitCode, 0);

    const auto missing = sender.Run(readsTheStore, "s3cret\n");
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.Out, "");
    EXPECT_EQ(missing.Err, kLoadError + sender.Module.string() +
                               ": cannot open shared object file: No such file or directory"
                               " (--no-settings does without it)\n");

    std::filesystem::create_directories(sender.Module.parent_path());
    std::ofstream(sender.Module) << "not a library";
    const auto unloadable = sender.Run(readsTheStore, "s3cret\n");
    EXPECT_EQ(unloadable.ExitCode, 1);
    EXPECT_EQ(unloadable.Out, "");
    EXPECT_EQ(unloadable.Err.rfind(kLoadError + sender.Module.string() + ": ", 0), 0u)
        << unloadable.Err;
    EXPECT_EQ(unloadable.Err.find('\n'), unloadable.Err.size() - 1) << unloadable.Err;
    EXPECT_EQ(unloadable.Err.find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace quillpost::testing
