#pragma once

#include <cstddef>
#include <vector>

#include "common/typed_value.h"
#include "message/attachment_file.h"

namespace quillpost {

// Writes the Base64 lines of attachments into their places in a message buffer, several threads
// at once for large attachments. Where each line goes is known before anything is read (78 bytes
// for every 57 input bytes), so the message is built in its one final buffer: each thread reads
// blocks of a file into a page-aligned buffer of its own and encodes them straight into their
// places. The bytes are those of WrapLines(EncodeFileBase64(path)) for each file.
class ParallelAttachmentEncoder {
  public:
    // Makes room for the file's lines at the end of message and remembers to fill it. The file
    // must outlive EncodeInto.
    void Reserve(Bytes& message, const AttachmentFile& file);

    // Fills every room reserved in message, which must not have been moved or reallocated since,
    // on the number of threads ThreadsFor gives. Throws AttachmentError when a file cannot be
    // read to its end; the rooms are then left partly filled.
    void EncodeInto(Bytes& message) const;

    // The same on exactly `threads` threads (at least 1).
    void EncodeInto(Bytes& message, std::size_t threads) const;

    // The threads worth using for `bytes` of attachments: one for a small message, else up to
    // the processor's cores, at most kMaxThreads.
    static std::size_t ThreadsFor(std::size_t bytes);
    static constexpr std::size_t kMaxThreads = 16;

  private:
    struct Room {
        const AttachmentFile* File;
        std::size_t Offset;  // where the file's lines start in the message
    };
    std::vector<Room> rooms_;
    std::size_t bytes_ = 0;  // the attachments' total size
};

}  // namespace quillpost
