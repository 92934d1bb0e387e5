/*
 * Only turrets whose type has a primary gunner gain heat, in steps clamped to 0..1.
 */
#include "vehicles/turret/turret_heat_firing.h"

#include <algorithm>

#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

void TurretHeatFiring::AddShot(Turret& turret, const TurretType& type) {
  if (!type.primaryGunner) return;
  turret.heatFactor = std::clamp(turret.heatFactor + kShotStep, 0.0f, 1.0f);
}
