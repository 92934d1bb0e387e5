// The engine object's hot paths beside the standard library doing the same
// job: a broadcast to 100 handlers against a plain loop over a vector of
// handlers, and a parameter lookup among 50 against std::unordered_map.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "src/system/engine.h"
#include "src/system/engine_parameters.h"

namespace {

// Counts console events in a handler that does almost nothing, so the broadcast benchmarks measure
// the cost of reaching 100 handlers and not the work done in them. One run sends the event through
// the engine and the other calls the same handlers through base pointers. The parameter benchmarks
// fill the engine's parameters and a standard map with the same 50 pairs and look the names up in
// turn.
class CountingHandler final : public zrn::EventHandler {
 public:
  // Adds 1 for a console event and nothing for other kinds, so the type check is part of both
  // measurements.
  int32_t OnEvent(const zrn::Event& event) override {
    count += event.IsKindOf(&zrn::ConsoleEvent::kTypeInfo) ? 1 : 0;
    return 0;
  }
  int64_t count = 0;
};

void BM_EngineBroadcastTo100Handlers(benchmark::State& state) {
  zrn::Engine engine(nullptr, "", 1 << 16);
  // Sized once and never grown, because the engine is given the addresses of its elements.
  std::vector<CountingHandler> handlers(100);
  for (CountingHandler& handler : handlers) engine.AddEventHandler(&handler);
  const zrn::ConsoleEvent event("line");
  for (auto _ : state) engine.BroadcastEvent(event);
  benchmark::DoNotOptimize(handlers[0].count);
  // The handlers are destroyed before the engine, which was declared first, so they are taken out
  // while they still exist.
  for (CountingHandler& handler : handlers) engine.RemoveEventHandler(&handler);
}
BENCHMARK(BM_EngineBroadcastTo100Handlers);

void BM_VectorLoopTo100Handlers(benchmark::State& state) {
  std::vector<CountingHandler> handlers(100);
  std::vector<zrn::EventHandler*> list;
  for (CountingHandler& handler : handlers) list.push_back(&handler);
  const zrn::ConsoleEvent event("line");
  for (auto _ : state) {
    for (zrn::EventHandler* handler : list) handler->OnEvent(event);
    // Forces the counters to be written to memory in each iteration, so the loop cannot be folded
    // into one addition.
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(handlers[0].count);
}
BENCHMARK(BM_VectorLoopTo100Handlers);

std::string CommandLineOf50() {
  std::string line;
  // Gives "-parameter0=0 -parameter1=1 " and so on; the lookups below use the names without the
  // dash.
  for (int i = 0; i < 50; ++i)
    line += "-parameter" + std::to_string(i) + "=" + std::to_string(i) + " ";
  return line;
}

void BM_EngineGetParamAmong50(benchmark::State& state) {
  zrn::EngineParameters parameters;
  parameters.Parse(CommandLineOf50());
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) names.push_back("parameter" + std::to_string(i));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parameters.Get(names[next].c_str()));
    // Runs through 0 to 49 and starts again, so every name is looked up equally often.
    next = next == 49 ? 0 : next + 1;
  }
}
BENCHMARK(BM_EngineGetParamAmong50);

void BM_UnorderedMapAmong50(benchmark::State& state) {
  std::unordered_map<std::string, std::string> parameters;
  for (int i = 0; i < 50; ++i)
    parameters.emplace("parameter" + std::to_string(i), std::to_string(i));
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) names.push_back("parameter" + std::to_string(i));
  size_t next = 0;
  for (auto _ : state) {
    const auto found = parameters.find(names[next]);
    // A missing name gives null instead of dereferencing the end iterator.
    benchmark::DoNotOptimize(found != parameters.end() ? found->second.c_str() : nullptr);
    next = next == 49 ? 0 : next + 1;
  }
}
BENCHMARK(BM_UnorderedMapAmong50);

}  // namespace
