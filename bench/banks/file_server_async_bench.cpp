// The asynchronous front end's costs against the plain server: one command
// round trip against the plain call it wraps, sequential reading through
// each (page reads, and a stream that preloads ahead), and eight threads
// reading at once through the front end.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "banks/fileserver/file_server.h"
#include "bench/banks/bench_file.h"
#include "banks/fileserver/file_server_async.h"
#include "banks/streams/data_source_stream.h"

namespace {

constexpr uint64_t kPage = 4096;
constexpr uint64_t kFileSize = 32ull << 20;

const std::string& FilePath() {
  static const BenchFile file("vorn_file_server_async_bench", kFileSize);
  return file.Path();
}

// A server of its own, plain (driven by the benchmark's thread) or behind a
// front end, with a cache that holds the file.
class Servers {
 public:
  explicit Servers(bool async) : async_(async) {
    server_.SetCacheSize(256ull << 20);
    if (async_) {
      frontEnd_.Start();
    } else {
      server_.Start();
    }
  }
  ~Servers() {
    if (async_) {
      frontEnd_.Stop();
    } else {
      server_.Stop();
      server_.Clear();
    }
  }

  QIFileServerFunctions& Functions() {
    return async_ ? static_cast<QIFileServerFunctions&>(frontEnd_) : server_;
  }
  FileServerST& Plain() { return server_; }
  FileServerActObjImpl& FrontEnd() { return frontEnd_; }
  // The plain server's per-frame step, or the main thread's share of it.
  void Frame() {
    if (async_) {
      frontEnd_.ProcessMainThreadWork();
    } else {
      server_.Update();
    }
  }

 private:
  const bool async_;
  FileServerST server_;
  FileServerActObjImpl frontEnd_{server_};
};

// Installs file functions for the streams of one benchmark.
class InstalledFunctions {
 public:
  explicit InstalledFunctions(QIFileServerFunctions& functions) : previous_(GFileServerFunctions) {
    GFileServerFunctions = &functions;
  }
  ~InstalledFunctions() { GFileServerFunctions = previous_; }

 private:
  QIFileServerFunctions* previous_;
};

void BM_PlainCall(benchmark::State& state) {
  Servers servers(false);
  _fileServerHandle* const handle = servers.Plain().OpenReadHandle(FilePath().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(servers.Plain().CheckReadHandle(handle));
  servers.Plain().CloseReadHandle(handle);
}
BENCHMARK(BM_PlainCall);

// The same call queued to the front end's thread and waited for.
void BM_CommandRoundTrip(benchmark::State& state) {
  Servers servers(true);
  _fileServerHandle* const handle = servers.FrontEnd().OpenReadHandle(FilePath().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(servers.FrontEnd().CheckReadHandle(handle));
  servers.FrontEnd().CloseReadHandle(handle);
}
BENCHMARK(BM_CommandRoundTrip)->UseRealTime();

// Every page of the file once, from a cache emptied before each pass;
// argument 1 is the front end.
void BM_SequentialPageReads(benchmark::State& state) {
  Servers servers(state.range(0) != 0);
  QIFileServerFunctions& functions = servers.Functions();
  std::vector<char> out(kPage);
  for (auto _ : state) {
    state.PauseTiming();
    functions.FlushReadHandle(FilePath().c_str());
    _fileServerHandle* const handle = functions.OpenReadHandle(FilePath().c_str());
    state.ResumeTiming();
    for (uint64_t position = 0; position < kFileSize; position += kPage) {
      const PosQIStreamBuffer piece = functions.Read(handle, position, kPage);
      std::memcpy(out.data(), piece.Data(), static_cast<size_t>(piece.length));
      if (position % (1 << 20) == 0) servers.Frame();
    }
    benchmark::DoNotOptimize(out.data());
    functions.CloseReadHandle(handle);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_SequentialPageReads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A stream that preloads the whole file and reads it in 64 KiB pieces.
void BM_SequentialStreamRead(benchmark::State& state) {
  Servers servers(state.range(0) != 0);
  const InstalledFunctions installed(servers.Functions());
  std::vector<char> out(1 << 16);
  for (auto _ : state) {
    state.PauseTiming();
    servers.Functions().FlushReadHandle(FilePath().c_str());
    state.ResumeTiming();
    QIFStream in;
    in.Open(FilePath().c_str());
    in.PreRead(kFileSize);
    uint64_t total = 0;
    while (total < kFileSize) {
      const uint64_t got = in.Read(out.data(), out.size());
      if (got == 0) break;
      total += got;
      if (total % (1 << 20) == 0) servers.Frame();
    }
    if (total != kFileSize) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_SequentialStreamRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Eight threads each read their own eighth of the file, page by page,
// through one front end, from a cache emptied before each run.
std::unique_ptr<Servers> gShared;

void SetUpShared(const benchmark::State&) {
  gShared = std::make_unique<Servers>(true);
}
void TearDownShared(const benchmark::State&) {
  gShared.reset();
}

void BM_EightReaderThreads(benchmark::State& state) {
  QIFileServerFunctions& functions = gShared->Functions();
  const uint64_t share = kFileSize / static_cast<uint64_t>(state.threads());
  const uint64_t first = share * static_cast<uint64_t>(state.thread_index());
  _fileServerHandle* const handle = functions.OpenReadHandle(FilePath().c_str());
  std::vector<char> out(kPage);
  uint64_t position = first;
  for (auto _ : state) {
    const PosQIStreamBuffer piece = functions.Read(handle, position, kPage);
    std::memcpy(out.data(), piece.Data(), static_cast<size_t>(piece.length));
    benchmark::ClobberMemory();
    position += kPage;
    if (position >= first + share) position = first;
  }
  functions.CloseReadHandle(handle);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPage));
}
BENCHMARK(BM_EightReaderThreads)
    ->Threads(8)
    ->Setup(SetUpShared)
    ->Teardown(TearDownShared)
    ->UseRealTime();

}  // namespace
