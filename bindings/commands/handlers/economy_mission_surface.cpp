/*
 * Answers the economy's height, line and area-map queries from the process's landscape. The
 * landscape is looked up at each call and not kept, so the installed object may exist before a
 * landscape does and follows a change of it.
 */
#include "bindings/commands/handlers/economy_mission_surface.h"

#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "objects/collision_buffer.h"
#include "src/base_world/landscape.h"

namespace economy_mission_surface {

// Null when there is no landscape or when it is not of the full Landscape type; the callers treat
// both alike.
Landscape* ProcessLandscape() { return dynamic_cast<Landscape*>(zrn::GetLandscape()); }

// Loot rests on whatever the line meets.
class EveryObject final : public IntersectionFilter {
 public:
  bool Accept(const Object&) const override { return true; }
};

}  // namespace economy_mission_surface

LootSurfaceHit MissionEconomySurface::CollisionLine(const Vector3& from, const Vector3& to) const {
  const Landscape* const landscape = economy_mission_surface::ProcessLandscape();
  if (landscape == nullptr) return {};
  CollisionBuffer hits;
  const economy_mission_surface::EveryObject everyObject;
  landscape->ObjectCollisionLine(0.0f, hits, everyObject, from, to, 0.0f, IntersectionLevel::Geom,
                                 IntersectionLevel::None, 0);
  // Has to precede hits[0], which does not exist when the line meets nothing.
  if (hits.Size() == 0) return {};
  // No surface of the landscape carries the mark the placement records.
  return {true, hits[0].position, false};
}

// The 0 for a missing landscape looks the same as terrain at height 0, so a caller cannot tell
// them apart.
float MissionEconomySurface::SurfaceY(float x, float z) const {
  const Landscape* const landscape = economy_mission_surface::ProcessLandscape();
  return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
}

float MissionEconomySurface::RoadSurfaceY(float x, float z) const {
  Landscape* const landscape = economy_mission_surface::ProcessLandscape();
  return landscape != nullptr ? landscape->RoadSurfaceY(x, z, nullptr, nullptr, nullptr, 0, nullptr) : 0.0f;
}

WRLoot_AreaFlagMap* MissionEconomySurface::LandscapeAreaFlags() const {
  Landscape* const landscape = economy_mission_surface::ProcessLandscape();
  return landscape != nullptr ? &landscape->AreaMap() : nullptr;
}

void InstallMissionEconomySurface() {
  static const MissionEconomySurface surface;
  InstallEconomySurface(&surface);
}
