// File server costs against their baselines: a cached page against a hash
// lookup and a copy, sequential reading against cat, random pages cached and
// not, and an urgent read behind background work.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "banks/fileserver/file_server.h"
#include "bench/banks/bench_file.h"

namespace {

// Times page reads through a FileServerST against plain lookups, copies and cat. The test files
// are made on first use and shared; a BenchServer opens one of them on a freshly started server.
// Most benchmarks own their BenchServer, so nothing in its cache carries over from another, while
// the random hit benchmark shares one that is filled beforehand. Untimed work, such as filling a
// cache or queuing background reads, is kept outside the loop or between PauseTiming and
// ResumeTiming.
constexpr uint64_t kSmallFileSize = 64ull << 20;

const BenchFile& SmallFile() {
  static const BenchFile file("vorn_file_server_bench", kSmallFileSize);
  return file;
}

const BenchFile& LargeFile() {
  static const BenchFile file("vorn_file_server_bench", kLargeFileSize);
  return file;
}

// A server of its own with a cache that holds the small file.
class BenchServer {
 public:
  // The cache size is set before the server starts, and the handle is opened on the running
  // server. The destructor goes the other way: the handle is closed while the server still runs.
  explicit BenchServer(const std::string& path) {
    server.SetCacheSize(256ull << 20);
    server.Start();
    handle = server.OpenReadHandle(path.c_str());
  }
  ~BenchServer() {
    server.CloseReadHandle(handle);
    server.Stop();
    server.Clear();
  }

  FileServerST server;
  _fileServerHandle* handle = nullptr;
};

void BM_FileServerCachedPage(benchmark::State& state) {
  BenchServer bench(SmallFile().Path());
  constexpr uint64_t kPages = 256;
  // Reads each page once before timing, so that the loop below goes round pages that were already
  // asked for.
  for (uint64_t page = 0; page < kPages; ++page)
    bench.server.Read(bench.handle, page * kPage, kPage);
  PageBuffer out(kPage);
  uint64_t page = 0;
  for (auto _ : state) {
    const PosQIStreamBuffer piece = bench.server.Read(bench.handle, page * kPage, kPage);
    std::memcpy(out.data(), piece.Data(), kPage);
    benchmark::ClobberMemory();
    page = (page + 1) % kPages;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPage));
}
BENCHMARK(BM_FileServerCachedPage);

// The baseline: one hash lookup and a copy of the page.
void BM_HashLookupAndMemcpy(benchmark::State& state) {
  constexpr uint64_t kPages = 256;
  PageBuffer memory(kPages * kPage);
  std::memset(memory.data(), 'x', memory.size());
  std::unordered_map<uint64_t, const char*> pages;
  // Keys are byte offsets, the same positions the server is asked for. Every offset the loop can
  // form is inserted here, which is why the find below needs no check against end().
  for (uint64_t page = 0; page < kPages; ++page) pages[page * kPage] = memory.data() + page * kPage;
  PageBuffer out(kPage);
  uint64_t page = 0;
  for (auto _ : state) {
    const char* const data = pages.find(page * kPage)->second;
    std::memcpy(out.data(), data, kPage);
    benchmark::ClobberMemory();
    page = (page + 1) % kPages;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPage));
}
BENCHMARK(BM_HashLookupAndMemcpy);

void BM_FileServerSequential1GiB(benchmark::State& state) {
  const std::string& path = LargeFile().Path();
  PageBuffer out(kPage);
  for (auto _ : state) {
    // A new server for each pass, so no pass finds pages that an earlier one left in the server's
    // cache. Starting and stopping it is part of the measured time.
    BenchServer bench(path);
    for (uint64_t position = 0; position < kLargeFileSize; position += kPage) {
      const PosQIStreamBuffer piece = bench.server.Read(bench.handle, position, kPage);
      // Copies the length that came back, not the length asked for.
      std::memcpy(out.data(), piece.Data(), static_cast<size_t>(piece.length));
      bench.server.Update();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileSize));
}
// Wall time is reported because the calling thread uses no CPU while it waits for a read. The
// process CPU time adds the work of the other threads.
BENCHMARK(BM_FileServerSequential1GiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_Cat1GiB(benchmark::State& state) {
  const std::string command = "cat '" + LargeFile().Path() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileSize));
}
BENCHMARK(BM_Cat1GiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The small file wholly cached, once for all runs.
BenchServer& CachedSmallFile() {
  // Held through a pointer that is never deleted, so the destructor does not run at exit and the
  // filled cache serves every run of the benchmark.
  static BenchServer* const bench = [] {
    BenchServer* const cached = new BenchServer(SmallFile().Path());
    // The whole 64 MiB file fits in the 256 MiB cache, so the last pages need not push out the
    // first.
    for (uint64_t page = 0; page < kSmallFileSize / kPage; ++page)
      cached->server.Read(cached->handle, page * kPage, kPage);
    cached->server.WaitAllRequests();
    return cached;
  }();
  return *bench;
}

void BM_FileServerRandomPageHit(benchmark::State& state) {
  BenchServer& bench = CachedSmallFile();
  constexpr uint64_t kPages = kSmallFileSize / kPage;
  // The fixed seed gives the same page order in every run, and the same order as the miss
  // benchmark.
  std::mt19937_64 random(12345);
  PageBuffer out(kPage);
  for (auto _ : state) {
    const uint64_t page = random() % kPages;
    const PosQIStreamBuffer piece = bench.server.Read(bench.handle, page * kPage, kPage);
    std::memcpy(out.data(), piece.Data(), kPage);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPage));
}
BENCHMARK(BM_FileServerRandomPageHit);

// Each read finds nothing cached: the cache is emptied between reads.
void BM_FileServerRandomPageMiss(benchmark::State& state) {
  BenchServer bench(SmallFile().Path());
  constexpr uint64_t kPages = kSmallFileSize / kPage;
  std::mt19937_64 random(12345);
  PageBuffer out(kPage);
  for (auto _ : state) {
    const uint64_t page = random() % kPages;
    const PosQIStreamBuffer piece = bench.server.Read(bench.handle, page * kPage, kPage);
    std::memcpy(out.data(), piece.Data(), kPage);
    benchmark::ClobberMemory();
    state.PauseTiming();
    // The wait comes before the flush, since a request that finished later could bring data back
    // into the emptied cache.
    bench.server.WaitAllRequests();
    bench.server.FlushBankItems(bench.handle);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPage));
}
BENCHMARK(BM_FileServerRandomPageMiss);

// An urgent read asked for while 100 background reads wait.
void BM_FileServerUrgentBehind100Background(benchmark::State& state) {
  BenchServer bench(SmallFile().Path());
  constexpr uint64_t kChunk = 32768;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Ref<FileRequest>> background;
    for (uint64_t i = 0; i < 100; ++i) {
      background.push_back(
          bench.server.Request(nullptr, nullptr, 5, bench.handle, (i + 1) * kChunk, kChunk));
    }
    state.ResumeTiming();
    // The background reads cover chunks 1 to 100, which end at byte 3,309,568. This one starts at
    // byte 32,768,000, so it overlaps none of them and still lies inside the 64 MiB file.
    const PosQIStreamBuffer piece = bench.server.Read(bench.handle, 1000 * kChunk, kPage);
    benchmark::DoNotOptimize(piece.Data());
    state.PauseTiming();
    // Drops the references held here, then waits and flushes, so that the next iteration starts
    // with no queue and no cached chunks.
    background.clear();
    bench.server.WaitAllRequests();
    bench.server.FlushBankItems(bench.handle);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FileServerUrgentBehind100Background)->Unit(benchmark::kMicrosecond);

}  // namespace
