#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_support/child_process.h"

namespace quillpost::testing {

// The environment that puts a program's settings and data into home, never the user's own.
std::map<std::string, std::string> HomeEnvironment(const std::filesystem::path& home);

// Runs the built quillpost-send with the options and the environment of HomeEnvironment(home),
// writes input to its standard input and waits for it to exit.
ChildProcess::Result RunSender(const std::vector<std::string>& options,
                               const std::filesystem::path& home, const std::string& input = "");

// The options that send to 127.0.0.1 on port with no stored settings.
std::vector<std::string> ServerOptions(uint16_t port);

// first followed by second.
std::vector<std::string> Joined(std::vector<std::string> first,
                                const std::vector<std::string>& second);

}  // namespace quillpost::testing
