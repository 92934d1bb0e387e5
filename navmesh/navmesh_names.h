#pragma once
// The navigation mesh's area type and polygon flag names, as configuration
// writes them; matching ignores letter case. Unknown names are reported on
// the engine log and give the fallback value.

#include <cstdint>
#include <string_view>

namespace zrn {

inline constexpr uint32_t kNavmeshNameMaxLength = 255;
inline constexpr int32_t kNavmeshJumpArea = 48;
inline constexpr int32_t kNavmeshAreaCount = 64;

// Area id 0 ... 63: fixed names, then "jump<N>" as 48 + N below 64. An
// invalid name containing "jump" gives 48, any other unknown name 0, and a
// name longer than 255 bytes is refused as invalid.
int32_t NavmeshAreaFromName(std::string_view name);
// A 16-bit flag set; an unknown or over-long name gives 0.
uint16_t NavmeshFlagsFromName(std::string_view name);

}  // namespace zrn
