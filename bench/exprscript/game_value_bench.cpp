// Creating and dropping datums through their block allocators against the
// general heap's new and delete of the same objects, and the text of
// scalars against snprintf("%g"). Strings and arrays also share their text
// or elements, whose atomic reference counts cost the same on both sides:
// the "InPlace" runs construct and destroy the same objects in a reused
// buffer, so that the allocation's own share is the difference.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <utility>

#include "exprscript/game_data_core.h"
#include "exprscript/number_text.h"

namespace {

constexpr int kBatch = 256;

// Ours: the class's own operator new and delete (its block allocator).
template <class Datum, class... Args>
void CreateAndDropBlocks(benchmark::State& state, Args... args) {
  Datum* made[kBatch];
  for (auto _ : state) {
    for (Datum*& datum : made) datum = new Datum(args...);
    benchmark::DoNotOptimize(made);
    for (Datum* datum : made) delete datum;
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// The peer: the same objects on the general heap.
template <class Datum, class... Args>
void CreateAndDropHeap(benchmark::State& state, Args... args) {
  Datum* made[kBatch];
  for (auto _ : state) {
    for (Datum*& datum : made) datum = ::new Datum(args...);
    benchmark::DoNotOptimize(made);
    for (Datum* datum : made) {
      datum->~Datum();
      ::operator delete(datum);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// The floor: the same objects built and destroyed without allocating.
template <class Datum, class... Args>
void CreateAndDropInPlace(benchmark::State& state, Args... args) {
  alignas(Datum) static unsigned char storage[kBatch][sizeof(Datum)];
  Datum* made[kBatch];
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) made[i] = ::new (storage[i]) Datum(args...);
    benchmark::DoNotOptimize(made);
    for (Datum* datum : made) datum->~Datum();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_ScalarBlocks(benchmark::State& state) {
  CreateAndDropBlocks<GameDataScalar>(state, 1.5f);
}
void BM_ScalarHeap(benchmark::State& state) {
  CreateAndDropHeap<GameDataScalar>(state, 1.5f);
}

void BM_StringBlocks(benchmark::State& state) {
  CreateAndDropBlocks<GameDataString>(state, RString("shared text"));
}
void BM_StringHeap(benchmark::State& state) {
  CreateAndDropHeap<GameDataString>(state, RString("shared text"));
}

GameArrayType ThreeElements() {
  GameArrayType elements;
  elements.Add(GameValue(1.0f));
  elements.Add(GameValue("a"));
  elements.Add(GameValue(true));
  return elements;
}

void BM_StringInPlace(benchmark::State& state) {
  CreateAndDropInPlace<GameDataString>(state, RString("shared text"));
}

void BM_EmptyArrayBlocks(benchmark::State& state) {
  CreateAndDropBlocks<GameDataArray>(state);
}
void BM_EmptyArrayHeap(benchmark::State& state) {
  CreateAndDropHeap<GameDataArray>(state);
}

// An array datum as it would be without block allocators: the same members
// (reference count, debugger view, element list, read-only flag) with the
// element list on the program's heap too.
class HeapArrayDatum {
 public:
  explicit HeapArrayDatum(const GameArrayType& elements) {
    elements_.Copy(elements.Data(), elements.Size());
  }
  virtual ~HeapArrayDatum() = default;

 private:
  std::atomic<int32_t> references_{0};
  AutoArray<GameValue> elements_;
  bool readOnly_ = false;
};

void BM_ArrayOfThreeBlocks(benchmark::State& state) {
  CreateAndDropBlocks<GameDataArray>(state, ThreeElements());
}
void BM_ArrayOfThreeHeap(benchmark::State& state) {
  CreateAndDropHeap<HeapArrayDatum>(state, ThreeElements());
}
void BM_ArrayOfThreeInPlace(benchmark::State& state) {
  CreateAndDropInPlace<GameDataArray>(state, ThreeElements());
}

// Through the value handle, as scripts do: a reference is taken and dropped.
void BM_ScalarValues(benchmark::State& state) {
  float next = 0.0f;
  for (auto _ : state) {
    const GameValue value(next);
    benchmark::DoNotOptimize(value.GetData());
    next += 1.0f;
  }
  state.SetItemsProcessed(state.iterations());
}

const float kScalars[] = {0.1f, 1e-5f, 123456789.0f, 1000000.0f, 42.0f, -3.25f, 0.0f, 65535.5f};

void BM_ScalarText(benchmark::State& state) {
  size_t next = 0;
  for (auto _ : state) {
    const RString text = GameDataScalar(kScalars[next]).GetText();
    benchmark::DoNotOptimize(text.CStr());
    next = (next + 1) % std::size(kScalars);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ScalarTextFormatOnly(benchmark::State& state) {
  size_t next = 0;
  char text[48];
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatScalar(kScalars[next], text, sizeof(text)));
    next = (next + 1) % std::size(kScalars);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SnprintfG(benchmark::State& state) {
  size_t next = 0;
  char text[48];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(kScalars[next])));
    next = (next + 1) % std::size(kScalars);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ScalarBlocks);
BENCHMARK(BM_ScalarHeap);
BENCHMARK(BM_StringBlocks);
BENCHMARK(BM_StringHeap);
BENCHMARK(BM_StringInPlace);
BENCHMARK(BM_EmptyArrayBlocks);
BENCHMARK(BM_EmptyArrayHeap);
BENCHMARK(BM_ArrayOfThreeBlocks);
BENCHMARK(BM_ArrayOfThreeHeap);
BENCHMARK(BM_ArrayOfThreeInPlace);
BENCHMARK(BM_ScalarValues);
BENCHMARK(BM_ScalarText);
BENCHMARK(BM_ScalarTextFormatOnly);
BENCHMARK(BM_SnprintfG);

}  // namespace
