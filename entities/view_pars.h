#pragma once
// The view of one seat or optic: the initial look direction and field of
// view, the angle, zoom and head-movement limits, and the vision modes
// (normal, night vision, thermal) with the thermal palettes. Angles and
// fields of view are kept as configured (degrees); the queries answer
// radians.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

// The vision modes.
inline constexpr int32_t kVisionNormal = 0;
inline constexpr int32_t kVisionNight = 1;
inline constexpr int32_t kVisionThermal = 2;
// The mode of a vision-mode name ("Normal", "NVG", "Ti", case ignored); 0
// for any other name.
int32_t VisionModeFromName(const char* name);

// Whether an entry of the list equals the mode.
bool VisionModeListContains(const AutoArray<int32_t>& modes, int32_t mode);
// Advances the vision mode and thermal palette through the two lists: a
// thermal palette steps first, and wraps into the next vision mode.
void CycleVisionMode(const AutoArray<int32_t>& visionModes, const AutoArray<int32_t>& thermalModes,
                     int32_t& visionMode, int32_t& thermalMode);

struct ViewPars {
  float initAngleY = 0.0f;
  float minAngleY = 0.0f;
  float maxAngleY = 0.0f;
  float initAngleX = 0.0f;
  float minAngleX = 0.0f;
  float maxAngleX = 0.0f;
  float initFov = 0.0f;
  float minFov = 0.0f;
  float maxFov = 0.0f;
  float initFovExt = 0.0f;
  float minFovExt = 0.0f;
  float maxFovExt = 0.0f;
  float minMoveX = 0.0f;
  float maxMoveX = 0.0f;
  float minMoveY = 0.0f;
  float maxMoveY = 0.0f;
  float minMoveZ = 0.0f;
  float maxMoveZ = 0.0f;
  AutoArray<int32_t> visionModes;
  AutoArray<int32_t> thermalModes;
  bool directionStabilized = false;
  RString opticsDisplayName;
  float continuous = 0.0f;

  void Load(const ParamEntryPtr& cls);
  // Yaw and pitch in radians and the field of view of the view mode (2:
  // the external one); `fovFactor` is the player's field-of-view setting,
  // 1 on the server.
  void GetInitial(int32_t viewMode, float& yaw, float& pitch, float& fov, float fovFactor = 1.0f) const;
  // Clamps a requested view (radians) to the limits of the view mode.
  void Clamp(int32_t viewMode, float& yaw, float& pitch, float& fov) const;
  // The first vision mode (0 without any) and thermal palette (-1).
  void GetInitialVisionModes(int32_t& visionMode, int32_t& thermalMode) const;
  void CycleVisionMode(int32_t& visionMode, int32_t& thermalMode) const {
    ::CycleVisionMode(visionModes, thermalModes, visionMode, thermalMode);
  }
};

// The required "showHeadPhones" of a seat's configuration class.
bool ReadShowHeadPhones(const ParamEntryPtr& seatSpec);
