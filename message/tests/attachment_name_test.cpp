#include "message/attachment_name.h"

#include <gtest/gtest.h>

#include <string>

namespace quillpost {
namespace {

TEST(AttachmentNameTest, PlainAsciiStandsAsItIsAndOtherNamesAreEncoded) {
    using Charset = MessageCharset;
    struct Case {
        std::string fileName;  // already in the charset
        Charset charset;
        std::string name;
        std::string fileNameParameter;
    };
    const Case cases[] = {
        {"report.txt", Charset::Windows1251, "name=\"report.txt\"", "filename=\"report.txt\""},
        {"a b (1); ~v.txt", Charset::Utf8, "name=\"a b (1); ~v.txt\"",
         "filename=\"a b (1); ~v.txt\""},
        {"x\"; name=\"evil.exe", Charset::Windows1251,
         "name=\"=?windows-1251?B?eCI7IG5hbWU9ImV2aWwuZXhl?=\"",
         "filename*=windows-1251''x%22%3B%20name%3D%22evil.exe"},
        {"back\\slash.txt", Charset::Windows1251,
         "name=\"=?windows-1251?B?YmFja1xzbGFzaC50eHQ=?=\"",
         "filename*=windows-1251''back%5Cslash.txt"},
        {"tab\there", Charset::Windows1251, "name=\"=?windows-1251?B?dGFiCWhlcmU=?=\"",
         "filename*=windows-1251''tab%09here"},
        {"\xEE\xF2\xF7\xB8\xF2.txt", Charset::Windows1251,
         "name=\"=?windows-1251?B?7vL3uPIudHh0?=\"", "filename*=windows-1251''%EE%F2%F7%B8%F2.txt"},
        {"\xCE\xA9 it's 5%*.txt", Charset::Utf8, "name=\"=?utf-8?B?zqkgaXQncyA1JSoudHh0?=\"",
         "filename*=utf-8''%CE%A9%20it%27s%205%25%2A.txt"},
        {std::string(43, '\xFF'), Charset::Windows1251,
         "name=\"=?windows-1251?B?" + std::string(56, '/') + "?=\r\n =?windows-1251?B?/w==?=\"",
         "filename*=windows-1251''" +
             [] {
                 std::string escaped;
                 for (int i = 0; i < 43; ++i) {
                     escaped += "%FF";
                 }
                 return escaped;
             }()},
    };
    for (const Case& c : cases) {
        const AttachmentNameParameters parameters = NameParameters(c.fileName, c.charset);
        EXPECT_EQ(parameters.Name, c.name) << c.fileName;
        EXPECT_EQ(parameters.FileName, c.fileNameParameter) << c.fileName;
    }
}

}  // namespace
}  // namespace quillpost
