/*
 * Turns error records into exceptions and keeps one record per thread. The message is built from
 * the record before record_ takes its strings, because the base class is initialised first.
 */
#include "common/error_record.h"

#include <utility>

namespace quillpost {

RaisedError::RaisedError(ErrorRecord record)
    : std::runtime_error(record.Source + ": " + std::to_string(record.Number) + " " +
                         record.Description),
      record_(std::move(record)) {}

void Raise(int32_t number, std::string description, std::string source) {
    throw RaisedError(ErrorRecord{number, std::move(description), std::move(source)});
}

ErrorRecord& LastErrorRecord() {
    thread_local ErrorRecord record;
    return record;
}

}  // namespace quillpost
