// Reads through the page cache beside pread on the same file: sequential
// 4 KB reads of a 256 MB file, and random 4 KB reads of a 16 MB hot set.
// Reading every entry of a PACK archive beside reading the same bytes as
// loose files, both through the file system.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "src/system/file_system_posix.h"
#include "tools/pack_writer/pack_writer.h"

namespace {

constexpr uint32_t kFileSize = 256u << 20;
constexpr uint32_t kRead = 4096;
// At 4096 bytes a read, the hot set holds 4096 distinct blocks.
constexpr uint32_t kHotSet = 16u << 20;
constexpr int kEntries = 256;
constexpr uint32_t kEntrySize = 16384;

// Owns a temporary directory with the big file, the archive and the loose copies of its entries,
// and removes it all on destruction.
class BenchFiles {
 public:
  BenchFiles() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vorn-cache-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so the pattern is copied into
    // root_ only after the call.
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    big_ = (root_ / "big.bin").string();
    std::ofstream out(big_, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (uint32_t mb = 0; mb < kFileSize >> 20; ++mb) {
      // The megabyte number shifts the pattern, so neighbouring megabytes differ: the first starts
      // with byte 0, the second with byte 1.
      for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + mb);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    // Closing flushes the stream's buffer, so later readers find the whole file.
    out.close();
    zrn::tools::PackWriter writer;
    std::filesystem::create_directories(root_ / "loose/entries");
    for (int i = 0; i < kEntries; ++i) {
      const std::string name = "entries/e" + std::to_string(i) + ".bin";
      std::string bytes(kEntrySize, static_cast<char>(i));
      // The same name and bytes go into the archive and under the loose directory, so one list of
      // names opens either set.
      writer.AddFile(name, bytes);
      std::ofstream(root_ / "loose" / name, std::ios::binary) << bytes;
      names_.push_back(name);
    }
    std::ofstream(root_ / "entries.pac", std::ios::binary) << writer.Finish();
  }
  ~BenchFiles() {
    // The overload taking an error code reports a failed removal through it instead of throwing
    // out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  const std::string& Big() const { return big_; }
  std::string Path(const char* name) const { return (root_ / name).string(); }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::filesystem::path root_;
  std::string big_;
  std::vector<std::string> names_;
};

const BenchFiles& Files() {
  // Built on the first call and shared by every benchmark here. Callers reach it before their
  // timed loop, so writing the files is not measured.
  static const BenchFiles files;
  return files;
}

std::vector<uint32_t> HotOffsets() {
  // The fixed seed gives the cache and pread benchmarks the same offsets in the same order.
  std::mt19937 random(42);
  std::vector<uint32_t> offsets(4096);
  // Offsets are block-aligned and stay inside the hot set: a draw of 5000 becomes block 904, at
  // byte 3702784. Blocks may repeat.
  for (uint32_t& offset : offsets) offset = (random() % (kHotSet / kRead)) * kRead;
  return offsets;
}

// One file system for the cache benchmarks, its pool touched once by a
// read of the whole file: the page faults of a fresh pool are a one-time cost
// of the process, not of a read.
zrn::IFileSystemPosix& WarmFileSystem() {
  // Kept through a pointer that is not deleted, so the warmed pool lasts until the process ends
  // and takes no part in the destruction order of statics.
  static zrn::IFileSystemPosix* const fileSystem = [] {
    auto* const made = new zrn::IFileSystemPosix(false);
    zrn::VFile* const file = made->OpenPhysicalFile(Files().Big().c_str(), zrn::kFileOpenRead);
    std::vector<char> chunk(1 << 20);
    // The end of the file is recognised by a read that returns 0.
    while (file->Read(chunk.data(), static_cast<uint32_t>(chunk.size())) != 0) {
    }
    file->Close();
    return made;
  }();
  return *fileSystem;
}

void BM_CacheSequential4K(benchmark::State& state) {
  zrn::VFile* const file =
      WarmFileSystem().OpenPhysicalFile(Files().Big().c_str(), zrn::kFileOpenRead);
  char buffer[kRead];
  for (auto _ : state) {
    // After 65536 full blocks the next read falls short, and the file is rewound for the following
    // iteration.
    if (file->Read(buffer, kRead) != kRead) file->Seek(0, 0);
    benchmark::DoNotOptimize(buffer);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRead);
  file->Close();
}
BENCHMARK(BM_CacheSequential4K);

void BM_PreadSequential4K(benchmark::State& state) {
  const int fd = open(Files().Big().c_str(), O_RDONLY);
  char buffer[kRead];
  off_t at = 0;
  for (auto _ : state) {
    if (pread(fd, buffer, kRead, at) != kRead) at = 0;
    // The offset wraps before it reaches the end: 268431360 + 4096 equals the file size and
    // becomes 0.
    at = (at + kRead) % kFileSize;
    benchmark::DoNotOptimize(buffer);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRead);
  close(fd);
}
BENCHMARK(BM_PreadSequential4K);

void BM_CacheRandomHot4K(benchmark::State& state) {
  zrn::VFile* const file =
      WarmFileSystem().OpenPhysicalFile(Files().Big().c_str(), zrn::kFileOpenRead);
  const std::vector<uint32_t> offsets = HotOffsets();
  char buffer[kRead];
  size_t next = 0;
  for (auto _ : state) {
    file->ReadAt(buffer, offsets[next], kRead);
    // The list of offsets is replayed from its start once used up, so a long run keeps to the same
    // blocks.
    next = (next + 1) % offsets.size();
    benchmark::DoNotOptimize(buffer);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRead);
  file->Close();
}
BENCHMARK(BM_CacheRandomHot4K);

void BM_PreadRandomHot4K(benchmark::State& state) {
  const int fd = open(Files().Big().c_str(), O_RDONLY);
  const std::vector<uint32_t> offsets = HotOffsets();
  char buffer[kRead];
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pread(fd, buffer, kRead, offsets[next]));
    next = (next + 1) % offsets.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRead);
  close(fd);
}
BENCHMARK(BM_PreadRandomHot4K);

// Shared by the archive and loose benchmarks, which differ only in the path they add. Opening and
// closing each entry is inside the timed loop, so the cost of finding a name counts along with the
// copy.
void ReadEntries(benchmark::State& state, zrn::IFileSystemPosix& fileSystem) {
  std::vector<char> buffer(kEntrySize);
  for (auto _ : state) {
    for (const std::string& name : Files().Names()) {
      zrn::VFile* const file = fileSystem.OpenFile(name.c_str(), zrn::kFileOpenRead);
      benchmark::DoNotOptimize(file->Read(buffer.data(), kEntrySize));
      file->Close();
    }
  }
  // One iteration covers all the entries: 256 times 16384 bytes, or 4 MB.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kEntries * kEntrySize);
}

void BM_PackReadAllEntries(benchmark::State& state) {
  // Each of the two benchmarks has its own file system with a single path added, so a name cannot
  // be answered from the other set.
  zrn::IFileSystemPosix fileSystem(false);
  fileSystem.AddPath(Files().Path("entries.pac").c_str(), 0, "pack", 1, 0);
  ReadEntries(state, fileSystem);
}
BENCHMARK(BM_PackReadAllEntries);

void BM_LooseReadAllEntries(benchmark::State& state) {
  zrn::IFileSystemPosix fileSystem(false);
  fileSystem.AddPath(Files().Path("loose").c_str(), 0, "loose", 1, 0);
  ReadEntries(state, fileSystem);
}
BENCHMARK(BM_LooseReadAllEntries);

}  // namespace
