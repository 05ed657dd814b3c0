#include "test_support/under_wine.h"

namespace quillpost::testing {

bool UnderWine() {
    return false;
}

}  // namespace quillpost::testing
