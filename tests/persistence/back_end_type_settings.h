#pragma once
// The back end's type settings as its "types/get" answer carries them.

#include <cstdint>
#include <string>
#include <vector>

#include "core/value_pack.h"

// Type settings naming the listed classes (flags 0x80: no numbers).
inline std::string TypeSettings(const std::vector<int32_t>& ids) {
  ValuePackWriter out;
  out.WriteRawInt32(static_cast<int32_t>(ids.size()));
  for (const int32_t id : ids) {
    out.WriteInt(id);
    out.WriteInt(0x80);
    out.WriteInt(60);
    const uint8_t none = 0;
    if (!out.Buffer().Put(&none, 1)) return {};
  }
  return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}
