/*
 * Turns the turret source's answer for the camera entity into clearing, switching off or applying
 * the post effects.
 */
#include <vector>

#include "core/profiler/profiler.h"
#include "world/world.h"

void World::SimulateTurretPostEffect(bool enabled) {
  const ProfilerScope scope("SimulateTurretPostEffect", "World::SimulateTurretPostEffect");
  if (!enabled) ClearTurretPostEffects();
  std::vector<PostEffectRequest> requests;
  switch (TheTurretPostEffectSource().Query(GetCameraEntity(), requests)) {
    case TurretPostEffectAnswer::kNotInVehicle:
      ClearTurretPostEffects();
      break;
    case TurretPostEffectAnswer::kNoTurret:
      // Without a turret the current effects are neither cleared nor switched off.
      break;
    case TurretPostEffectAnswer::kNoRequests:
      SetTurretPostEffectsActive(false);
      break;
    case TurretPostEffectAnswer::kRequests:
      // An empty list counts as kNoRequests, so ApplyTurretPostEffects gets at least one request.
      if (requests.empty()) {
        SetTurretPostEffectsActive(false);
      } else {
        ApplyTurretPostEffects(requests);
      }
      break;
  }
}
