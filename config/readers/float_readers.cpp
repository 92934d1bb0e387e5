/*
 * Reads numbers from configuration entries and falls back to a default when the value is unusable.
 * There are two routes: FloatOr goes through NumberOf in float precision, while FloatWithin and
 * IntWithin go through NumberWithin, which works in double so that large integers reach the bounds
 * test unharmed. An empty optional passes from the helpers to the public functions, which turn it
 * into the fallback.
 */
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
  // The integer scan sees only texts that the float scan has turned down.
  if (ScanConfigFloat(text.CStr(), f)) return f;
  int32_t i = 0;
  if (ScanConfigInt(text.CStr(), i)) return static_cast<float>(i);
  return std::nullopt;
}

// Integers keep all their 64 bits here, so that a count beyond 32 bits is
// seen as such.
std::optional<double> WideNumberOf(const ParamEntry& entry) {
  if (entry.IsIntValue() || entry.IsInt64Value()) return static_cast<double>(entry.GetInt64());
  if (entry.IsTextValue()) {
    const RString text = entry.GetValueRaw();
    int64_t i = 0;
    // Integers are tried first here, because a float holds whole numbers exactly only up to 2^24:
    // 16777217 would come back as 16777216.
    if (ScanConfigInt64(text.CStr(), i)) return static_cast<double>(i);
    float f = 0.0f;
    if (ScanConfigFloat(text.CStr(), f)) return f;
    return std::nullopt;
  }
  if (entry.IsFloatValue() || entry.IsExpression()) return entry.GetFloat();
  return std::nullopt;
}

// The number within the bounds, or none after the line that says why not
// and what is used.
std::optional<double> NumberWithin(const ParamEntry& owner, const ParamEntry& value,
                                   const char* key, double lowest, double highest,
                                   double fallback) {
  const std::optional<double> number = WideNumberOf(value);
  // A class or an array has no single text to show in the report line.
  const RString written =
      value.IsClass() || value.IsArray() ? RString("{...}") : value.GetValueRaw();
  const char* why = nullptr;
  if (!number) {
    why = "is no number";
  } else if (!std::isfinite(*number)) {
    why = "is no finite number";
  } else if (*number < lowest || *number > highest) {
    why = "is out of bounds";
  } else {
    return number;
  }
  LstF("%s = %s %s (%g to %g), %g is used", owner.GetContext(key).CStr(), written.CStr(), why,
       lowest, highest, fallback);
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
  // The fallback is clamped too, and lowest must not exceed highest. With bounds 0 to 10 and
  // fallback 5, a value of 12 gives 10 here without a line, whereas FloatWithin reports it and
  // gives 5.
  return std::clamp(FloatOr(owner, key, fallback), lowest, highest);
}

float FloatWithin(const ParamEntry& owner, const ParamEntry& member, const char* key,
                  float fallback, float lowest, float highest) {
  const std::optional<double> number = NumberWithin(owner, member, key, lowest, highest, fallback);
  return number ? static_cast<float>(*number) : fallback;
}

int32_t IntWithin(const ParamEntry& owner, const ParamEntry& member, const char* key,
                  int32_t fallback, int32_t lowest, int32_t highest) {
  const std::optional<double> number = NumberWithin(owner, member, key, lowest, highest, fallback);
  // The bounds are tested before the fraction is cut: with highest 10, a value of 9.7 gives 9, but
  // 10.5 gives the fallback. As the bounds are 32-bit integers, the cast cannot overflow.
  return number ? static_cast<int32_t>(std::trunc(*number)) : fallback;
}

float FloatWithin(const ParamEntry& owner, const char* key, float fallback, float lowest,
                  float highest) {
  // The pair is held in a local while the overload below works on the entry it refers to.
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry ? FloatWithin(owner, *entry, key, fallback, lowest, highest) : fallback;
}

int32_t IntWithin(const ParamEntry& owner, const char* key, int32_t fallback, int32_t lowest,
                  int32_t highest) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry ? IntWithin(owner, *entry, key, fallback, lowest, highest) : fallback;
}
