/*
 * Turns a type class's array entry into a bounded list of finite floats, reporting a missing or
 * overlong one.
 */
#include "vehicles/aircraft/flight_envelope.h"

#include <algorithm>
#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "entities/type_config_reads.h"

void ReadEnvelope(const ParamEntryPtr& typeClass, AutoArray<float>& envelope) {
  // Cleared before the first test, so each early return leaves an empty array and no values of an
  // earlier read.
  envelope.Clear();
  const ParamEntryPtr found = typeClass ? typeClass->FindEntry("envelope") : ParamEntryPtr();
  if (!found) {
    // Called for its report alone; the number it returns is dropped.
    if (typeClass) RequiredFloat(typeClass, "envelope");
    return;
  }
  if (!found->IsArray()) return;
  const int32_t size = found->GetSize();
  const int32_t count = std::min(size, kMaxFlightEnvelopeEntries);
  if (size > count) {
    LstF("%s: \"envelope\" holds %d entries, only the first %d are used", typeClass->GetName().CStr(),
         static_cast<int>(size), static_cast<int>(count));
  }
  for (int32_t i = 0; i < count; ++i) {
    const float value = found->GetItem(i).GetFloat();
    envelope.Add(std::isfinite(value) ? value : 0.0f);
  }
}
