// GetAction over the 327 actions with two keyboard keys each, beside a plain
// loop over the same key arrays summing values looked up in a table: what
// the query's focus test, normalisation, disabled sets and module dispatch
// cost over the bare key walk. Target: at most twice the plain loop.

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "input/input.h"

namespace {

void BindTwoKeysEach(Input& input) {
  for (int32_t action = 0; action < kUserActionCount; ++action) {
    ActionBinding& binding = input.CustomBindings()[static_cast<size_t>(action)];
    binding.keys = {static_cast<InputKey>(action & 0xFF),
                    static_cast<InputKey>((action * 7 + 3) & 0xFF)};
  }
  for (uint8_t code = 0; code < 255; code += 3) {
    UpdateKeyState(input.Keyboard().State(code), 1000, 16, 1000, true);
  }
}

void BM_GetActionAllActions(benchmark::State& state) {
  auto input = std::make_unique<Input>();
  BindTwoKeysEach(*input);
  for (auto _ : state) {
    float sum = 0.0f;
    for (int32_t action = 0; action < kUserActionCount; ++action)
      sum += input->GetAction(action, true, false);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kUserActionCount);
}
BENCHMARK(BM_GetActionAllActions);

void BM_PlainKeyWalk(benchmark::State& state) {
  auto input = std::make_unique<Input>();
  BindTwoKeysEach(*input);
  std::array<float, 256> values{};
  for (uint32_t code = 0; code < 256; ++code)
    values[code] = input->Keyboard().GetKeyState(code).down;
  for (auto _ : state) {
    float sum = 0.0f;
    for (const ActionBinding& binding : input->CustomBindings()) {
      for (const InputKey key : binding.keys) sum += values[key & 0xFF];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kUserActionCount);
}
BENCHMARK(BM_PlainKeyWalk);

}  // namespace
