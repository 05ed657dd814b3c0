#pragma once

// Whether the test runs under wine rather than Windows itself (ntdll exports wine_get_version).
// Where wine differs from documented Windows Sockets, a test keeps the documented expectation and
// skips under wine alone, saying it needs a real Windows run.
namespace quillpost::testing {

bool UnderWine();

}  // namespace quillpost::testing
