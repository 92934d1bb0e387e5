#include "weather/temperature_curve.h"

#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/containers/scoped_object_list.h"
#include "core/diagnostics.h"

namespace {
constexpr int kMonths = 12;
}

void TemperatureCurve::Load(const ParamEntry& owner, const char* arrayName) {
  const ParamEntryPtr entry = owner.GetEntry(arrayName);
  const int count = entry->IsArray() ? entry->GetSize() : 0;
  if (count != kMonths) LstF("Warning: expected 12 values in the array %s, but only %d present", arrayName, count);
  values_.assign(static_cast<size_t>(count), 0.0f);
  // Errors the reads raise (an item that is no number) gather here.
  const ScopedObjectList scope(false);
  for (int i = 0; i < count; ++i) {
    const IParamArrayValue& item = entry->GetItem(i);
    values_[static_cast<size_t>(i)] = item.IsArrayValue() ? 0.0f : item.GetFloat();
  }
  for (const ErrorInfo* error = scope.First(); error != nullptr; error = scope.After(error)) {
    LstF("Error: unable to load content of the array %s", arrayName);
  }
}

float TemperatureCurve::Evaluate(float x) const {
  const auto n = static_cast<int>(values_.size());
  if (n == 0) return 0;
  // Only the fraction counts, and a value that is no number is the year's
  // start.
  if (!std::isfinite(x)) x = 0;
  x -= std::floor(x);
  const float y = static_cast<float>(n) * x - 0.5f;
  const auto i = static_cast<int>(std::lround(y - 0.5f));
  const float f = y - static_cast<float>(i);
  // A year fraction outside [0, 1) still lands on the cycle.
  const auto at = [this, n](long k) { return values_[static_cast<size_t>(((k % n) + n) % n)]; };
  return (1 - f) * at(static_cast<long>(n) + i) + f * at(static_cast<long>(n) + i + 1);
}
