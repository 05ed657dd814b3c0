// Each message of the table, composed and read back by a real MIME reader.
#include <gtest/gtest.h>

#include "message/message_composer.h"
#include "message/tests/message_cases.h"
#include "message/tests/mime_reader.h"
#include "test_support/temporary_folder.h"

namespace quillpost {
namespace {

using testing::MessageCase;

class MessageReaderTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageReaderTest, ReaderFindsWhatWasPutIn) {
    const MessageCase& c = GetParam();
    const testing::TemporaryFolder folder;
    std::vector<std::string> paths;
    for (const auto& [name, content] : c.Attachments) {
        paths.push_back(folder.Write(name, content));
    }
    const Bytes message =
        ComposeMessage(c.SenderName, c.SenderAddress, "",
                       {c.Recipients.begin(), c.Recipients.end()}, c.Subject, c.Body, 3, paths);
    testing::ExpectReadAsPutIn(
        c, testing::ReadWithPython(
               std::string_view(reinterpret_cast<const char*>(message.data()), message.size())));
}

INSTANTIATE_TEST_SUITE_P(Table, MessageReaderTest, ::testing::ValuesIn(testing::MessageCases()),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace quillpost
