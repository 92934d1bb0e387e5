#pragma once
// One noise as the agents around it hear it: built by the noise system for
// one propagation, its strength rewritten for each listener; not kept.

#include <cstdint>

#include "core/math/vector3.h"
#include "entities/ai_noise.h"

namespace zrn {

struct AINoiseEvent {
  Vector3 position;
  // The source object's identity with its top bit cleared, minus one.
  int64_t sourceKey = -1;
  // The source's team index; -1 for none.
  int32_t team = -1;
  // Game time of the noise (milliseconds).
  int64_t time = 0;
  float strength = 0.0f;
  AINoiseParams params;
};

}  // namespace zrn
