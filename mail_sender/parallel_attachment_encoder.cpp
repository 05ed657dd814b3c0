#include "mail_sender/parallel_attachment_encoder.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "mail_sender/base64.h"
#include "mail_sender/base64_lines.h"
#include "mail_sender/page_aligned_buffer.h"

namespace quillpost {
namespace {

// Below this a second thread costs more than it saves.
constexpr std::size_t kBytesPerThread = 4 << 20;

// A block of whole lines is also a whole number of pages (57 * 4096 bytes), so every read starts
// on a page of the file.
constexpr std::size_t kBlockBytes = kBase64FileBlockSize;
constexpr std::size_t kBlockLinesSize = kBlockBytes / kBase64LineBytes * kBase64WrappedLineSize;

struct Block {
    const AttachmentFile* File;
    std::size_t Offset;  // in the file
    uint8_t* Out;        // where its lines go
};

// The work, in message order, and the first failure, which stops everyone.
class BlockQueue {
  public:
    explicit BlockQueue(std::vector<Block> blocks) : blocks_(std::move(blocks)) {}

    void Work() {
        const PageAlignedBuffer buffer(kBlockBytes);
        try {
            for (std::size_t i; !failed_ && (i = next_++) < blocks_.size();) {
                const Block& block = blocks_[i];
                const auto input =
                    buffer.Data().first(std::min(kBlockBytes, block.File->Size() - block.Offset));
                block.File->ReadAt(block.Offset, input);
                EncodeBase64LinesInto(input, block.Out);
            }
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
            failed_ = true;
        }
    }

    void RethrowFailure() const {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

  private:
    std::vector<Block> blocks_;
    std::atomic<std::size_t> next_ = 0;
    std::atomic<bool> failed_ = false;
    std::mutex mutex_;
    std::exception_ptr failure_;
};

}  // namespace

void ParallelAttachmentEncoder::Reserve(Bytes& message, const AttachmentFile& file) {
    rooms_.push_back({&file, message.size()});
    bytes_ += file.Size();
    message.resize(message.size() + WrappedBase64Length(file.Size()));
}

void ParallelAttachmentEncoder::EncodeInto(Bytes& message) const {
    EncodeInto(message, ThreadsFor(bytes_));
}

void ParallelAttachmentEncoder::EncodeInto(Bytes& message, std::size_t threads) const {
    std::vector<Block> blocks;
    blocks.reserve(bytes_ / kBlockBytes + rooms_.size());
    for (const Room& room : rooms_) {
        for (std::size_t offset = 0; offset < room.File->Size(); offset += kBlockBytes) {
            blocks.push_back(
                {room.File, offset,
                 message.data() + room.Offset + offset / kBlockBytes * kBlockLinesSize});
        }
    }
    BlockQueue queue(std::move(blocks));
    std::vector<std::jthread> helpers;
    try {
        for (std::size_t i = 1; i < threads; ++i) {
            helpers.emplace_back([&queue] { queue.Work(); });
        }
    } catch (const std::system_error&) {
        // No more threads to be had: the ones running, and this one, do all the work.
    }
    queue.Work();
    helpers.clear();  // joins
    queue.RethrowFailure();
}

std::size_t ParallelAttachmentEncoder::ThreadsFor(std::size_t bytes) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(bytes / kBytesPerThread, 1, std::min(cores, kMaxThreads));
}

}  // namespace quillpost
