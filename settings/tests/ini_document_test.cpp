// The store's INI form against the settings files that earlier versions wrote through QSettings:
// files it wrote read the same here, and the store writes byte for byte what it would have.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "settings/ini_document.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

class IniDocumentTest : public ::testing::Test {
  protected:
    QString FilePath() const { return QString::fromStdString(folder_.PathOf(FileName())); }

    // Each text goes to a file of its own: QSettings keeps what it read of a file for the life of
    // the process and would take a rewrite of the same size within a second for the same file.
    void WriteFile(const std::string& text) {
        ++files_;
        folder_.Write(FileName(), text);
    }

    std::string FileText() const {
        QFile file(FilePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    }

    // Sets the values through QSettings on the file as it is, and returns what it wrote.
    std::string WrittenByQSettings(const Values& values) const {
        {
            QSettings settings(FilePath(), QSettings::IniFormat);
            for (const auto& [key, value] : values) {
                settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
            }
        }
        return FileText();
    }

    static std::string WrittenHere(const std::string& old, const Values& values) {
        IniDocument document = IniDocument::Parse(old);
        for (const auto& [key, value] : values) {
            document.SetValue(key, value);
        }
        return document.Text();
    }

    // Every text value QSettings reads from the file reads the same here.
    void ExpectSameTextValues(const std::string& text) {
        WriteFile(text);
        const IniDocument document = IniDocument::Parse(text);
        QSettings settings(FilePath(), QSettings::IniFormat);
        EXPECT_FALSE(settings.allKeys().isEmpty()) << text;
        for (const QString& key : settings.allKeys()) {
            const QVariant value = settings.value(key);
            if (value.typeId() != QMetaType::QString) {
                continue;
            }
            EXPECT_EQ(document.Value(key.toStdString()), value.toString().toStdString())
                << "key " << key.toStdString() << " of\n"
                << text;
        }
    }

    std::string FileName() const { return "Kestrova" + std::to_string(files_) + ".ini"; }

    testing::TemporaryFolder folder_;
    int files_ = 0;
};

TEST_F(IniDocumentTest, HandWrittenFilesReadAsQSettingsReadsThem) {
    const char* const texts[] = {
        "[Quorl]\nMailServer=127.0.0.1\nMailServerPort=25\n",
        "\xEF\xBB\xBF[Quorl]\nA=1\n",
        "[Quorl]\r\nA=1\r\nB = two words \r\n",
        "[Quorl]\nA=\"q;r\" ;comment\nB=x ; y\n; whole line\nC=after\n",
        "[Quorl]\nA=a\\\n  b\nB=a\\\r\n b\nC=a\\\n\rb\n",
        "[Quorl]\nA=\" padded \"\nB=  \"x\"  y  \nC=\"open\nD=closed\"\n",
        "[Quorl]\nA=\\a\\b\\f\\n\\r\\t\\v\\\"\\?\\'\\\\\nB=\\q\\8z\nC=\\101\\x41\\x263a\\x1f600\n",
        "[Quorl]\nA=trail\\x\nB=ends  \\\nC=x\\x20\nD=\\0\\x31\n",
        "[Quorl]\nA=@@Variant(x)\nB=@String(a\\0b)\nC=@\nD=@@\n",
        "[Quorl]\nA=\\xd800x\nB=\\xd83d\\xde00\n",
        "[Quorl]\nA=a\xFF\xC3(\xE2\x82z\xED\xA0\x80\xF4\x90\x80\x80q\xC0\xAFw\xF0\x9F\x98\n",
        "[Quorl]\nA=\xC3\\n\xA9\nB=\xEF\xBB\xBFx\n",
        "[Quorl]\nA=1\n[Other]\nA=2\n[Quorl]\nA=3\nB=4\n",
        "[General]\nQuorl\\A=general\n[Quorl]\nA=group\n",
        "[%General]\nA=named general\n[general]\nB=outside\n[GENERAL]\nC=outside too\n",
        "top=before any group\n[Quorl]\nA=1\n",
        "[Quo%72l]\nA%20B=1\n%U043A=2\n%zz=3\nk%=4\n",
        "[ Quorl ] trailing\n A =1\n[Quorl\nB=2\n[]\nC=3\n",
        "[Quorl]\nno equals sign\n\"a=b\"=c\n=empty key\nA==\n#B=2\n",
        "[Quorl]\nA=x\\\n",
        "[Quorl]\nA=\"x\\\"y\"\nB=\"a\"\"b\"\n",
    };
    for (const char* text : texts) {
        ExpectSameTextValues(text);
    }
}

TEST_F(IniDocumentTest, ValuesQSettingsWouldInterpretReadAsTheirText) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"@Variant(\\0\\0\\0\\x7f\\xff\\xff\\xff\\xff)", "@Variant(\0\0\0\x7fÿÿÿÿ)"s},
        {"@ByteArray(raw)", "@ByteArray(raw)"},
        {"@Invalid()", "@Invalid()"},
        {"@DateTime(x)", "@DateTime(x)"},
        {"@Rect(1 2 3 4)", "@Rect(1 2 3 4)"},
        {"a, b ,c", "a, b ,c"},
        {"\"a\", b", "a, b"},
    };
    for (const auto& [written, text] : cases) {
        EXPECT_EQ(IniDocument::Parse("[Quorl]\nA=" + written + "\n").Value("Quorl/A"), text)
            << written;
    }
}

// QSettings would not find such keys and would write them back where it then finds them.
TEST_F(IniDocumentTest, SlashesAtTheEndsOfAGroupOrKeyAreDropped) {
    const IniDocument document = IniDocument::Parse("[\\Quorl\\]\nA=1\n[Quorl]\nB\\\\C\\ =2\n");
    for (const IniDocument& read : {document, IniDocument::Parse(document.Text())}) {
        EXPECT_EQ(read.Value("Quorl/A"), "1");
        EXPECT_EQ(read.Value("Quorl/B/C"), "2");
    }
}

TEST_F(IniDocumentTest, WritesWhatQSettingsWrites) {
    const Values sets[] = {
        {{"Quorl/MailServer", "127.0.0.1"}, {"Quorl/FromName", "Пётр Иванов"}},
        {{"Quorl/A", "x=y"}, {"Quorl/B", "a;b"}, {"Quorl/C", "a, b"}, {"Quorl/D", " lead"}},
        {{"Quorl/A", "trail "}, {"Quorl/B", " "}, {"Quorl/C", ""}, {"Quorl/D", "\"q\" \\"}},
        {{"Quorl/A", "\t\n\r\a\b\f\v"},
         {"Quorl/B",
          "\x01"
          "ab\x02g\x1b[1"},
         {"Quorl/C", "#x"}},
        {{"Quorl/A", std::string("\0"
                                 "12",
                                 3)},
         {"Quorl/B", "@"},
         {"Quorl/C", "@Variant(x)"}},
        {{"Quorl/A", "\xC2\x80\xE2\x80\xAE\xF0\x9F\x98\x80"}, {"Quorl/B", "[x]"}},
        {{"Quorl/key with space", "1"}, {"Quorl/ключ é", "2"}, {"Quorl/a%b", "3"}},
        {{"Quorl/sub/key", "1"}, {"top", "2"}, {"General/x", "3"}, {"GENERAL/y", "4"}},
    };
    for (const Values& values : sets) {
        WriteFile("");
        EXPECT_EQ(WrittenHere("", values), WrittenByQSettings(values));
    }
}

TEST_F(IniDocumentTest, UpdatesAFileAsQSettingsUpdatesIt) {
    WriteFile("");
    const std::string old = WrittenByQSettings(
        {{"Quorl/MailServer", "old"}, {"Quorl/Zed", "z"}, {"Other/k", "v"}, {"top", "t"}});
    const Values update = {{"Quorl/MailServer", "new"}, {"Quorl/Added", "a"}, {"Aaa/k", "1"}};
    EXPECT_EQ(WrittenHere(old, update), WrittenByQSettings(update));
}

// Texts of every kind of character that escaping treats apart.
const std::vector<std::string> kPieces = {"a",
                                          "f",
                                          "g",
                                          "0",
                                          "9",
                                          " ",
                                          "\t",
                                          "\n",
                                          "\r",
                                          "\\",
                                          "\"",
                                          ";",
                                          ",",
                                          "=",
                                          "@",
                                          "#",
                                          "[",
                                          "]",
                                          "%",
                                          std::string(1, '\0'),
                                          "\x01",
                                          "\x1f",
                                          "\x7f",
                                          "é",
                                          "Ж",
                                          "\xE2\x80\xAE",
                                          "\xF0\x9F\x98\x80",
                                          "@Variant(",
                                          "@ByteArray(",
                                          "@String(",
                                          ")",
                                          "\\x41"};

std::string RandomText(std::mt19937& random, const std::vector<std::string>& pieces) {
    std::string text;
    for (int n = std::uniform_int_distribution<int>(0, 8)(random); n > 0; --n) {
        text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    }
    return text;
}

// Written by QSettings and read here, and written here as QSettings wrote them.
TEST_F(IniDocumentTest, RandomTextsRoundTripThroughQSettingsFiles) {
    std::mt19937 random(23);
    for (int round = 0; round < 300; ++round) {
        const std::string value = RandomText(random, kPieces);
        WriteFile("");
        const std::string written = WrittenByQSettings({{"Quorl/A", value}});
        EXPECT_EQ(IniDocument::Parse(written).Value("Quorl/A"), value) << written;
        EXPECT_EQ(WrittenHere("", {{"Quorl/A", value}}), written);
    }
}

// U+FEFF is where QSettings' own files lose it: at the start of a value or after an escape.
TEST_F(IniDocumentTest, EveryTextReadsBackAsWritten) {
    std::vector<std::string> pieces = kPieces;
    pieces.push_back("\xEF\xBB\xBF");
    std::mt19937 random(9);
    for (int round = 0; round < 3000; ++round) {
        const std::string value = RandomText(random, pieces);
        const std::string written = WrittenHere("", {{"Quorl/A", value}, {"Quorl/B", "after"}});
        const IniDocument document = IniDocument::Parse(written);
        EXPECT_EQ(document.Value("Quorl/A"), value) << written;
        EXPECT_EQ(document.Value("Quorl/B"), "after") << written;
    }
}

}  // namespace
}  // namespace quillpost
