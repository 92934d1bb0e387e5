#pragma once
// What one look through a sight gives: its zoom range, its discrete field
// of view and distance steps, the camera it is seen from, the vision modes
// with their thermal palettes and the post-process effects while looking.
// Sights read it from their "OpticsInfo" class, weapon muzzles from their
// own keys or their "OpticsModes" classes.

#include <cstdint>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "entities/camera_shake.h"

struct OpticsModeRecord {
  float opticsZoomMin = 0.0f;
  float opticsZoomMax = 0.0f;
  float opticsZoomInit = 0.0f;
  float distanceZoomMin = 0.0f;
  float distanceZoomMax = 0.0f;
  std::vector<float> discretefov;
  int32_t discreteInitIndex = 0;
  std::vector<float> discreteDistance;
  int32_t discreteDistanceInitIndex = 0;
  float opticsDisablePeripherialVision = 0.0f;
  bool opticsFlare = false;
  int32_t opticsID = -1;
  RString opticsDisplayName;
  AutoArray<int32_t> visionMode;
  AutoArray<int32_t> thermalMode;
  bool useModelOptics = false;
  std::vector<OpticsEffect> opticsPPEffects;
  // In the item model's space.
  Vector3 cameraDir{0.0f, 0.0f, 1.0f};
  Vector3 cameraPos{0.0f, 0.0f, 0.0f};
};
