// Command lookup by lower-case name in a table of 2,000 commands against
// std::unordered_map<std::string, ...>, and BeginContext/EndContext pairs
// against a std::vector of heap-allocated contexts, counting the general
// heap allocations made inside the timed loop.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "exprscript/game_state.h"

namespace {

// Counted only while a benchmark's counting pass runs (outside the timed
// loops), so the other benchmarks of this executable pay one branch.
bool gCountingAllocations = false;
int64_t gHeapAllocations = 0;

}  // namespace

// The replacement pair below hands operator new's blocks to free; GCC sees
// the malloc/free pairing only after inlining and warns about it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
  if (gCountingAllocations) ++gHeapAllocations;
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, size_t) noexcept {
  std::free(block);
}

namespace {

constexpr int kCommands = 2000;

GameValue Handler(GameState*, const GameValue& operand) {
  return operand;
}

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kCommands; ++i)
    names.push_back("command" + std::to_string(i * 7919 % 100000));
  return names;
}

struct CommandTable {
  CommandTable() : names(CommandNames()) {
    rows.reserve(names.size());
    for (const std::string& name : names) {
      rows.push_back(
          std::make_unique<UnaryOperatorInfo>(GameScalar, name.c_str(), Handler, GameAny, "x"));
      state.NewFunction(*rows.back());
    }
    state.CompactTables();
  }
  std::vector<std::string> names;
  std::vector<std::unique_ptr<UnaryOperatorInfo>> rows;
  GameState state;
};

CommandTable& Commands() {
  static CommandTable table;
  return table;
}

void BM_CommandLookupOurs(benchmark::State& state) {
  CommandTable& table = Commands();
  size_t next = 0;
  for (auto _ : state) {
    const GameFunctions* found = table.state.FindFunction(table.names[next].c_str());
    benchmark::DoNotOptimize(found);
    if (++next == table.names.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CommandLookupUnorderedMap(benchmark::State& state) {
  CommandTable& table = Commands();
  std::unordered_map<std::string, const UnaryOperatorInfo*> map;
  for (const auto& row : table.rows) map.emplace(row->key.CStr(), row.get());
  size_t next = 0;
  for (auto _ : state) {
    auto found = map.find(table.names[next]);
    benchmark::DoNotOptimize(found);
    if (++next == table.names.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// Runs pairs untimed and gives the general heap allocations per pair.
template <class Pair>
double AllocationsPerPair(Pair&& pair) {
  constexpr int kPairs = 10000;
  gHeapAllocations = 0;
  gCountingAllocations = true;
  for (int i = 0; i < kPairs; ++i) pair();
  gCountingAllocations = false;
  return static_cast<double>(gHeapAllocations) / kPairs;
}

void BM_ContextPairOurs(benchmark::State& state) {
  GameState interpreter;
  // Nested evaluations keep a few contexts open beneath the pair.
  for (int i = 0; i < 8; ++i) interpreter.BeginContext(nullptr);
  const auto pair = [&interpreter] {
    const uint32_t handle = interpreter.BeginContext(nullptr);
    interpreter.EndContext(handle);
  };
  for (auto _ : state) pair();
  state.counters["heap_allocs_per_pair"] = AllocationsPerPair(pair);
  state.SetItemsProcessed(state.iterations());
}

// The peer: contexts of the same size on the general heap in a std::vector.
struct PlainContext {
  void* localVariables = nullptr;
  uint32_t handle = 0;
  bool checkOnly = false;
  int32_t errorCode = 0;
  std::string errorText;
};

void BM_ContextPairVector(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainContext>> stack;
  stack.reserve(64);
  for (int i = 0; i < 9; ++i) stack.push_back(std::make_unique<PlainContext>());
  uint32_t next = 0;
  const auto pair = [&stack, &next] {
    stack.push_back(std::make_unique<PlainContext>());
    stack.back()->handle = next++;
    benchmark::DoNotOptimize(stack.back().get());
    stack.pop_back();
  };
  for (auto _ : state) pair();
  state.counters["heap_allocs_per_pair"] = AllocationsPerPair(pair);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_CommandLookupOurs);
BENCHMARK(BM_CommandLookupUnorderedMap);
BENCHMARK(BM_ContextPairOurs);
BENCHMARK(BM_ContextPairVector);
