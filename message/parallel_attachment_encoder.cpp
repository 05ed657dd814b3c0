#include "message/parallel_attachment_encoder.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "message/base64.h"
#include "message/base64_lines.h"
#include "message/page_aligned_buffer.h"

namespace quillpost {
namespace {

// Below this a second thread costs more than it saves.
constexpr std::size_t kBytesPerThread = 2 << 20;

// A block of whole lines is also a whole number of pages (57 * 4096 bytes), so every read starts
// on a page of the file.
constexpr std::size_t kBlockBytes = kBase64FileBlockSize;
constexpr std::size_t kBlockLinesSize = kBlockBytes / kBase64LineBytes * kBase64WrappedLineSize;

// Runs work(i, thread) for every i below count, spread over `threads` threads numbered from 0, the
// calling one among them. The first exception stops the rest and is thrown here once every
// thread has ended.
void ForEachOnThreads(std::size_t count, std::size_t threads,
                      const std::function<void(std::size_t, std::size_t)>& work) {
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> failed = false;
    std::mutex mutex;
    std::exception_ptr failure;
    // Starting a thread maps its stack, which waits behind the page faults of the threads already
    // encoding; so none starts before all are there. A future is the gate, not std::latch: where
    // there is no futex (Windows), libstdc++ 12's atomic wait under a latch can miss its wake-up.
    std::promise<void> allThere;
    const std::shared_future<void> started = allThere.get_future().share();
    auto worker = [&](std::size_t thread) {
        started.wait();
        try {
            for (std::size_t i; !failed && (i = next++) < count;) {
                work(i, thread);
            }
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!failure) {
                failure = std::current_exception();
            }
            failed = true;
        }
    };
    {
        std::vector<std::jthread> helpers;
        try {
            for (std::size_t thread = 1; thread < std::min(threads, count); ++thread) {
                helpers.emplace_back(worker, thread);
            }
        } catch (...) {
            // No more threads to be had (nor memory for one): the ones there, and this one, do
            // all the work; and the ones there must not wait for the rest.
        }
        allThere.set_value();
        worker(0);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace

void ParallelAttachmentEncoder::Reserve(Bytes& message, const AttachmentFile& file) {
    const std::size_t size = WrappedBase64Length(file.Size());
    rooms_.push_back({&file, message.size()});
    bytes_ += file.Size();
    message.resize(message.size() + size);
}

void ParallelAttachmentEncoder::EncodeInto(Bytes& message) const {
    EncodeInto(message, ThreadsFor(bytes_));
}

void ParallelAttachmentEncoder::EncodeInto(Bytes& message, std::size_t threads) const {
    struct Block {
        const AttachmentFile* File;
        std::size_t Offset;  // in the file
        uint8_t* Out;        // where its lines go
    };
    std::vector<Block> blocks;
    blocks.reserve(bytes_ / kBlockBytes + rooms_.size());
    std::size_t largest = 0;
    for (const Room& room : rooms_) {
        largest = std::max(largest, room.File->Size());
        for (std::size_t offset = 0; offset < room.File->Size(); offset += kBlockBytes) {
            blocks.push_back(
                {room.File, offset,
                 message.data() + room.Offset + offset / kBlockBytes * kBlockLinesSize});
        }
    }
    if (blocks.empty()) {
        return;
    }
    threads = std::clamp<std::size_t>(std::min(threads, blocks.size()), 1, kMaxThreads);
    std::vector<PageAlignedBuffer> buffers;  // one for each thread, as large as a block needs
    for (std::size_t i = 0; i < threads; ++i) {
        buffers.emplace_back(std::min(kBlockBytes, largest));
    }
    ForEachOnThreads(blocks.size(), threads,
                     [&blocks, &buffers](std::size_t i, std::size_t thread) {
                         const Block& block = blocks[i];
                         const auto input = buffers[thread].Data().first(
                             std::min(kBlockBytes, block.File->Size() - block.Offset));
                         block.File->ReadAt(block.Offset, input);
                         EncodeBase64LinesInto(input, block.Out);
                     });
}

std::size_t ParallelAttachmentEncoder::ThreadsFor(std::size_t bytes) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(bytes / kBytesPerThread, 1, std::min(cores, kMaxThreads));
}

}  // namespace quillpost
