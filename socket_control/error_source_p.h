#pragma once

#include <string>
#include <utility>

#include "common/error_record.h"

// How the control's methods report: each re-raises what reaches it under its own Source, and a
// few swallow every error.
namespace quillpost {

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
