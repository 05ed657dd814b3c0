#include "sent_folder/sent_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

namespace fs = std::filesystem;

Bytes AsBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::string Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<fs::path> Files(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    return files;
}

mode_t Mode(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

const std::string kLetter =
    "From: <sender@mail.test > \r\nTo: a@b.c\r\nSubject: Hi\r\n\r\nbody\r\n.. dotted\r\n\r\n";

TEST(SentFolderTest, KeepsTheLetterWholeInCurMarkedSeenForTheUserAlone) {
    const testing::TemporaryFolder home;
    const fs::path folder = home.Path() / "data" / "Kestrova" / "Отправленные";
    const fs::path kept = SaveSentMessage(folder, AsBytes(kLetter), "250 2.0.0 Ok: queued\r\n");

    EXPECT_EQ(kept.parent_path(), folder / "cur");
    EXPECT_TRUE(kept.filename().string().ends_with(":2,S")) << kept;
    EXPECT_EQ(Contents(kept), "X-Quillpost-Server-Reply: 250 2.0.0 Ok: queued\r\n" + kLetter);
    EXPECT_EQ(Mode(kept), 0600u);
    for (const fs::path& made : {home.Path() / "data", home.Path() / "data" / "Kestrova", folder,
                                 folder / "cur", folder / "new", folder / "tmp"}) {
        EXPECT_EQ(Mode(made), 0700u) << made;
    }
    EXPECT_TRUE(Files(folder / "tmp").empty());
    EXPECT_TRUE(Files(folder / "new").empty());

    // A second letter beside the first, under a name of its own.
    const fs::path second = SaveSentMessage(folder, AsBytes("x\r\n"), "250 ok\r\n");
    EXPECT_NE(second, kept);
    EXPECT_EQ(Files(folder / "cur").size(), 2u);
    EXPECT_EQ(Contents(kept), "X-Quillpost-Server-Reply: 250 2.0.0 Ok: queued\r\n" + kLetter);
}

TEST(SentFolderTest, AProcessKilledWhileWritingLeavesNoHalfLetterOutsideTmp) {
    const testing::TemporaryFolder home;
    const fs::path folder = home.Path() / "Отправленные";
    SaveSentMessage(folder, AsBytes(kLetter), "250 ok\r\n");  // the folders exist from here
    const Bytes large(64 << 20, 'x');
    const std::string header = ServerReplyHeader("250 ok\r\n");
    for (int round = 0; round < 5; ++round) {
        for (const fs::path& left : Files(folder / "tmp")) {
            fs::remove(left);  // the half letter of the round before
        }
        const std::size_t keptBefore = Files(folder / "cur").size();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveSentMessage(folder, large, "250 ok\r\n");
            _exit(0);
        }
        // Killed as soon as its file shows in tmp/, mid-write as a rule.
        while (Files(folder / "tmp").empty() && waitpid(child, nullptr, WNOHANG) == 0) {
            std::this_thread::yield();
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::size_t kept = Files(folder / "cur").size();
        if (kept == keptBefore) {
            // Killed before the move: what it wrote is in tmp/ alone.
            EXPECT_FALSE(Files(folder / "tmp").empty());
        }
        for (const fs::path& file : Files(folder / "cur")) {
            const std::uintmax_t size = fs::file_size(file);
            EXPECT_TRUE(size == header.size() + kLetter.size() ||
                        size == header.size() + large.size())
                << file << " has " << size << " bytes";
        }
        EXPECT_TRUE(Files(folder / "new").empty());
    }
}

TEST(SentFolderTest, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
    const testing::TemporaryFolder home;
    const std::string file = home.Write("Отправленные", "not a folder");
    try {
        SaveSentMessage(file, AsBytes(kLetter), "250 ok\r\n");
        ADD_FAILURE() << "no error";
    } catch (const SentFolderError& error) {
        const std::string text = error.what();
        EXPECT_TRUE(text.starts_with("Не удалось сохранить письмо в «Отправленные»: ")) << text;
        EXPECT_NE(text.find(file), std::string::npos) << text;
    }
}

TEST(SentFolderTest, DefaultFolderIsInTheUsersDataFolder) {
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const std::string saved = savedData ? savedData : "";
    setenv("XDG_DATA_HOME", "/home/someone/data", 1);
    EXPECT_EQ(DefaultSentFolder(), fs::path("/home/someone/data/Kestrova/Отправленные"));
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    EXPECT_EQ(DefaultSentFolder(),
              fs::path(home ? home : "") / ".local/share/Kestrova/Отправленные");
    if (savedData) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    }
}

}  // namespace
}  // namespace quillpost
