#pragma once

#include <QFont>

namespace quillpost {

// "Lucida Console" at the given size, or the system's monospace font at that size where it is
// not installed.
QFont LucidaConsole(double pointSize);

}  // namespace quillpost
