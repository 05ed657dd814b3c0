/*
 * Checks that plain and colon-separated uppercase fingerprints normalize to the same lowercase
 * string, and malformed ones to nullopt.
 */
#include <gtest/gtest.h>

#include "tls/certificate_summary.h"

namespace quillpost::tls {
namespace {

TEST(NormalizedFingerprint, ReadsTheFormsToolsWrite) {
    const std::string plain(64, 'a');
    std::string colons;
    // Gives 32 pairs and 31 colons, 95 characters.
    for (int i = 0; i < 32; ++i) {
        colons += (i == 0 ? "" : ":") + std::string("AA");
    }
    EXPECT_EQ(NormalizedFingerprint(plain), plain);
    EXPECT_EQ(NormalizedFingerprint(colons), plain);
    // The "g" case keeps the length at 64, so only the non-hex digit can reject it.
    for (const std::string& bad : {std::string(), std::string(63, 'a'), std::string(65, 'a'),
                                   std::string(63, 'a') + "g", " " + plain}) {
        EXPECT_EQ(NormalizedFingerprint(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace quillpost::tls
