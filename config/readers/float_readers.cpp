#include "config/readers/float_readers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/value_scan.h"
#include "core/diagnostics.h"

namespace {

// A text is a number only as a whole: reading it as an expression would
// turn a misspelt word into whatever the evaluator makes of it.
std::optional<float> NumberOfText(const ParamEntry& entry) {
  const RString text = entry.GetValueRaw();
  float f = 0.0f;
  if (ScanConfigFloat(text.CStr(), f)) return f;
  int32_t i = 0;
  if (ScanConfigInt(text.CStr(), i)) return static_cast<float>(i);
  return std::nullopt;
}

std::optional<float> NumberOf(const ParamEntry& entry) {
  if (entry.IsFloatValue() || entry.IsIntValue() || entry.IsInt64Value() || entry.IsExpression()) {
    return entry.GetFloat();
  }
  if (entry.IsTextValue()) return NumberOfText(entry);
  return std::nullopt;
}

}  // namespace

float FloatOr(const ParamEntry& owner, const char* key, float fallback) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  if (!entry) return fallback;
  const std::optional<float> number = NumberOf(*entry);
  if (!number) {
    LstF("%s is no number, %g is used", owner.GetContext(key).CStr(), static_cast<double>(fallback));
    return fallback;
  }
  if (!std::isfinite(*number)) {
    LstF("%s = %g is no finite number, %g is used", owner.GetContext(key).CStr(), static_cast<double>(*number),
         static_cast<double>(fallback));
    return fallback;
  }
  return *number;
}

float FloatOr(const ParamEntryPtr& owner, const char* key, float fallback) {
  return owner ? FloatOr(*owner, key, fallback) : fallback;
}

float FloatOr(const ParamEntry& owner, const char* key, float fallback, float lowest,
              float highest) {
  return std::clamp(FloatOr(owner, key, fallback), lowest, highest);
}
