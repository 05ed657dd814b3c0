#include <windows.h>
// windows.h first: aclapi.h needs its types.
#include <aclapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sent_folder/sent_folder.h"
#include "test_support/temporary_folder.h"
#include "test_support/under_wine.h"

namespace quillpost {
namespace {

namespace fs = std::filesystem;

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

// The user running the test, as the DACLs name it.
std::vector<unsigned char> CurrentUser() {
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, user.data(), size, &size));
    CloseHandle(token);
    return user;
}

// Whether the DACL of path is protected from its folder's and lets the user alone at it.
void ExpectForTheUserAlone(const fs::path& path) {
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &acl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS))
        << path;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    EXPECT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << path;
    ASSERT_NE(acl, nullptr) << path;
    ASSERT_EQ(acl->AceCount, 1) << path;
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(acl, 0, &ace));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << path;
    const std::vector<unsigned char> user = CurrentUser();
    EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart),
                         reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid))
        << path;
    LocalFree(descriptor);
}

Bytes AsBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

const std::string kLetter =
    "From: <sender@mail.test > \r\nTo: a@b.c\r\nSubject: Hi\r\n\r\nbody\r\n.. dotted\r\n\r\n";

TEST(SentFolderWindowsTest, KeepsTheLetterWholeInCurMarkedSeen) {
    const testing::TemporaryFolder home;
    const fs::path folder = home.Path() / L"data" / L"Kestrova" / L"Отправленные";
    const fs::path kept = SaveSentMessage(folder, AsBytes(kLetter), "250 2.0.0 Ok: queued\r\n");

    EXPECT_EQ(kept.parent_path(), folder / "cur");
    EXPECT_TRUE(kept.filename().native().ends_with(L";2,S")) << kept;
    EXPECT_EQ(Contents(kept), "X-Quillpost-Server-Reply: 250 2.0.0 Ok: queued\r\n" + kLetter);
    EXPECT_TRUE(Files(folder / "tmp").empty());
    EXPECT_TRUE(Files(folder / "new").empty());

    // A second letter beside the first, under a name of its own.
    const fs::path second = SaveSentMessage(folder, AsBytes("x\r\n"), "250 ok\r\n");
    EXPECT_NE(second, kept);
    EXPECT_EQ(Files(folder / "cur").size(), 2u);
    EXPECT_EQ(Contents(kept), "X-Quillpost-Server-Reply: 250 2.0.0 Ok: queued\r\n" + kLetter);
}

TEST(SentFolderWindowsTest, TheLetterAndEveryFolderMadeAreForTheUserAlone) {
    if (testing::UnderWine()) {
        GTEST_SKIP() << "needs a real Windows run: wine keeps no DACL given at creation and "
                        "reports a default one of its own";
    }
    const testing::TemporaryFolder home;
    const fs::path folder = home.Path() / L"data" / L"Kestrova" / L"Отправленные";
    const fs::path kept = SaveSentMessage(folder, AsBytes(kLetter), "250 ok\r\n");
    for (const fs::path& made : {kept, home.Path() / L"data", home.Path() / L"data" / L"Kestrova",
                                 folder, folder / "cur", folder / "new", folder / "tmp"}) {
        ExpectForTheUserAlone(made);
    }
}

TEST(SentFolderWindowsTest, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
    const testing::TemporaryFolder home;
    const fs::path file = home.Path() / L"Отправленные";
    std::ofstream(file) << "not a folder";
    try {
        SaveSentMessage(file, AsBytes(kLetter), "250 ok\r\n");
        ADD_FAILURE() << "no error";
    } catch (const SentFolderError& error) {
        const std::string text = error.what();
        const std::u8string name = file.u8string();
        EXPECT_TRUE(text.starts_with("Не удалось сохранить письмо в «Отправленные»: ")) << text;
        EXPECT_NE(text.find(std::string(name.begin(), name.end())), std::string::npos) << text;
    }
}

TEST(SentFolderWindowsTest, DefaultFolderIsInTheLocalApplicationData) {
    const wchar_t* data = _wgetenv(L"LOCALAPPDATA");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(DefaultSentFolder(), fs::path(data) / L"Kestrova" / L"Отправленные");
}

}  // namespace
}  // namespace quillpost
