#include "socket_control/other_uses/property_bag.h"

namespace quillpost {

void PropertyBag::WriteProperty(std::string_view name, const TypedValue& value,
                                const TypedValue& defaultValue) {
    if (value != defaultValue) {
        Store(name, value);
    }
}

TypedValue PropertyBag::ReadProperty(std::string_view name, const TypedValue& defaultValue) const {
    return Find(name).value_or(defaultValue);
}

}  // namespace quillpost
