/*
 * Fills the head-turn limits from a configuration class, converting only the Z pair to radians.
 */
#include "entities/head_limits.h"

#include "entities/type_config_reads.h"

void HeadLimits::Load(const ParamEntryPtr& headLimits) {
  // Pi divided by 180: a configured 90 becomes about 1.5708. The X and Y angles must not be
  // multiplied by it.
  constexpr float kDegreesToRadians = 0.017453292f;
  initAngleY = RequiredFloat(headLimits, "initAngleY");
  minAngleY = RequiredFloat(headLimits, "minAngleY");
  maxAngleY = RequiredFloat(headLimits, "maxAngleY");
  initAngleX = RequiredFloat(headLimits, "initAngleX");
  minAngleX = RequiredFloat(headLimits, "minAngleX");
  maxAngleX = RequiredFloat(headLimits, "maxAngleX");
  minAngleZ = RequiredFloat(headLimits, "minAngleZ") * kDegreesToRadians;
  maxAngleZ = RequiredFloat(headLimits, "maxAngleZ") * kDegreesToRadians;
  rotZRadius = RequiredFloat(headLimits, "rotZRadius");
}
