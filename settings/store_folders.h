#pragma once

#include <string>

// Where the store keeps its files for the user running the program.
namespace quillpost {

// The folder of the settings file: $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config. Looked up anew on every call, so a test may point it elsewhere.
std::string ConfigFolder();

// The folder of the password's key: "Kestrova" in $XDG_DATA_HOME when it is an absolute path,
// else in ~/.local/share.
std::string KeyFolder();

}  // namespace quillpost
