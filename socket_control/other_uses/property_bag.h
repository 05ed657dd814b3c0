#pragma once

#include <optional>
#include <string_view>

#include "common/typed_value.h"

namespace quillpost {

// The container's store for an embedded control's saved properties. The container decides how
// values are kept; the default rules live here, so that every store follows them.
class PropertyBag {
  public:
    virtual ~PropertyBag() = default;

    // Stores the value under the name, or nothing when it equals the default.
    void WriteProperty(std::string_view name, const TypedValue& value,
                       const TypedValue& defaultValue);

    // The stored value, or the default when the name is not stored.
    TypedValue ReadProperty(std::string_view name, const TypedValue& defaultValue) const;

  protected:
    virtual void Store(std::string_view name, const TypedValue& value) = 0;
    virtual std::optional<TypedValue> Find(std::string_view name) const = 0;
};

}  // namespace quillpost
