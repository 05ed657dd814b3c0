#pragma once

#include <string_view>

namespace quillpost::winsock {

// Points the calling thread's resolver at the given DNS servers ("127.0.0.1:15353") instead of
// the system's, for tests that answer look-ups with a server of their own. Call it while no
// look-up is pending. False, and nothing changed, when the list is refused: an empty list, or a
// server without its port or with port 0 or 53 (the resolver would send to port 53).
bool UseDnsServersForTesting(std::string_view servers);

}  // namespace quillpost::winsock
