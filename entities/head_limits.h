#pragma once
// How far a character may turn its head, as its type's "HeadLimits" class
// says: the Y and X angles in degrees as configured, the Z angles in
// radians.

#include "config/param_entry_ptr.h"

struct HeadLimits {
  float initAngleY = 0.0f;
  float minAngleY = 0.0f;
  float maxAngleY = 0.0f;
  float initAngleX = 0.0f;
  float minAngleX = 0.0f;
  float maxAngleX = 0.0f;
  float minAngleZ = 0.0f;
  float maxAngleZ = 0.0f;
  float rotZRadius = 0.0f;

  // The nine keys in the order above, each required (a missing one is
  // reported and reads as 0); then "minAngleZ" and "maxAngleZ" from degrees
  // to radians.
  void Load(const ParamEntryPtr& headLimits);
};
