// The engine file system beside the calls it stands on: FileExist over ten
// mounts (the name in the last one, the resolver's letter-case lookups
// cached) against one stat of the file, and LoadFile of 1 MB against
// std::ifstream reading into a vector.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "src/system/file_system_posix.h"

namespace {

// Creates a temporary tree of ten mount folders with a tiny file in the last and a 1 MB file in
// the first, and deletes it when the program ends. Folders builds the tree once, and TenMounts
// makes a new file system over it for each benchmark that needs one. The existence tests look up
// the tiny file by name through the mounts, while the stat baseline goes straight to its full
// path. The two load benchmarks read the same large file.
class BenchFolders {
 public:
  BenchFolders() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vorn-fs-bench-XXXXXX").string();
    // mkdtemp overwrites the trailing X characters in place, so it needs a writable buffer, and
    // the finished name is read from the same string.
    if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
    for (int i = 0; i < 10; ++i) {
      const std::filesystem::path folder = root_ / ("mount" + std::to_string(i)) / "data";
      std::filesystem::create_directories(folder);
      // The mount is the folder above data, so names are looked up with the data part included.
      mounts_.push_back((root_ / ("mount" + std::to_string(i))).string());
    }
    lastFile_ = (root_ / "mount9/data/target.bin").string();
    // The temporary stream is closed at the end of the statement, so the byte is on file before a
    // benchmark looks for it.
    std::ofstream(lastFile_, std::ios::binary) << "x";
    std::string megabyte(1 << 20, '\0');
    // Keeps the low 8 bits, a pattern that repeats every 256 bytes: index 9 gives 279, stored as
    // 23.
    for (size_t i = 0; i < megabyte.size(); ++i) megabyte[i] = static_cast<char>(i * 31);
    largeFile_ = (root_ / "mount0/data/large.bin").string();
    std::ofstream(largeFile_, std::ios::binary)
        .write(megabyte.data(), static_cast<std::streamsize>(megabyte.size()));
  }
  ~BenchFolders() {
    // With an error code remove_all reports a failed deletion there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  const std::vector<std::string>& Mounts() const { return mounts_; }
  const std::string& LastFile() const { return lastFile_; }
  const std::string& LargeFile() const { return largeFile_; }

 private:
  std::filesystem::path root_;
  std::vector<std::string> mounts_;
  std::string lastFile_;
  std::string largeFile_;
};

const BenchFolders& Folders() {
  static const BenchFolders folders;
  return folders;
}

std::unique_ptr<zrn::IFileSystemPosix> TenMounts() {
  auto fileSystem = std::make_unique<zrn::IFileSystemPosix>(false);
  // Counts from 0 to 9 in folder order, so each mount gets its own order value and mount9 the
  // highest.
  int order = 0;
  for (const std::string& mount : Folders().Mounts())
    fileSystem->AddPath(mount.c_str(), 0, "", order++, 0);
  return fileSystem;
}

void BM_FileExistTenMounts(benchmark::State& state) {
  const auto fileSystem = TenMounts();
  // The untimed first call checks that the file is found and fills the lookup cache. An error set
  // before the loop makes it run no iterations.
  if (!fileSystem->FileExist("DATA\\Target.bin", 0, -1)) state.SkipWithError("not found");
  for (auto _ : state) benchmark::DoNotOptimize(fileSystem->FileExist("DATA\\Target.bin", 0, -1));
}
BENCHMARK(BM_FileExistTenMounts);

// The same with the name written as it is on disk: no letter-case search.
void BM_FileExistTenMountsExactCase(benchmark::State& state) {
  const auto fileSystem = TenMounts();
  if (!fileSystem->FileExist("data/target.bin", 0, -1)) state.SkipWithError("not found");
  for (auto _ : state) benchmark::DoNotOptimize(fileSystem->FileExist("data/target.bin", 0, -1));
}
BENCHMARK(BM_FileExistTenMountsExactCase);

void BM_StatOnce(benchmark::State& state) {
  const std::string& path = Folders().LastFile();
  for (auto _ : state) {
    // The struct keyword is needed because a function of the same name hides the type.
    struct stat status;
    benchmark::DoNotOptimize(::stat(path.c_str(), &status));
  }
}
BENCHMARK(BM_StatOnce);

void BM_LoadFile1MB(benchmark::State& state) {
  const auto fileSystem = TenMounts();
  for (auto _ : state) {
    void* buffer = nullptr;
    uint32_t size = 0;
    if (!fileSystem->LoadFile("data/large.bin", &buffer, &size, false))
      state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(buffer);
    // Each pass frees its own buffer, so memory does not pile up over the iterations; the release
    // is part of the measured time.
    fileSystem->FreeFileBuffer(buffer);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_LoadFile1MB);

void BM_IfstreamRead1MB(benchmark::State& state) {
  const std::string& path = Folders().LargeFile();
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    // The position at the end of the file is its size. The vector zeroes its bytes before the read
    // fills them, which counts towards the time.
    std::vector<char> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_IfstreamRead1MB);

}  // namespace
