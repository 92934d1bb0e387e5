/*
 * Times one formatted log call with logs silenced and again with a report installed to receive it,
 * and times a read of the performance counter. The silencing switch and the installed report
 * outlive each benchmark, so the writing case sets both up before its loop and puts them back
 * after it. Logs are left silenced at the end of both cases.
 */
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/clock.h"
#include "core/diagnostics.h"

namespace {

// Writes report lines to /dev/null so that the benchmark measures formatting
// and the funnel, not the disk.
class NullReport : public AppFrameFunctions {
 public:
  NullReport() : out_(std::fopen("/dev/null", "w")) {}
  ~NullReport() override { std::fclose(out_); }
  void LstF(const char* format, va_list args) override {
    char buffer[1024];
    // Longer text is cut to 1023 characters and still ends in a null, which fputs relies on.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    std::fputs(buffer, out_);
  }

 private:
  std::FILE* out_;
};

void BM_LstFSilenced(benchmark::State& state) {
  SetLogsSilenced(true);
  for (auto _ : state) LstF("frame %d took %.2f ms", 42, 16.6);
}
BENCHMARK(BM_LstFSilenced);

void BM_LstFWriting(benchmark::State& state) {
  NullReport report;
  AppFrameFunctions* previous = InstallFrameFunctions(&report);
  SetLogsSilenced(false);
  for (auto _ : state) LstF("frame %d took %.2f ms", 42, 16.6);
  SetLogsSilenced(true);
  // The report is a local object, so the previous one has to be back in place before this function
  // returns.
  InstallFrameFunctions(previous);
}
BENCHMARK(BM_LstFWriting);

void BM_ReadPerformanceCounter(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadPerformanceCounter());
}
BENCHMARK(BM_ReadPerformanceCounter);

}  // namespace
