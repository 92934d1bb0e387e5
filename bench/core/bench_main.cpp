// The core benchmarks read the allocator option as the server does
// ("-malloc=<name>" or "/malloc=<name>"), so that MemAlloc can be measured
// over an allocator library as well as over the C runtime heap:
//   vorn_core_bench -malloc=mimalloc --benchmark_filter=MemAlloc
// The option is taken out of the arguments Google Benchmark parses.
#include <benchmark/benchmark.h>
#include <strings.h>

namespace {

bool IsAllocatorOption(const char* argument) {
  return (argument[0] == '-' || argument[0] == '/') && strncasecmp(argument + 1, "malloc=", 7) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (!IsAllocatorOption(argv[i])) argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
