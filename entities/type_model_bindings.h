#pragma once
// What a type reads from its model once the model is loaded: the supply
// point and its reach, the marker lights of the memory level's marker
// selections, the hidden selections' texture and material names sized to
// the selections, and the damage point of the model's damage level.

#include <cstdint>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "entities/marker_light_info.h"

class LODShape;
class ParamEntry;

// The memory point supplies are handed out from (-1 for none) and how far
// they reach.
struct TypeSupplyPoint {
  int32_t point = -1;
  float radius = 1.0f;
};
// "memoryPointSupply" names the point; without one the reach is (the
// geometry radius + 1) × 1.1, with one "supplyRadius", a value below 0 (or
// no number) being minus a factor of the geometry radius.
TypeSupplyPoint ReadTypeSupplyPoint(const ParamEntry& typeClass, const LODShape* model);

// A configured colour [r, g, b, a] (or [r, g, b], opaque) as the 8 bits a
// component it is kept in give it; any other array is opaque white.
Color ReadTypeColor(const ParamEntry& owner, const char* name);

// One record per point of the memory selection that each class member of
// "MarkerLights" (then "NVGMarkers", night vision) names; members whose
// selection is missing add nothing. None without a memory level.
std::vector<MarkerLightInfo> ReadTypeMarkerLights(const ParamEntry& typeClass, const LODShape& model);

// One entry per hidden selection: the configured name lower-cased with the
// default extension (".paa" for textures, none for materials), empty where
// the list has no entry or an empty one.
AutoArray<RString> SizedHiddenNames(const AutoArray<RString>& names, int32_t selections,
                                    const char* defaultExtension);

// The model level that carries the damage point, by its resolution.
inline constexpr float kDamagePointResolution = 1100.0f;
// Whether the level's resolution is that one (within 1 %).
bool IsDamagePointLevel(const LODShape& model, int32_t level);
// The first point of "poskozeni" in the level; the zero vector without one.
Vector3 DamagePointOfLevel(const LODShape& model, int32_t level);
