#pragma once

#include <string>
#include <vector>

namespace quillpost {

// Sets the process up as the command expects on every platform: standard input and output carry
// bytes unchanged and the console shows UTF-8. Returns main's arguments (the program's name
// first) as UTF-8, whatever the system's own code page.
std::vector<std::string> SetUpProcess(int argc, char* argv[]);

}  // namespace quillpost
