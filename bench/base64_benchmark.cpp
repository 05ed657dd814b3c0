// Base64 of a large attachment, as the composer encodes it into the message and as
// EncodeFileBase64 and WrapLines do it in two steps, and the line encoders in memory. The file is
// QUILLPOST_BENCH_FILE when set (base64_vs_coreutils.sh passes the file it times the system's
// base64 on), else 100 MiB written to a temporary folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "message/base64.h"
#include "message/base64_helpers.h"
#include "message/base64_lines.h"
#include "message/base64_lines_p.h"
#include "message/message_composer.h"

namespace quillpost {
namespace {

constexpr std::size_t kFileSize = 100 << 20;

// The file to encode; a file this benchmark writes is removed at exit.
class BenchFile {
  public:
    BenchFile() {
        if (const char* given = std::getenv("QUILLPOST_BENCH_FILE")) {
            path_ = given;
            return;
        }
        folder_ = std::filesystem::temp_directory_path() /
                  ("quillpost-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "attachment.bin").string();
        std::vector<uint32_t> content(kFileSize / sizeof(uint32_t));
        std::mt19937 random(42);
        for (uint32_t& word : content) {
            word = random();
        }
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), kFileSize);
    }
    ~BenchFile() {
        if (!folder_.empty()) {
            std::filesystem::remove_all(folder_);
        }
    }

    const std::string& Path() const { return path_; }

  private:
    std::filesystem::path folder_;
    std::string path_;
};

const std::string& FilePath() {
    static const BenchFile file;
    return file.Path();
}

// The composer's path: the file encoded and wrapped block by block into the message buffer.
void BM_ComposeMessageWithAttachment(benchmark::State& state) {
    const std::size_t size = std::filesystem::file_size(FilePath());
    for (auto _ : state) {
        const Bytes message =
            ComposeMessage("Quillpost", "quillpost@localhost", "", {"first@localhost"}, "Benchmark",
                           "Body", 3, {FilePath()});
        benchmark::DoNotOptimize(message.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_ComposeMessageWithAttachment)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same text in two steps: the file's Base64 in one line, then wrapped.
void BM_WrapLinesOfEncodeFileBase64(benchmark::State& state) {
    const std::size_t size = std::filesystem::file_size(FilePath());
    for (auto _ : state) {
        const std::string lines = WrapLines(EncodeFileBase64(FilePath()));
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_WrapLinesOfEncodeFileBase64)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_EncodeBase64InMemory(benchmark::State& state) {
    Bytes input(static_cast<std::size_t>(state.range(0)));
    std::mt19937 random(7);
    for (uint8_t& byte : input) {
        byte = static_cast<uint8_t>(random());
    }
    for (auto _ : state) {
        const Bytes codes = EncodeBase64(input);
        benchmark::DoNotOptimize(codes.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeBase64InMemory)->Arg(57)->Arg(1 << 20);

// Whole lines of 57 bytes into 76 codes and CR LF, by the scalar and by the vector encoder.
template <void (*Encode)(const uint8_t*, std::size_t, uint8_t*)>
void BM_EncodeBase64Lines(benchmark::State& state) {
    const std::size_t lines = (1 << 20) / kBase64LineBytes;
    Bytes input(lines * kBase64LineBytes);
    std::mt19937 random(7);
    for (uint8_t& byte : input) {
        byte = static_cast<uint8_t>(random());
    }
    Bytes out(lines * kBase64WrappedLineSize);
    for (auto _ : state) {
        Encode(input.data(), lines, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_EncodeBase64Lines<detail::EncodeBase64LinesScalar>);
#if defined(__x86_64__)
BENCHMARK(BM_EncodeBase64Lines<detail::EncodeBase64LinesAvx2>);
#endif

}  // namespace
}  // namespace quillpost

BENCHMARK_MAIN();
