#pragma once
// Helpers the script host benchmarks share: a log sink for their set-up, the
// sample sources they compile, and the per-call figure of their loops.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace zrn::bench {

// An engine log sink that drops everything, so that what the set-up logs
// stays out of the benchmark's output.
inline void Quiet(uint32_t, uint32_t, const char*) {}

// A file of the source tree (VORN_SOURCE_DIR, else the working folder), empty
// when it cannot be read.
inline std::string ReadSource(const std::string& relative) {
  const char* const root = std::getenv("VORN_SOURCE_DIR");
  std::ifstream in(std::string(root != nullptr ? root : ".") + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reports ns_per_call for a benchmark that makes `calls` calls per iteration.
inline void PerCall(benchmark::State& state, int64_t calls) {
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(calls) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace zrn::bench
