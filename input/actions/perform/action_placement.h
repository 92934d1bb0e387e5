#pragma once
// Where a get-in may be offered from: only from the open side of the
// place's entry point, so the menu does not offer the driver's seat through
// the car's far side. The other actions have no placement of their own.

#include <cstdint>
#include <optional>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class Action;
class EntityAI;

// Whether the position X stands on the open side of the entry point (P,
// direction d), 0.2 d out from it; the height does not count.
bool IsBehindEntryPoint(const Vector3& entry, const Vector3& direction, const Vector3& from);

// For the get-ins on a vehicle: 3 (within reach, any direction) from the
// open side of the entry, else 0; a turret the vehicle gives the person no
// entry for, 1. Nullopt for every other action.
std::optional<int32_t> ActionPlacementRule(const Action& action, EntityAI& person,
                                           const Matrix4& frame);
