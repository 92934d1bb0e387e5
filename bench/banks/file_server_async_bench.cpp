// The asynchronous front end's costs against the plain server: one command
// round trip against the plain call it wraps, sequential reading through
// each (page reads, and a stream that preloads ahead), and eight threads
// reading at once through the front end. Then the file server in both modes
// (argument 0 plain, 1 the front end) against its peers: a large file read
// page by page against cat, in passes of their own and paired with cat in
// every pass, beside two threads that only read and copy (the floor of any
// cache that copies); the first read of every entry of a stored bank
// against the same files read loose with open/read/close, and every entry of
// an LZSS-packed bank against the decoder alone on the same packed bytes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "banks/bank.h"
#include "banks/fileserver/file_server.h"
#include "banks/fileserver/file_server_async.h"
#include "banks/lzss.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "bench/banks/bench_file.h"
#include "core/spin_lock.h"
#include "tests/banks/sample_bytes.h"
#include "tools/bank_writer/bank_writer.h"

namespace {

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

// Every page of an open file of the size, in order, each copied out as a
// reader takes it, with the server's frame step after every MiB.
void ReadEveryPage(Servers& servers, _fileServerHandle* handle, uint64_t size, PageBuffer& out) {
  QIFileServerFunctions& functions = servers.Functions();
  for (uint64_t position = 0; position < size; position += kPage) {
    const PosQIStreamBuffer piece = functions.Read(handle, position, kPage);
    std::memcpy(out.data(), piece.Data(), static_cast<size_t>(piece.length));
    if (position % (1 << 20) == 0) servers.Frame();
  }
  benchmark::DoNotOptimize(out.data());
}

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
  PageBuffer out(kPage);
  for (auto _ : state) {
    state.PauseTiming();
    functions.FlushReadHandle(FilePath().c_str());
    _fileServerHandle* const handle = functions.OpenReadHandle(FilePath().c_str());
    state.ResumeTiming();
    ReadEveryPage(servers, handle, kFileSize, out);
    functions.CloseReadHandle(handle);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_SequentialPageReads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A stream that preloads the whole file and reads it in 64 KiB pieces.
void BM_SequentialStreamRead(benchmark::State& state) {
  Servers servers(state.range(0) != 0);
  const InstalledFunctions installed(servers.Functions());
  PageBuffer out(1 << 16);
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
  PageBuffer out(kPage);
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

// A fresh server for each pass, made and taken down outside the timing, so
// that every pass is a first read into a cache that has never held a page.
class FreshServers {
 public:
  explicit FreshServers(benchmark::State& state) : state_(state) {
    state_.PauseTiming();
    servers_ = std::make_unique<Servers>(state_.range(0) != 0);
    installed_ = std::make_unique<InstalledFunctions>(servers_->Functions());
    state_.ResumeTiming();
  }
  ~FreshServers() {
    state_.PauseTiming();
    installed_.reset();
    servers_.reset();
    state_.ResumeTiming();
  }
  Servers& Get() { return *servers_; }

 private:
  benchmark::State& state_;
  std::unique_ptr<Servers> servers_;
  std::unique_ptr<InstalledFunctions> installed_;
};

const std::string& LargeFilePath() {
  static const BenchFile file("vorn_file_server_async_bench_large", kLargeFileSize);
  return file.Path();
}

// Every page of the large file, opened and closed here.
void ReadLargeFilePages(Servers& servers, const std::string& path, PageBuffer& out) {
  QIFileServerFunctions& functions = servers.Functions();
  _fileServerHandle* const handle = functions.OpenReadHandle(path.c_str());
  ReadEveryPage(servers, handle, kLargeFileSize, out);
  functions.CloseReadHandle(handle);
}

std::string CatCommand(const std::string& path) {
  return "cat '" + path + "' > /dev/null";
}

// Every page of a file four times the cache's size, in order; the CPU time
// is the whole process's, the server's threads with the reader.
void BM_SequentialLargeFile(benchmark::State& state) {
  // Written once, before any timing: the first pass would time it too.
  const std::string& path = LargeFilePath();
  PageBuffer out(kPage);
  for (auto _ : state) {
    FreshServers fresh(state);
    ReadLargeFilePages(fresh.Get(), path, out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileSize));
}
BENCHMARK(BM_SequentialLargeFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// cat and the same page reads, one right after the other in every pass
// (first argument 0 plain, 1 the front end; second argument 0 a fresh server
// for each pass, as at start-up, 1 one server for all passes with the file
// dropped from its cache before each, as a running server reads). A virtual
// machine's speed drifts from one second to the next, so the ratio of two
// benchmarks run apart moves with it; the ratio within each pair moves
// less. The time is the server's pass; vs_cat is the median of the pairs'
// throughput ratios (ours to cat's).
void BM_LargeFileAgainstCat(benchmark::State& state) {
  const std::string& path = LargeFilePath();
  const std::string command = CatCommand(path);
  const bool async = state.range(0) != 0;
  const bool running = state.range(1) != 0;
  PageBuffer out(kPage);
  std::vector<double> ratios;
  std::unique_ptr<Servers> servers;
  for (auto _ : state) {
    const auto catStart = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    const double catMs = MillisecondsSince(catStart);
    if (running && servers) {
      servers->Functions().FlushReadHandle(path.c_str());
    } else {
      servers.reset();
      servers = std::make_unique<Servers>(async);
    }
    const auto start = std::chrono::steady_clock::now();
    ReadLargeFilePages(*servers, path, out);
    const double oursMs = MillisecondsSince(start);
    state.SetIterationTime(oursMs / 1000.0);
    ratios.push_back(catMs / oursMs);
  }
  std::sort(ratios.begin(), ratios.end());
  if (!ratios.empty()) state.counters["vs_cat"] = ratios[ratios.size() / 2];
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileSize));
}
BENCHMARK(BM_LargeFileAgainstCat)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The same file through a stream in 64 KiB reads, as a loader reads it.
void BM_StreamLargeFile(benchmark::State& state) {
  const std::string& path = LargeFilePath();
  PageBuffer out(64 << 10);
  for (auto _ : state) {
    FreshServers fresh(state);
    QIFStream in;
    in.Open(path.c_str());
    uint64_t total = 0;
    for (uint64_t got; (got = in.Read(out.data(), out.size())) > 0;) {
      total += got;
      if (total % (1 << 20) == 0) fresh.Get().Frame();
    }
    if (total != kLargeFileSize) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileSize));
}
BENCHMARK(BM_StreamLargeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatLargeFile(benchmark::State& state) {
  const std::string command = CatCommand(LargeFilePath());
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileSize));
}
BENCHMARK(BM_CatLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of any cache that copies what it reads, on this machine: a
// second thread reads the large file with pread in 1 MiB windows into a
// ring as large as the servers' cache, and this thread copies each page
// out, with no record of anything and only a spin between the two. Beside
// cat it shows what the two copies on two processors cost by themselves.
void BM_TwoThreadCopyLargeFile(benchmark::State& state) {
  constexpr size_t kWindow = 1 << 20;
  constexpr size_t kRingWindows = (256u << 20) / kWindow;
  constexpr size_t kWindows = kLargeFileSize / kWindow;
  const int fd = open(LargeFilePath().c_str(), O_RDONLY);
  if (fd < 0) {
    state.SkipWithError("cannot open the large file");
    return;
  }
  // Page-aligned as the servers' cache is, and touched before any pass.
  PageBuffer ring(kRingWindows * kWindow);
  PageBuffer out(kPage);
  for (auto _ : state) {
    std::atomic<size_t> read{0};
    std::atomic<size_t> taken{0};
    std::atomic<bool> failed{false};
    std::thread reader([&] {
      for (size_t window = 0; window < kWindows; ++window) {
        while (window - taken.load(std::memory_order_acquire) >= kRingWindows) SpinBackoff(0);
        char* const target = ring.data() + window % kRingWindows * kWindow;
        const off_t offset = static_cast<off_t>(window * kWindow);
        if (pread(fd, target, kWindow, offset) != static_cast<ssize_t>(kWindow)) failed = true;
        read.store(window + 1, std::memory_order_release);
      }
    });
    for (size_t window = 0; window < kWindows; ++window) {
      while (read.load(std::memory_order_acquire) <= window) SpinBackoff(0);
      const char* const source = ring.data() + window % kRingWindows * kWindow;
      for (size_t page = 0; page < kWindow; page += kPage) {
        std::memcpy(out.data(), source + page, kPage);
        benchmark::ClobberMemory();
      }
      taken.store(window + 1, std::memory_order_release);
    }
    reader.join();
    if (failed) state.SkipWithError("short read");
  }
  close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFileSize));
}
BENCHMARK(BM_TwoThreadCopyLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kStoredEntries = 1000;
constexpr int kPackedEntries = 200;
constexpr size_t kPackedEntrySize = 64 << 10;

std::string StoredEntryName(int i) {
  return "data\\folder" + std::to_string(i % 13) + "\\entry" + std::to_string(i) + ".bin";
}

// Mixed sizes from 1 KiB to 257 KiB, about 128 MiB in all.
size_t StoredEntrySize(int i) {
  return 1024 + static_cast<size_t>((static_cast<uint32_t>(i) * 2654435761u) % (256u << 10));
}

// A stored bank, the same entries as loose files, and a packed bank of
// text entries with their packed bytes kept for the decoder; written once
// to a temporary folder and removed at exit.
class BankFixture {
 public:
  BankFixture() {
    char pattern[] = "/tmp/vorn_file_server_bank_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    bank_writer::Bank stored;
    stored.headerExtension = true;
    stored.properties = {{"prefix", "stored"}};
    std::filesystem::create_directory(folder_ + "/loose");
    for (int i = 0; i < kStoredEntries; ++i) {
      bank_writer::Entry entry;
      entry.name = StoredEntryName(i);
      entry.data = vorn::test::SampleBytes(vorn::test::SampleKind::Random, StoredEntrySize(i),
                                           static_cast<uint32_t>(i + 1));
      const std::string loose = folder_ + "/loose/entry" + std::to_string(i) + ".bin";
      FILE* const file = std::fopen(loose.c_str(), "wb");
      if (file != nullptr) {
        std::fwrite(entry.data.data(), 1, entry.data.size(), file);
        std::fclose(file);
      }
      loosePaths_.push_back(loose);
      stored.entries.push_back(std::move(entry));
    }
    bank_writer::WriteBank(folder_ + "/stored.pbo", stored, nullptr);

    bank_writer::Bank packed;
    packed.headerExtension = true;
    packed.properties = {{"prefix", "packed"}};
    auto coder = std::make_unique<SSCompress>();
    for (int i = 0; i < kPackedEntries; ++i) {
      bank_writer::Entry entry;
      entry.name = "text" + std::to_string(i) + ".cpp";
      entry.data = vorn::test::SampleBytes(vorn::test::SampleKind::Text, kPackedEntrySize,
                                           static_cast<uint32_t>(i + 1));
      entry.packed = true;
      QOStrStream out;
      coder->EncodeBuffer(out, entry.data.data(), static_cast<int32_t>(entry.data.size()));
      packedBlocks_.emplace_back(out.GetData(), out.GetTotal());
      packed.entries.push_back(std::move(entry));
    }
    bank_writer::WriteBank(folder_ + "/packed.pbo", packed, nullptr);
  }
  ~BankFixture() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  std::string Bank(const char* name) const { return folder_ + "/" + name; }
  const std::vector<std::string>& LoosePaths() const { return loosePaths_; }
  const std::vector<std::string>& PackedBlocks() const { return packedBlocks_; }

 private:
  std::string folder_;
  std::vector<std::string> loosePaths_;
  std::vector<std::string> packedBlocks_;
};

const BankFixture& Banks() {
  static const BankFixture banks;
  return banks;
}

uint64_t StoredBytes() {
  uint64_t total = 0;
  for (int i = 0; i < kStoredEntries; ++i) total += StoredEntrySize(i);
  return total;
}

// Reads every entry of the bank through streams in 64 KiB pieces; returns
// the bytes read.
uint64_t ReadEveryEntry(const char* bankPath, int count, std::string (*name)(int)) {
  const Ref<QFBank> bank = new QFBank();
  bank->OpenBankFile(bankPath, nullptr, nullptr);
  PageBuffer out(64 << 10);
  uint64_t total = 0;
  for (int i = 0; i < count; ++i) {
    QIFStream in;
    OpenInBank(in, *bank, name(i).c_str());
    for (uint64_t got; (got = in.Read(out.data(), out.size())) > 0;) total += got;
  }
  benchmark::DoNotOptimize(out.data());
  return total;
}

void BM_BankFirstFullRead(benchmark::State& state) {
  const std::string path = Banks().Bank("stored");
  for (auto _ : state) {
    FreshServers fresh(state);
    if (ReadEveryEntry(path.c_str(), kStoredEntries, StoredEntryName) != StoredBytes())
      state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * StoredBytes()));
}
BENCHMARK(BM_BankFirstFullRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same entries as loose files, each opened, read whole in
// 64 KiB pieces and closed.
void BM_LooseFilesFullRead(benchmark::State& state) {
  PageBuffer out(64 << 10);
  for (auto _ : state) {
    uint64_t total = 0;
    for (const std::string& path : Banks().LoosePaths()) {
      const int descriptor = open(path.c_str(), O_RDONLY);
      if (descriptor < 0) continue;
      for (ssize_t got; (got = read(descriptor, out.data(), out.size())) > 0;)
        total += static_cast<uint64_t>(got);
      close(descriptor);
    }
    if (total != StoredBytes()) state.SkipWithError("short read");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * StoredBytes()));
}
BENCHMARK(BM_LooseFilesFullRead)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string PackedEntryName(int i) {
  return "text" + std::to_string(i) + ".cpp";
}

void BM_PackedBankFullRead(benchmark::State& state) {
  const std::string path = Banks().Bank("packed");
  constexpr uint64_t kTotal = static_cast<uint64_t>(kPackedEntries) * kPackedEntrySize;
  for (auto _ : state) {
    FreshServers fresh(state);
    if (ReadEveryEntry(path.c_str(), kPackedEntries, PackedEntryName) != kTotal)
      state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_PackedBankFullRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the decoder alone over the same packed bytes in memory.
void BM_LzssDecodePackedEntries(benchmark::State& state) {
  const std::vector<std::string>& blocks = Banks().PackedBlocks();
  PageBuffer out(kPackedEntrySize);
  char ring[SSCompress::kRingSize];
  for (auto _ : state) {
    for (const std::string& block : blocks) {
      QIStrStream in(block.data(), static_cast<int32_t>(block.size()));
      if (!SSCompress::Decode(ring, out.data(), static_cast<int32_t>(out.size()), in))
        state.SkipWithError("decode failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(blocks.size() * kPackedEntrySize));
}
BENCHMARK(BM_LzssDecodePackedEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
