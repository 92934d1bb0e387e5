// Reading a script value of 100 arrays of two scalars each, beside copying
// the same 200 floats out of their bytes with memcpy (the floor: what any
// reader of this format must at least do).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "network/messages/script_value.h"

namespace {

std::vector<uint8_t> NestedArray() {
  ScriptValue outer;
  outer.kind = ScriptValueKind::Array;
  outer.elements.resize(100);
  for (ScriptValue& inner : outer.elements) {
    inner.kind = ScriptValueKind::Array;
    inner.elements.resize(2);
    for (ScriptValue& number : inner.elements) {
      number.kind = ScriptValueKind::Scalar;
      number.scalar = 1.5f;
    }
  }
  std::vector<uint8_t> bytes;
  WriteScriptValue(outer, bytes);
  return bytes;
}

void BM_ScriptValueReadNestedArray(benchmark::State& state) {
  const std::vector<uint8_t> bytes = NestedArray();
  for (auto _ : state) {
    ScriptValue value;
    benchmark::DoNotOptimize(ReadScriptValueFromBuffer(value, bytes.data(), bytes.size()));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_ScriptValueReadNestedArray);

void BM_MemcpyFloatsPeer(benchmark::State& state) {
  const std::vector<uint8_t> bytes = NestedArray();
  for (auto _ : state) {
    std::vector<float> numbers(200);
    // Scalars sit after each 8-byte array header and 4-byte type header.
    size_t at = 8;
    for (int i = 0; i < 100; ++i) {
      at += 8;
      for (int j = 0; j < 2; ++j) {
        std::memcpy(&numbers[static_cast<size_t>(i * 2 + j)], bytes.data() + at + 4, 4);
        at += 8;
      }
    }
    benchmark::DoNotOptimize(numbers.data());
  }
}
BENCHMARK(BM_MemcpyFloatsPeer);

}  // namespace
