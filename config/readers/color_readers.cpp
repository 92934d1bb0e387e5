/*
 * Reads colours, packed colours and vectors from configuration arrays. The public overloads wrap a
 * class member or a nested array item in ArrayItems, so one reader per result type serves both
 * sources. Each reader checks the item count before it touches an item, and a value that is no
 * array counts as having none, which leads to the default and false.
 */
#include "config/readers/color_readers.h"

#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"

namespace {

// The items of a member array or of a nested array item, seen alike; any
// other value has no items.
class ArrayItems {
 public:
  // Only a pointer is kept, so the wrapped entry or item must outlive this object. With neither
  // pointer set, Count gives 0 and indexing is not allowed.
  explicit ArrayItems(const ParamEntry& entry) : entry_(entry.IsArray() ? &entry : nullptr) {}
  explicit ArrayItems(const IParamArrayValue& item)
      : item_(item.IsArrayValue() ? &item : nullptr) {}

  int Count() const {
    if (entry_ != nullptr) return entry_->GetSize();
    if (item_ != nullptr) return item_->GetItemCount();
    return 0;
  }
  const IParamArrayValue& operator[](int index) const {
    return entry_ != nullptr ? entry_->GetItem(index) : *item_->GetItem(index);
  }

 private:
  const ParamEntry* entry_ = nullptr;
  const IParamArrayValue* item_ = nullptr;
};

bool ReadColor(const ArrayItems& items, Color& color) {
  const int count = items.Count();
  if (count != 3 && count != 4) {
    color = kWhite;
    return false;
  }
  color = Color(items[0].GetFloat(), items[1].GetFloat(), items[2].GetFloat(),
                count == 4 ? items[3].GetFloat() : 1.0f);
  return true;
}

bool ReadColorWithBrightness(const ArrayItems& items, Color& color) {
  if (items.Count() != 2 || !items[0].IsArrayValue()) return ReadColor(items, color);
  // A malformed inner colour leaves white in place, which is still scaled below, while the result
  // stays false.
  const bool read = ReadColor(ArrayItems(items[0]), color);
  const float luminance = color.Luminance();
  // Keeps the division below away from a luminance at or near zero.
  if (std::fabs(luminance) < 0.001f) {
    color = Color(0.0f, 0.0f, 0.0f, 1.0f);
    return read;
  }
  // With luminance 0.5 and brightness 3 the factor is 8 / 0.5 = 16; it applies to all four
  // components.
  const float scale = std::exp2(items[1].GetFloat()) / luminance;
  color = Color(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
  return read;
}

uint32_t ColorByte(float value) {
  const float rounded = std::nearbyint(value * 255.0f);
  // Written as a negation so that NaN gives 0 as well. Both range tests must precede the cast,
  // which is undefined for a float outside the integer's range.
  if (!(rounded >= 0.0f)) return 0;
  if (rounded > 255.0f) return 255;
  return static_cast<uint32_t>(rounded);
}

bool ReadPackedColor(const ArrayItems& items, PackedColor& color) {
  const int count = items.Count();
  if (count != 3 && count != 4) {
    color = PackedColor();
    return false;
  }
  const uint32_t alpha = count == 4 ? ColorByte(items[3].GetFloat()) : 255u;
  // [1, 0.5, 0] gives 0xFFFF8000: alpha 255, red 255, green 127.5 rounded to 128, blue 0.
  color = PackedColor(alpha << 24 | ColorByte(items[0].GetFloat()) << 16 |
                      ColorByte(items[1].GetFloat()) << 8 | ColorByte(items[2].GetFloat()));
  return true;
}

}  // namespace

bool ColorFromConfig(const ParamEntry& entry, Color& color) {
  return ReadColor(ArrayItems(entry), color);
}

bool ColorFromConfig(const IParamArrayValue& item, Color& color) {
  return ReadColor(ArrayItems(item), color);
}

bool ColorFromConfig(ParamEntryPtr entry, Color& color) {
  if (!entry) {
    color = kWhite;
    return false;
  }
  const bool read = ColorFromConfig(*entry, color);
  // Released only after the read, which still works on the entry through the pair.
  entry.Free();
  return read;
}

bool ColorFromConfigWithBrightness(const ParamEntry& entry, Color& color) {
  return ReadColorWithBrightness(ArrayItems(entry), color);
}

bool ColorFromConfigWithBrightness(const IParamArrayValue& item, Color& color) {
  return ReadColorWithBrightness(ArrayItems(item), color);
}

bool PackedColorFromConfig(const ParamEntry& entry, PackedColor& color) {
  return ReadPackedColor(ArrayItems(entry), color);
}

bool PackedColorFromConfig(const IParamArrayValue& item, PackedColor& color) {
  return ReadPackedColor(ArrayItems(item), color);
}

bool Vector3FromConfig(const ParamEntry& entry, Vector3& vector) {
  const ArrayItems items(entry);
  if (items.Count() != 3) {
    vector = kZeroVector3;
    return false;
  }
  vector = Vector3(items[0].GetFloat(), items[1].GetFloat(), items[2].GetFloat());
  return true;
}
