// Input stream costs against their plain-memory and plain-file baselines.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "banks/streams/data_source_stream.h"
#include "bench/banks/bench_file.h"
#include "banks/streams/input_stream.h"

namespace {

// Measures input streams by chunk, by byte and over a file, each beside a baseline that does the
// same work without the stream. The memory benchmarks share one 1 MiB pattern and the file
// benchmarks one 64 MiB file, both made on first use. Each iteration goes through its data from
// start to end with a new stream, so opening or constructing it is part of the cost.
constexpr size_t kMemorySize = 1 << 20;
constexpr size_t kStreamFileSize = 64 << 20;

const std::vector<char>& MemoryData() {
  static const std::vector<char> data = [] {
    std::vector<char> bytes(kMemorySize);
    // Keeps the low byte of i * 31. As 31 is odd, every run of 256 bytes holds each value once;
    // index 33 gives 1023, stored as 0xFF.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
    return bytes;
  }();
  return data;
}

void BM_StreamReadFromMemory(benchmark::State& state) {
  const std::vector<char>& data = MemoryData();
  const size_t chunk = static_cast<size_t>(state.range(0));
  std::vector<char> out(chunk);
  for (auto _ : state) {
    QIStrStream in(data.data(), static_cast<int32_t>(data.size()));
    // Only whole chunks are read. The sizes 4, 64 and 4096 divide 1 MiB evenly, so the byte count
    // below is exact; another size could leave a tail unread but counted.
    for (size_t done = 0; done + chunk <= data.size(); done += chunk) in.Read(out.data(), chunk);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_StreamReadFromMemory)->Arg(4)->Arg(64)->Arg(4096);

void BM_MemcpyFromMemory(benchmark::State& state) {
  const std::vector<char>& data = MemoryData();
  const size_t chunk = static_cast<size_t>(state.range(0));
  std::vector<char> out(chunk);
  for (auto _ : state) {
    for (size_t done = 0; done + chunk <= data.size(); done += chunk) {
      std::memcpy(out.data(), data.data() + done, chunk);
      // Without this after each copy, the compiler could drop copies that the next one overwrites.
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_MemcpyFromMemory)->Arg(4)->Arg(64)->Arg(4096);

void BM_StreamGetPerByte(benchmark::State& state) {
  const std::vector<char>& data = MemoryData();
  for (auto _ : state) {
    QIStrStream in(data.data(), static_cast<int32_t>(data.size()));
    unsigned sum = 0;
    // A negative value ends the loop, so bytes from 128 up must arrive as positive numbers; index
    // 5 already holds 155.
    for (int c = in.Get(); c >= 0; c = in.Get()) sum += static_cast<unsigned>(c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_StreamGetPerByte);

void BM_RawPointerPerByte(benchmark::State& state) {
  const std::vector<char>& data = MemoryData();
  for (auto _ : state) {
    // Unsigned, so that the bytes add up as the values 0 to 255.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data());
    const unsigned char* const end = p + data.size();
    unsigned sum = 0;
    while (p < end) {
      sum += *p++;
      // Forces the sum out after every byte, which keeps the compiler from turning the loop into a
      // vector sum.
      benchmark::DoNotOptimize(sum);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_RawPointerPerByte);

const BenchFile& TheLargeFile() {
  static const BenchFile file("vorn_stream_bench", kStreamFileSize);
  return file;
}

void BM_FileStreamSequential(benchmark::State& state) {
  const std::string& path = TheLargeFile().Path();
  std::vector<char> out(64 << 10);
  for (auto _ : state) {
    QIFStream in;
    in.Open(path.c_str());
    // Ends at the first short read: 1024 full reads of 64 KiB cover the file, and the next one
    // finds nothing left.
    while (in.Read(out.data(), out.size()) == out.size()) {
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kStreamFileSize));
}
BENCHMARK(BM_FileStreamSequential)->Unit(benchmark::kMillisecond)->UseRealTime();

// Includes starting a shell and cat in every iteration.
void BM_CatToDevNull(benchmark::State& state) {
  const std::string command = "cat '" + TheLargeFile().Path() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kStreamFileSize));
}
BENCHMARK(BM_CatToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
