// Parses arbitrary text as configuration and makes a response curve of
// every array member and of every nested array item, then applies and
// inverts each at the inputs the data's first bytes give and at a few fixed
// ones: no crash, and a finite input always gives a finite output.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_array.h"
#include "config/param_file.h"
#include "fuzz/support/fuzz_entry.h"
#include "input/response_curve.h"

namespace response_curve_fuzz {

namespace {

constexpr size_t kInputBytes = 4 * sizeof(float);
constexpr int kMaxDepth = 8;

float inputs[4 + 6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, -1.0f, 3.0e38f, 1.0e-38f};

void Check(const IActionResponseCurve& curve) {
  for (const float x : inputs) {
    if (!std::isfinite(x)) continue;
    for (const float zoom : {inputs[1], inputs[3], 1.0f}) {
      if (!std::isfinite(zoom)) continue;
      if (!std::isfinite(curve.Apply(x, zoom)) || !std::isfinite(curve.Invert(x, zoom)))
        __builtin_trap();
      if (!std::isfinite(ApplyResponseCurve(x, &curve, 1.0f, zoom))) __builtin_trap();
    }
  }
}

void ReadItem(const IParamArrayValue& item, int depth) {
  if (!item.IsArrayValue()) return;
  Check(*ActionResponseCurve::Create(item));
  if (depth >= kMaxDepth) return;
  for (int i = 0; i < item.GetItemCount(); ++i) {
    if (const IParamArrayValue* child = item.GetItem(i)) ReadItem(*child, depth + 1);
  }
}

void ReadEntry(const ParamEntry& entry, int depth) {
  if (entry.IsClass()) {
    if (depth >= kMaxDepth) return;
    for (int i = 0; i < entry.GetEntryCount(); ++i) {
      const ParamEntryPtr member = entry.GetEntryByIndex(i);
      if (member) ReadEntry(*member, depth + 1);
    }
    return;
  }
  Check(*ActionResponseCurve::CreateFromEntry(entry));
  if (!entry.IsArray()) return;
  for (int i = 0; i < entry.GetSize(); ++i) ReadItem(entry.GetItem(i), depth + 1);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(response_curve_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  if (size < kInputBytes || size > (1u << 18)) return 0;
  std::memcpy(inputs, data, kInputBytes);
  ParamFile file("fuzz.cpp");
  auto memory =
      std::make_unique<QIStrStream>(data + kInputBytes, static_cast<int32_t>(size - kInputBytes));
  QIPreprocessedStream in(std::move(memory));
  if (file.ParseStream(in) != LSOK) return 0;
  for (int i = 0; i < file.GetEntryCount(); ++i) {
    const ParamEntryPtr member = file.GetEntryByIndex(i);
    if (member) ReadEntry(*member, 0);
  }
  return 0;
}

}  // namespace response_curve_fuzz
