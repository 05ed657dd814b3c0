// Saves of the settings store that fail half way, on a full or read-only disk or through the
// store's own file calls made to fail, and what earlier saves and other programs left behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/detail/file_calls_linux.h"
#include "settings/settings_store.h"
#include "settings/system_error_text.h"
#include "settings/tests/store_home.h"

namespace quillpost::testing {
namespace {

using namespace std::string_literals;
using Settings = std::vector<std::pair<std::string, std::string>>;

const Settings kOld = {{"MailServer", "old.example"},
                       {"MailServerPort", "25"},
                       {"AuthLogin", "old-login"},
                       {"AuthPassword", "old secret"}};
const Settings kNew = {{"MailServer", "new.example"},
                       {"MailServerPort", "587"},
                       {"AuthLogin", "new-login"},
                       {"AuthPassword", "new secret"}};

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void ExpectStored(const Settings& settings) {
    for (const auto& [key, value] : settings) {
        EXPECT_EQ(key == kPasswordKey ? ReadPassword("").Password : ReadSetting(key, ""), value)
            << key;
    }
}

// Settings too large for one block of the disk.
Settings Large(Settings settings) {
    settings.emplace_back("FromName", std::string(3 * 4096, 'n'));
    return settings;
}

std::string SaveError(const Settings& settings) {
    try {
        WriteSettings(settings);
    } catch (const SettingsStoreError& error) {
        return error.what();
    }
    return "saved";
}

// One call of the store's file layer fails with an errno; a write may first take some bytes.
struct Failure {
    enum class Call { Write, Fsync, Rename } Failing;
    int Error;
    std::size_t BytesFirst = 0;
};

Failure failure;

ssize_t FailingWrite(int fd, const void* bytes, std::size_t size) {
    if (failure.BytesFirst > 0) {
        const ssize_t wrote = ::write(fd, bytes, std::min(size, failure.BytesFirst));
        failure.BytesFirst -= static_cast<std::size_t>(std::max<ssize_t>(wrote, 0));
        return wrote;
    }
    errno = failure.Error;
    return -1;
}

int FailingFsync(int) {
    errno = failure.Error;
    return -1;
}

int FailingRename(const char*, const char*) {
    errno = failure.Error;
    return -1;
}

class FailingFileCalls {
  public:
    explicit FailingFileCalls(const Failure& made) : saved_(detail::StoreFileCalls()) {
        failure = made;
        detail::FileCalls& calls = detail::StoreFileCalls();
        switch (made.Failing) {
            case Failure::Call::Write:
                calls.Write = FailingWrite;
                break;
            case Failure::Call::Fsync:
                calls.Fsync = FailingFsync;
                break;
            case Failure::Call::Rename:
                calls.Rename = FailingRename;
                break;
        }
    }
    ~FailingFileCalls() { detail::StoreFileCalls() = saved_; }

  private:
    detail::FileCalls saved_;
};

struct FailedSave {
    const char* Name;
    Failure Made;
    const char* Cause;
};

TEST(StoreFileTest, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    const FailedSave cases[] = {
        {"no block free", {Failure::Call::Write, ENOSPC}, "на диске нет места"},
        {"one block free", {Failure::Call::Write, ENOSPC, 4096}, "на диске нет места"},
        {"quota reached", {Failure::Call::Write, EDQUOT, 4096}, "превышена дисковая квота"},
        {"device fails", {Failure::Call::Fsync, EIO}, "ошибка ввода-вывода"},
        {"delayed allocation fails", {Failure::Call::Fsync, ENOSPC}, "на диске нет места"},
        {"no access to the folder", {Failure::Call::Rename, EACCES}, "нет доступа"},
        {"not permitted", {Failure::Call::Rename, EPERM}, "нет доступа"},
        {"read-only", {Failure::Call::Rename, EROFS}, "только для чтения"},
    };
    for (const FailedSave& save : cases) {
        SCOPED_TRACE(save.Name);
        const StoreHome home;
        WriteSettings(kOld);
        const std::string before = FileBytes(home.StorePath());
        {
            const FailingFileCalls failing(save.Made);
            const std::string error = SaveError(Large(kNew));
            EXPECT_NE(error.find(home.StorePath()), std::string::npos) << error;
            EXPECT_NE(error.find(save.Cause), std::string::npos) << error;
        }
        EXPECT_EQ(FileBytes(home.StorePath()), before);
        EXPECT_EQ(home.OtherFiles(), "");
        // Nothing of the refused values lingers in the process.
        ExpectStored(kOld);
    }
}

// A small file system of the test's own, unmounted at the end.
class SmallDisk {
  public:
    SmallDisk() {
        std::filesystem::create_directories(path_);
        mounted_ = mount("quillpost-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                         "size=256k,mode=0700") == 0;
        error_ = errno;
    }
    ~SmallDisk() {
        if (mounted_) {
            umount2(path_.c_str(), MNT_DETACH);
        }
    }

    bool Mounted() const { return mounted_; }
    std::string Why() const { return std::strerror(error_); }
    std::string Folder() const { return path_; }

    // Fills the disk with one file until the given number of blocks is left.
    void LeaveFreeBlocks(unsigned long blocks) {
        const std::string filler = path_ + "/filler";
        std::ofstream(filler, std::ios::binary | std::ios::app)
            << std::string(FreeBlocks() * 4096, 'f');
        ASSERT_EQ(truncate(filler.c_str(), std::filesystem::file_size(filler) - blocks * 4096), 0);
        ASSERT_EQ(FreeBlocks(), blocks);
    }

  private:
    unsigned long FreeBlocks() const {
        struct statvfs disk {};
        EXPECT_EQ(statvfs(path_.c_str(), &disk), 0);
        EXPECT_EQ(disk.f_frsize, 4096u);
        return disk.f_bavail;
    }

    TemporaryFolder folder_;
    std::string path_ = folder_.PathOf("disk");
    bool mounted_ = false;
    int error_ = 0;
};

TEST(StoreFileTest, ASaveOnAFullDiskKeepsTheOldFileAndSaysWhy) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a small disk needs root";
    }
    SmallDisk disk;
    if (!disk.Mounted()) {
        GTEST_SKIP() << "a small disk cannot be mounted here: " << disk.Why();
    }
    const StoreHome home(disk.Folder() + "/config");
    WriteSettings(kOld);
    const std::string before = FileBytes(home.StorePath());

    disk.LeaveFreeBlocks(1);
    EXPECT_NE(SaveError(Large(kNew)).find("на диске нет места"), std::string::npos);
    EXPECT_EQ(FileBytes(home.StorePath()), before);
    ExpectStored(kOld);
    // One block holds a small file, and the old one's block comes free with the rename.
    EXPECT_EQ(SaveError(kNew), "saved");
    ExpectStored(kNew);
    const std::string saved = FileBytes(home.StorePath());

    disk.LeaveFreeBlocks(0);
    EXPECT_NE(SaveError(kOld).find("на диске нет места"), std::string::npos);
    EXPECT_EQ(FileBytes(home.StorePath()), saved);
    EXPECT_EQ(home.OtherFiles(), "");
    ExpectStored(kNew);
}

TEST(StoreFileTest, LeftoversOfKilledSavesGoAtTheNextSave) {
    const StoreHome home;
    WriteSettings(kOld);
    const std::string pid = std::to_string(getpid());
    const std::string leftovers[] = {
        home.StorePath() + ".lock",
        home.StorePath() + "." + pid + ".new",
        home.StorePath() + ".4000000.new",
        home.KeyFolder() + "/password.key." + pid + ".new",
    };
    for (const std::string& leftover : leftovers) {
        std::ofstream(leftover) << "[Quorl]\nAuthPassword=sealed:left\n";
    }
    // The key is made again, beside the leftover of a maker that was killed.
    std::filesystem::remove(home.KeyFolder() + "/password.key");
    EXPECT_EQ(SaveError(kNew), "saved");
    ExpectStored(kNew);
    for (const std::string& leftover : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;
    }
}

TEST(StoreFileTest, ASymlinkInThePlaceOfTheStoreIsReplacedNotItsTarget) {
    const StoreHome home;
    WriteSettings(kOld);
    const std::string target = home.ConfigFolder() + "/../elsewhere.ini";
    std::filesystem::rename(home.StorePath(), target);
    const std::string before = FileBytes(target);
    std::filesystem::create_symlink(target, home.StorePath());
    ExpectStored(kOld);

    EXPECT_EQ(SaveError(kNew), "saved");
    EXPECT_FALSE(std::filesystem::is_symlink(home.StorePath()));
    EXPECT_EQ(FileBytes(target), before);
    ExpectStored(kNew);
}

TEST(StoreFileTest, ADanglingSymlinkIsAStoreNotYetWritten) {
    const StoreHome home;
    std::filesystem::create_symlink(home.ConfigFolder() + "/missing.ini", home.StorePath());
    EXPECT_FALSE(SettingsStoreExists());
    EXPECT_EQ(ReadSetting("MailServer", "default"), "default");

    EXPECT_EQ(SaveError(kNew), "saved");
    EXPECT_FALSE(std::filesystem::is_symlink(home.StorePath()));
    EXPECT_FALSE(std::filesystem::exists(home.ConfigFolder() + "/missing.ini"));
    ExpectStored(kNew);
}

TEST(StoreFileTest, AStoredValueQSettingsWouldDeserializeIsReadAsText) {
    const StoreHome home;
    // The length in the value would make QSettings' deserializer ask for 4 GiB.
    const std::string variant = "@Variant(\\0\\0\\0\\n\\xff\\xff\\xff\\xf0)";
    std::ofstream(home.StorePath())
        << "[Quorl]\nMailServer=" << variant << "\nFromName=@Invalid()\n";
    const std::string text = "@Variant(\0\0\0\nÿÿÿð)"s;
    EXPECT_EQ(ReadSetting("MailServer", ""), text);
    EXPECT_EQ(ReadSetting("FromName", ""), "@Invalid()");

    WriteSetting("AuthLogin", "login");
    EXPECT_EQ(ReadSetting("MailServer", ""), text);
    EXPECT_EQ(ReadSetting("FromName", ""), "@Invalid()");
    WriteSetting("MailServer", text);
    EXPECT_EQ(ReadSetting("MailServer", ""), text);
}

TEST(StoreFileTest, EveryErrorOfTheStoresCallsHasARussianText) {
    const int errors[] = {EACCES,       EPERM,  ENOENT, ENOTDIR, EISDIR, ELOOP,     EROFS,
                          ENOSPC,       EDQUOT, EIO,    EINVAL,  EEXIST, EBUSY,     ETXTBSY,
                          ENAMETOOLONG, EMFILE, ENFILE, ENOMEM,  EFBIG,  EMLINK,    EXDEV,
                          ENOTEMPTY,    ENOLCK, EINTR,  EAGAIN,  EBADF,  EOVERFLOW, ENXIO,
                          ENODEV,       ESTALE, ENOTSUP};
    for (const int error : errors) {
        EXPECT_EQ(SystemErrorText(error).find("системная ошибка"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace quillpost::testing
