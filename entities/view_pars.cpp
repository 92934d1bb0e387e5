/*
 * Reads the view settings of a seat or optic and answers queries from them. ViewPars::Load takes
 * the configured values and puts the zoom and movement limits in order; GetInitial and Clamp then
 * work from the stored degrees, choosing the plain or the extended field of view by view mode. The
 * vision mode functions walk the two lists that Load filled, with the current mode and palette
 * held by the caller.
 */
#include "entities/view_pars.h"

#include <algorithm>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "core/strings/c_string.h"
#include "entities/type_config_reads.h"

namespace view_pars {
namespace {

// Pi / 180, one degree in radians.
constexpr float kDegrees = 0.017453292f;
// A yaw range this wide (337.5 degrees) leaves the yaw free.
constexpr float kFreeYawRange = 5.8904862f;
// Keeps both field-of-view limits above zero, even when the configuration gives 0.
constexpr float kMinFov = 0.0001f;

// The extended value when the class has one of 0 or more, else the fallback.
float Extended(const ParamEntryPtr& cls, const char* name, float fallback) {
  float value = 0.0f;
  return TryReadFloat(cls, name, value) && value >= 0.0f ? value : fallback;
}

float Move(const ParamEntryPtr& cls, const char* name) {
  float value = 0.0f;
  TryReadFloat(cls, name, value);
  return value;
}

// Widens the limits until they include the initial value, so that the minimum cannot end above the
// maximum. An initial 0.7 with limits 0.8 and 0.5 gives 0.7 for both.
void LimitFov(float init, float& minimum, float& maximum) {
  maximum = std::max(std::max(maximum, init), kMinFov);
  minimum = std::max(std::min(minimum, init), kMinFov);
}

// A value not in the list counts as the first entry, so cycling from an unknown mode or palette
// goes on to the second one, if there is one.
int32_t PositionIn(const AutoArray<int32_t>& list, int32_t value) {
  for (int i = 0; i < list.Size(); ++i) {
    if (list[i] == value) return i;
  }
  return 0;
}

}  // namespace
}  // namespace view_pars

int32_t VisionModeFromName(const char* name) {
  static constexpr const char* kNames[] = {"Normal", "NVG", "Ti"};
  for (int32_t mode = 0; mode < 3; ++mode) {
    if (name != nullptr && StrICmp(name, kNames[mode]) == 0) return mode;
  }
  return kVisionNormal;
}

bool VisionModeListContains(const AutoArray<int32_t>& modes, int32_t mode) {
  for (int i = 0; i < modes.Size(); ++i) {
    if (modes[i] == mode) return true;
  }
  return false;
}

void CycleVisionMode(const AutoArray<int32_t>& visionModes, const AutoArray<int32_t>& thermalModes,
                     int32_t& visionMode, int32_t& thermalMode) {
  if (visionModes.Size() == 0) return;
  // With vision modes {0, 2} and palettes {0, 1}, a start at mode 0, palette 0 goes to mode 2 with
  // palette 0, then mode 2 with palette 1, then back to mode 0 with palette 0.
  if (visionMode == kVisionThermal) {
    const int32_t palette = view_pars::PositionIn(thermalModes, thermalMode);
    if (palette + 1 < thermalModes.Size()) {
      thermalMode = thermalModes[palette + 1];
      return;
    }
    // Back to the first palette on leaving thermal vision, so that the next round starts there; -1
    // stands for no palette.
    thermalMode = thermalModes.Size() > 0 ? thermalModes[0] : -1;
  }
  const int32_t position = view_pars::PositionIn(visionModes, visionMode);
  visionMode = visionModes[(position + 1) % visionModes.Size()];
}

void ViewPars::Load(const ParamEntryPtr& cls) {
  using namespace view_pars;
  initAngleY = RequiredFloat(cls, "initAngleY");
  minAngleY = RequiredFloat(cls, "minAngleY");
  maxAngleY = RequiredFloat(cls, "maxAngleY");
  initAngleX = RequiredFloat(cls, "initAngleX");
  minAngleX = RequiredFloat(cls, "minAngleX");
  maxAngleX = RequiredFloat(cls, "maxAngleX");
  initFov = RequiredFloat(cls, "initFov");
  minFov = RequiredFloat(cls, "minFov");
  maxFov = RequiredFloat(cls, "maxFov");
  // The extended values fall back on the plain ones as configured, before LimitFov widens those
  // further down.
  initFovExt = Extended(cls, "initFovExt", initFov);
  minFovExt = Extended(cls, "minFovExt", minFov);
  maxFovExt = Extended(cls, "maxFovExt", maxFov);
  // Each lower limit is held at 0 or below and each upper one at 0 or above, so the unmoved head
  // position stays within range.
  minMoveX = std::min(Move(cls, "minMoveX"), 0.0f);
  maxMoveX = std::max(Move(cls, "maxMoveX"), 0.0f);
  minMoveY = std::min(Move(cls, "minMoveY"), 0.0f);
  maxMoveY = std::max(Move(cls, "maxMoveY"), 0.0f);
  minMoveZ = std::min(Move(cls, "minMoveZ"), 0.0f);
  maxMoveZ = std::max(Move(cls, "maxMoveZ"), 0.0f);
  LimitFov(initFov, minFov, maxFov);
  LimitFov(initFovExt, minFovExt, maxFovExt);
  ReadBoolDefault(cls, "directionStabilized", directionStabilized, false);
  continuous = 0.0f;
  TryReadFloat(cls, "continuous", continuous);
  TryReadText(cls, "opticsDisplayName", opticsDisplayName);
  const ParamEntryPtr modes = cls->FindEntry("visionMode");
  // Without an array the mode lists stay as they were; they are cleared only when a new list
  // replaces them.
  if (!modes || !modes->IsArray()) return;
  visionModes.Clear();
  for (int i = 0; i < modes->GetSize(); ++i) visionModes.Add(VisionModeFromName(modes->GetItem(i).GetValue().CStr()));
  // Palettes matter only to thermal vision, so they are not read for a list without it.
  if (!VisionModeListContains(visionModes, kVisionThermal)) return;
  const ParamEntryPtr palettes = cls->FindEntry("thermalMode");
  if (!palettes) {
    LstF("Warning: Thermal vision mode defined, but thermal modes not. Optics: %s", opticsDisplayName.CStr());
    return;
  }
  thermalModes.Clear();
  if (!palettes->IsArray()) return;
  for (int i = 0; i < palettes->GetSize(); ++i) thermalModes.Add(palettes->GetItem(i).GetInt());
}

void ViewPars::GetInitial(int32_t viewMode, float& yaw, float& pitch, float& fov, float fovFactor) const {
  yaw = initAngleY * view_pars::kDegrees;
  pitch = initAngleX * view_pars::kDegrees;
  if (viewMode == 2) {
    fov = initFovExt * fovFactor;
  } else if (viewMode == 0) {
    fov = initFov * fovFactor;
  } else {
    // Other view modes take the configured value without the player's factor.
    fov = initFov;
  }
}

void ViewPars::Clamp(int32_t viewMode, float& yaw, float& pitch, float& fov) const {
  using view_pars::kDegrees;
  const float lowYaw = minAngleY * kDegrees;
  const float highYaw = maxAngleY * kDegrees;
  if (highYaw - lowYaw < view_pars::kFreeYawRange) {
    const float initial = initAngleY * kDegrees;
    // Yaw is limited as an offset from the initial direction. With limits -30 and 90 around an
    // initial 30, the offsets are -60 and 60; a request of 120 has offset 90, is cut to 60 and
    // comes out as 90.
    const float relativeLow = AngleDifference(lowYaw, initial);
    const float relativeHigh = AngleDifference(highYaw, initial);
    const float relative = AngleDifference(yaw, initial);
    yaw = std::clamp(relative, std::min(relativeLow, relativeHigh), std::max(relativeLow, relativeHigh)) + initial;
  }
  // The limits are sorted first because std::clamp requires the low bound not to exceed the high
  // one, and Load does not order the configured angles.
  pitch = std::clamp(pitch, std::min(minAngleX, maxAngleX) * kDegrees, std::max(minAngleX, maxAngleX) * kDegrees);
  if (viewMode == 2) {
    fov = std::clamp(fov, std::min(minFovExt, maxFovExt), std::max(minFovExt, maxFovExt));
  } else {
    fov = std::clamp(fov, std::min(minFov, maxFov), std::max(minFov, maxFov));
  }
}

void ViewPars::GetInitialVisionModes(int32_t& visionMode, int32_t& thermalMode) const {
  visionMode = visionModes.Size() > 0 ? visionModes[0] : kVisionNormal;
  thermalMode = thermalModes.Size() > 0 ? thermalModes[0] : -1;
}

bool ReadShowHeadPhones(const ParamEntryPtr& seatSpec) { return RequiredBool(seatSpec, "showHeadPhones"); }
