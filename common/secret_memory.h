#pragma once

#include <string>

// Keeping a secret (the password) out of the places that outlive its use.
namespace quillpost {

// The process writes no core file and cannot be read by a debugger of the same user: a crash
// must not leave the password on disk. Call it first thing in main.
void DisableCoreDumps();

// Overwrites the whole buffer of the text, not only its present length, then empties it; the
// compiler cannot drop the writes.
void Wipe(std::string& text);

}  // namespace quillpost
