#pragma once

#include <optional>
#include <string>

#include "cli/input_error.h"
#include "cli/send_options.h"

// The texts that the command line names by file: the body and the password; the attachments are
// only checked here, the component reads them.
namespace quillpost {

struct FileInputs {
    std::optional<std::string> Body;      // --body or the contents of --body-file
    std::optional<std::string> Password;  // the first line of --password-file, without its end
};

// Raises InputError, with the reason, when a named file cannot be read or an attachment cannot be
// opened as a regular file.
FileInputs ReadFileInputs(const SendOptions& options);

}  // namespace quillpost
