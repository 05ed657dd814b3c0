#pragma once

#include <QString>

namespace quillpost {

// The object name of one control of a control array: "Text1(0)", "Command2(1)".
inline QString IndexedName(const char* name, int index) {
    return QString("%1(%2)").arg(name).arg(index);
}

}  // namespace quillpost
