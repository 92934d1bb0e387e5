#pragma once
// Terrain joins terrain: two neighbouring terrain spans of a compact
// heightfield are connected whatever their height difference when the
// clearance they share admits the agent, so that steep ground the slope
// test leaves walkable is not cut into pieces by the climb limit.

#include <Recast.h>

#include <cstdint>

namespace zrn {

// Adds the connections Recast left out between spans of the area; the
// count of directions connected.
int32_t ConnectSpansOfArea(rcCompactHeightfield& chf, unsigned char area, int32_t walkableHeight);

}  // namespace zrn
