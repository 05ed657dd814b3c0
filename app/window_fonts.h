#pragma once

#include <QFont>

namespace quillpost {

// The 8-point, condensed font of the windows' controls, at which their places and sizes
// leave room for every label.
QFont ControlFont();

// "Lucida Console" at 8.25 points, or the system's monospace font at that size where it is not
// installed.
QFont LogFont();

}  // namespace quillpost
