// Feeds arbitrary bytes through the stored infected zone state. A state
// that reads is written back byte for byte (the persistent byte as 0 or
// 1); a cut or non-finite one changes nothing.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/value_pack.h"
#include "economy/infected_zone.h"
#include "fuzz/support/fuzz_entry.h"

namespace zone_record_fuzz {

extern "C" int VORN_FUZZ_ENTRY(zone_record_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  InfectedZone zone;
  ValuePackReader in(data, size);
  if (!zone.ReadStoredState(in)) {
    const InfectedZone fresh;
    if (zone.radius != fresh.radius || zone.smax != fresh.smax || zone.persistent != 0)
      __builtin_trap();
    return 0;
  }
  if (size < InfectedZone::kStoredStateBytes) __builtin_trap();
  if (!std::isfinite(zone.radius) || !std::isfinite(zone.position.x)) __builtin_trap();
  ValuePackWriter out;
  zone.WriteStoredState(out);
  constexpr size_t kValues = InfectedZone::kStoredStateBytes - 1;
  if (out.Size() != InfectedZone::kStoredStateBytes) __builtin_trap();
  if (std::memcmp(out.Data(), data, kValues) != 0) __builtin_trap();
  if (out.Data()[kValues] != (data[kValues] != 0 ? 1 : 0)) __builtin_trap();
  return 0;
}

}  // namespace zone_record_fuzz
