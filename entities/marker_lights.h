#pragma once
// The marker lights a type lists (steady and blinking collision lights and
// the night-vision markers), and the rules by which an entity turns them
// into at most four lit sources: near, like lights merge, and blinking ones
// flash on and off for half a second each.

#include <cstdint>
#include <vector>

#include "core/ref_count.h"
#include "entities/lights/light_point_visible.h"
#include "entities/marker_light_info.h"

class Entity;

// A light on its way to the scene, with the values it was made from.
struct MarkerCandidate {
  MarkerLightInfo info;
  // Null once merged away: its values make a new light.
  Ref<LightPointOnVehicle> light;
  Entity* owner = nullptr;
};

namespace marker_lights {

// At most this many candidates stay lit.
inline constexpr size_t kMaxLitMarkers = 4;

inline float Luma(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// The merge score of candidate i before j (smaller merges first).
float MergeScore(const MarkerCandidate& first, const MarkerCandidate& second);

// While more than four remain, the qualifying pair (same blinking value,
// night-vision byte and owner) of smallest score merges: the first takes
// the averages of both positions and colours and the sum of the radii and
// drops its light; the second goes. Stops when no pair qualifies.
void MergeCandidates(std::vector<MarkerCandidate>& candidates);

// A blinking marker s seconds after its blink start: on while 2 s rounded
// to the nearest integer (halves to even) is odd.
bool BlinkingMarkerOn(float seconds);

}  // namespace marker_lights
