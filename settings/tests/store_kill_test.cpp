// A process killed at any moment of a save leaves the store whole: the old settings or the new
// ones, never a file that does not read or a password of neither.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "settings/settings_store.h"
#include "settings/tests/store_home.h"

namespace quillpost::testing {
namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

const Settings kSets[2] = {
    {{"FromName", "Первый"},
     {"MailServer", "first.example"},
     {"MailServerPort", "25"},
     {"FromMail", "first@example.org"},
     {"AuthLogin", "first"},
     {"AuthPassword", "first secret"},
     {"Security", "none"},
     {"Timeout", "10"}},
    {{"FromName", "Второй; с запятой, и = знаком"},
     {"MailServer", "second.example"},
     {"MailServerPort", "587"},
     {"FromMail", "second@example.org"},
     {"AuthLogin", "second"},
     {"AuthPassword", "second \"secret\""},
     {"Security", "starttls"},
     {"Timeout", "20"}},
};

// Which of the two sets the store holds whole, or -1 (with a failure) when it holds neither.
int WholeSetStored() {
    const StoredPassword password = ReadPassword("");
    EXPECT_FALSE(password.Unreadable);
    for (int set = 0; set < 2; ++set) {
        bool whole = true;
        for (const auto& [key, value] : kSets[set]) {
            whole =
                whole && (key == kPasswordKey ? password.Password : ReadSetting(key, "")) == value;
        }
        if (whole) {
            return set;
        }
    }
    ADD_FAILURE() << "the store holds neither set whole";
    return -1;
}

// Saves the two sets in turn until killed, counting the saves done.
[[noreturn]] void SaveForever(std::atomic<int>& saves) {
    try {
        for (int i = 1;; ++i) {
            WriteSettings(kSets[i % 2]);
            saves.fetch_add(1);
        }
    } catch (...) {
        _exit(1);
    }
}

TEST(StoreKillTest, ASaveKilledAtAnyMomentLeavesTheOldSettingsOrTheNew) {
    const StoreHome home;
    WriteSettings(kSets[0]);
    void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* saves = new (shared) std::atomic<int>(0);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 15000);
    bool seenBoth[2] = {false, false};
    // Kills land at random moments of at least 500 saves, some of them before a child's first
    // save ends and some after several.
    int kills = 0;
    while ((saves->load() < 500 || kills < 200) && !HasFailure()) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveForever(*saves);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        ++kills;
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended on its own";
        const int set = WholeSetStored();
        if (set >= 0) {
            seenBoth[set] = true;
        }
    }
    EXPECT_TRUE(seenBoth[0] && seenBoth[1]);

    WriteSettings(kSets[1]);
    EXPECT_EQ(home.OtherFiles(), "");
    munmap(shared, sizeof(std::atomic<int>));
}

}  // namespace
}  // namespace quillpost::testing
