#include "mail_sender/recipient_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillpost {
namespace {

TEST(RecipientListTest, CleansAndFilters) {
    using Recipients = std::vector<std::string>;
    const struct {
        std::string_view mailTo;
        std::string_view cleaned;
        Recipients envelope;
    } cases[] = {
        {"no-at-sign", "no-at-sign", {"no-at-sign"}},
        {"", "", {""}},
        {"a@b.c; d@e.f", "a@b.c;d@e.f", {"a@b.c", "d@e.f"}},
        {"a@b.c, nobody", "a@b.c;nobody", {"a@b.c"}},
        {"a@b.c;", "a@b.c;", {"a@b.c"}},
        {" x @ y . z ", "x@y.z", {"x@y.z"}},
        {"a@b;c.d@e", "a@b;c.d@e", {}},
        {"@.;a.b@", "@.;a.b@", {"@."}},
        {"a@b.c\t;d@e.f", "a@b.c\t;d@e.f", {"a@b.c\t", "d@e.f"}},
        {";;", ";;", {}},
    };
    for (const auto& c : cases) {
        const RecipientList list = ParseRecipients(c.mailTo);
        EXPECT_EQ(list.Cleaned, c.cleaned) << c.mailTo;
        EXPECT_EQ(Recipients(list.Envelope.begin(), list.Envelope.end()), c.envelope) << c.mailTo;
    }
}

}  // namespace
}  // namespace quillpost
