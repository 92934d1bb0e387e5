// Parses arbitrary text as configuration, then reads every entry and every
// array item through each value reader the server uses: the conversions
// between texts, numbers and expressions, the array, colour, vector, sound,
// code and list readers, the tuning numbers' and bounded values' readers,
// and the number scanners on every value's text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/code_readers.h"
#include "config/param_array.h"
#include "config/param_file.h"
#include "config/param_readers.h"
#include "config/readers/color_readers.h"
#include "config/readers/float_readers.h"
#include "config/readers/sound_pars.h"
#include "config/value_scan.h"
#include "core/ref_count.h"
#include "fuzz/support/fuzz_entry.h"

// The script layer above the configuration defines the instructions; without
// an installed compiler none is ever made.
class GameInstruction : public RefCount {};

namespace param_readers_fuzz {

namespace {

constexpr int kMaxDepth = 16;

void ScanText(const RString& text) {
  int32_t i = 0;
  int64_t i64 = 0;
  float f = 0;
  ScanConfigInt(text.CStr(), i);
  ScanConfigInt64(text.CStr(), i64);
  if (ScanConfigFloat(text.CStr(), f)) {
    RoundToInt32(f);
    FloorHalfUpToInt64(f);
  }
}

void ReadItem(const IParamArrayValue& item, int depth) {
  ScanText(item.GetValue());
  item.GetValueRaw();
  item.GetFloat();
  item.GetInt();
  item.GetInt64();
  Color color;
  ColorFromConfig(item, color);
  ColorFromConfigWithBrightness(item, color);
  PackedColor packed;
  PackedColorFromConfig(item, packed);
  SoundPars sound;
  sound.Load(item);
  if (depth >= kMaxDepth) return;
  for (int i = 0; i < item.GetItemCount(); ++i) {
    if (const IParamArrayValue* child = item.GetItem(i)) ReadItem(*child, depth + 1);
  }
}

void ReadEntry(const ParamEntry& owner, const ParamEntry& entry, int depth) {
  const char* const name = entry.GetName().CStr();
  AutoArray<float> floats;
  ReadFloatArray(floats, owner, name);
  AutoArray<RString> texts;
  ReadStringArray(texts, owner, name);
  ReadBool(owner, name, true);
  ReadFloat(owner, name, 1.0f);
  // Whatever the member holds, the tuning read hands on a finite number.
  if (!std::isfinite(FloatOr(owner, name, 1.0f)) ||
      !std::isfinite(FloatOr(owner, name, 1.0f, 0.0f, 10.0f))) {
    __builtin_trap();
  }
  // A value with a meaning is within its bounds or the default.
  const float within = FloatWithin(owner, name, -1.0f, 0.0f, 1000.0f);
  if (within != -1.0f && !(within >= 0.0f && within <= 1000.0f)) __builtin_trap();
  const int32_t count = IntWithin(owner, name, -1, 0, 1000);
  if (count != -1 && (count < 0 || count > 1000)) __builtin_trap();
  AutoArray<RString> list;
  ReadTextList(owner, name, list);
  RString codeText;
  ConfigCode code;
  ReadCode(owner, name, codeText, code);

  if (entry.IsClass()) {
    if (depth >= kMaxDepth) return;
    for (int i = 0; i < entry.GetEntryCount(); ++i) {
      const ParamEntryPtr member = entry.GetEntryByIndex(i);
      if (member) ReadEntry(entry, *member, depth + 1);
    }
    return;
  }
  Color color;
  ColorFromConfig(entry, color);
  ColorFromConfigWithBrightness(entry, color);
  PackedColor packed;
  PackedColorFromConfig(entry, packed);
  Vector3 vector;
  Vector3FromConfig(entry, vector);
  SoundPars sound;
  sound.Load(entry);
  if (entry.IsArray()) {
    for (int i = 0; i < entry.GetSize(); ++i) ReadItem(entry.GetItem(i), depth + 1);
    return;
  }
  ScanText(entry.GetValueText());
  entry.GetValueString();
  entry.GetValueRaw();
  entry.GetFloat();
  entry.GetInt();
  entry.GetInt64();
  entry.GetBool();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(param_readers_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  ParamFile file("fuzz.cpp");
  auto memory = std::make_unique<QIStrStream>(data, static_cast<int32_t>(size));
  QIPreprocessedStream in(std::move(memory));
  if (file.ParseStream(in) != LSOK) return 0;
  for (int i = 0; i < file.GetEntryCount(); ++i) {
    const ParamEntryPtr member = file.GetEntryByIndex(i);
    if (member) ReadEntry(file, *member, 0);
  }
  return 0;
}

}  // namespace param_readers_fuzz
