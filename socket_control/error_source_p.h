#pragma once

#include <string>
#include <utility>

#include "common/error_record.h"

// How the control's methods report: each re-raises what reaches it under its own Source, and a
// few swallow every error.
namespace quillpost {

// The error a method raises when the protocol or the connection's state does not allow it.
inline constexpr int32_t kWrongStateError = 40006;
inline constexpr const char* kWrongStateText =
    "Wrong protocol or connection state for the requested transaction or request.";

template <typename Body>
void RunWithSource(const char* source, Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (const RaisedError& error) {
        ErrorRecord record = error.Record();
        record.Source = source;
        throw RaisedError(std::move(record));
    }
}

template <typename Body>
void RunSwallowingErrors(Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (const RaisedError&) {
    }
}

}  // namespace quillpost
