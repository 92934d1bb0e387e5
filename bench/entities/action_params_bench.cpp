// The parameter bytes of 10,000 mixed actions (indexes, doors, ladder
// ends, surface entries, scripted actions) written and read back through
// their classes, beside a plain memcpy writer and reader of the same fields
// in the same layout.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "entities/action_classes.h"
#include "entities/entity_user_actions.h"

namespace action_params_bench {

// Two benchmarks write each record to a fresh byte vector and read it straight back, one through
// the virtual-looking calls WriteParams and ReadParams, the other through Put and Get.
// MixedActions and MixedFields both choose the kind by i % 5, giving 2,000 records of each kind in
// the same sequence. Inputs and the objects read into are made before timing starts. A record that
// fails to read back marks the run as an error.
constexpr int kActions = 10000;

// The fields the classes carry, for the plain peer.
struct PlainFields {
  int32_t kind;
  int32_t index;
  int32_t second;
  // Not owned: it points at one of the static strings in MixedFields, while readText takes the
  // copy that is read back.
  const char* text;
  uint32_t textLength;
  float position[3];
  std::vector<uint8_t> bytes;
  std::string readText;
};

std::vector<Ref<Action>> MixedActions() {
  std::vector<Ref<Action>> actions;
  actions.reserve(kActions);
  for (int i = 0; i < kActions; ++i) {
    switch (i % 5) {
      case 0:
        actions.emplace_back(new ActionIndex(3, nullptr, i % 8));
        break;
      case 1:
        actions.emplace_back(new ActionHouseDoor(61, nullptr, i % 4));
        break;
      case 2:
        actions.emplace_back(new ActionLadderPos(45, nullptr, i % 3, i % 2));
        break;
      case 3:
        actions.emplace_back(new ActionSurface(nullptr, "grass_dry", i % 6, Vector3(float(i), 0.5f, 2.0f)));
        break;
      default:
        actions.emplace_back(new ActionScript(nullptr, "Open the gate", i, std::vector<uint8_t>(24, uint8_t(i))));
        break;
    }
  }
  return actions;
}

std::vector<PlainFields> MixedFields() {
  // Static, because the records keep raw pointers to these characters after the function returns.
  static const char kSurface[] = "grass_dry";
  static const char kText[] = "Open the gate";
  std::vector<PlainFields> fields;
  fields.reserve(kActions);
  for (int i = 0; i < kActions; ++i) {
    PlainFields f{i % 5, i % 8, i % 2, nullptr, 0, {float(i), 0.5f, 2.0f}, {}, {}};
    // The length leaves out the terminating zero, so "grass_dry" counts 9 bytes.
    if (f.kind == 3) f = PlainFields{3, i % 6, 0, kSurface, sizeof(kSurface) - 1, {float(i), 0.5f, 2.0f}, {}, {}};
    // The fill byte is i modulo 256, so record 259 carries 24 bytes of value 3.
    if (f.kind == 4) f = PlainFields{4, i, 0, kText, sizeof(kText) - 1, {}, std::vector<uint8_t>(24, uint8_t(i)), {}};
    fields.push_back(std::move(f));
  }
  return fields;
}

void BM_ActionParamsWriteAndRead(benchmark::State& state) {
  const std::vector<Ref<Action>> actions = MixedActions();
  std::vector<Ref<Action>> readers;
  readers.reserve(actions.size());
  // Each reader is created from the type of the action at the same index, so ReadParams meets
  // bytes written by its own kind. The readers are reused in every pass.
  for (const Ref<Action>& action : actions) readers.push_back(CreateAction(action->Type()));
  for (auto _ : state) {
    size_t bytes = 0;
    for (size_t i = 0; i < actions.size(); ++i) {
      const std::vector<uint8_t> written = actions[i]->WriteParams();
      bytes += written.size();
      if (!readers[i]->ReadParams(written)) state.SkipWithError("a written action did not read back");
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_ActionParamsWriteAndRead);

// The old size is taken before growing, and data() is asked for afterwards because resize may move
// the buffer.
void Put(std::vector<uint8_t>& out, const void* from, size_t size) {
  const size_t at = out.size();
  out.resize(at + size);
  std::memcpy(out.data() + at, from, size);
}

template <class T>
bool Get(const std::vector<uint8_t>& in, size_t& at, T& value) {
  // The subtraction is unsigned and needs at <= in.size(); that holds because at advances only
  // after this check. On failure both value and at stay unchanged.
  if (in.size() - at < sizeof(T)) return false;
  std::memcpy(&value, in.data() + at, sizeof(T));
  at += sizeof(T);
  return true;
}

void BM_PlainMemcpyWriteAndRead(benchmark::State& state) {
  const std::vector<PlainFields> fields = MixedFields();
  std::vector<PlainFields> back(fields.size());
  for (auto _ : state) {
    size_t bytes = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
      const PlainFields& f = fields[i];
      std::vector<uint8_t> out;
      // Text goes first, as a 4-byte length and its characters, then the index and the extras of
      // the kind. The five kinds take 4, 4, 8, 29 and 49 bytes; a surface record is 4 + 9 + 4 + 12
      // = 29.
      if (f.kind == 3 || f.kind == 4) {
        Put(out, &f.textLength, 4);
        Put(out, f.text, f.textLength);
      }
      Put(out, &f.index, 4);
      if (f.kind == 2) Put(out, &f.second, 4);
      if (f.kind == 3) Put(out, f.position, 12);
      if (f.kind == 4) {
        const auto count = static_cast<uint32_t>(f.bytes.size());
        Put(out, &count, 4);
        Put(out, f.bytes.data(), count);
      }
      bytes += out.size();
      // The target record persists between passes, so its string and byte vector can reuse their
      // storage, whereas out is allocated anew for each record.
      PlainFields& r = back[i];
      size_t at = 0;
      bool ok = true;
      if (f.kind == 3 || f.kind == 4) {
        uint32_t length = 0;
        // The length is compared with the bytes that remain before anything is copied, so a length
        // beyond the end fails the record.
        ok = Get(out, at, length) && out.size() - at >= length;
        if (ok) {
          r.readText.assign(reinterpret_cast<const char*>(out.data() + at), length);
          at += length;
        }
      }
      // From here a failed step short-circuits the later reads, so ok reports whether the whole
      // record was read.
      ok = ok && Get(out, at, r.index);
      if (f.kind == 2) ok = ok && Get(out, at, r.second);
      if (f.kind == 3) ok = ok && Get(out, at, r.position);
      if (f.kind == 4) {
        uint32_t count = 0;
        ok = ok && Get(out, at, count) && out.size() - at >= count;
        if (ok) r.bytes.assign(out.data() + at, out.data() + at + count);
      }
      if (!ok) state.SkipWithError("a written record did not read back");
    }
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetItemsProcessed(state.iterations() * kActions);
}
BENCHMARK(BM_PlainMemcpyWriteAndRead);

}  // namespace action_params_bench
