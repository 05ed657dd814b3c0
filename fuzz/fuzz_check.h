#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// What a fuzz target asserts. A broken property aborts, which libFuzzer reports as a finding (and
// saves the input) and which fails the replay in the test suite.
namespace quillpost::fuzz {

inline void Require(bool holds, std::string_view what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz property broken: %.*s\n", static_cast<int>(what.size()),
                     what.data());
        std::abort();
    }
}

}  // namespace quillpost::fuzz
