#pragma once
// One marker light a type lists: a point of its model's marker or
// night-vision marker selection with the selection's colours.

#include <cstdint>

#include "core/math/color.h"
#include "core/math/vector3.h"

// One marker light of a type: a point of its model's marker selection.
struct MarkerLightInfo {
  // 0 steady, 1 blinking; anything else is reported when the lights are made.
  int32_t blinking = 0;
  Vector3 position{0.0f, 0.0f, 0.0f};
  Vector3 direction{0.0f, 1.0f, 0.0f};
  Color color{0.0f, 0.0f, 0.0f, 0.0f};
  Color ambient{0.0f, 0.0f, 0.0f, 0.0f};
  float radius = 0.0f;
  // 1 for a night-vision marker.
  uint8_t nightVision = 0;
};
