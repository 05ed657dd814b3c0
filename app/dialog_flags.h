#pragma once

#include <Qt>

namespace quillpost {

// A fixed dialog frame with a close box and neither minimise nor maximise button; a dialog with
// an owner is not shown in the taskbar.
inline constexpr Qt::WindowFlags kDialogFrame = Qt::Dialog | Qt::CustomizeWindowHint |
                                                Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                Qt::WindowCloseButtonHint;

}  // namespace quillpost
