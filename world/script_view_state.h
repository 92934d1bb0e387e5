#pragma once
// What the World keeps of the camera and screen options scripts set: the
// cutscene camera's night vision and thermal imaging, the camera shakes
// with their settings, the aperture, the end-dialog and subtitles
// switches, and the script cameras made. A server draws none of it; the
// values are kept so that scripts read back what they set.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "objects/object_link.h"

// How shakes move the camera and what a shake without values of its own
// takes.
struct CameraShakeSettings {
  float posChangeCoef = 1.0f;
  float rotXChangeCoef = 1.0f;
  float rotYChangeCoef = 1.0f;
  float rotZChangeCoef = 1.0f;
  bool performLERP = true;
  bool enabled = true;
  float defaultPower = 0.0f;
  float defaultDuration = 0.0f;
  float defaultMaxDistance = 0.0f;
  float defaultFrequency = 0.0f;
  float defaultMinSpeed = 0.0f;
  float defaultMinMass = 0.0f;
  float defaultCaliberCoefPlayerHit = 0.0f;
  float defaultCaliberCoefWeaponFire = 0.0f;
  float defaultPassingVehicleCoef = 0.0f;
};

struct CameraShakeSource {
  // A shot's shake, and the kind a script's own shake has.
  static constexpr int32_t kWeaponFireKind = 1;
  static constexpr int32_t kScriptKind = 6;
  int32_t kind = kScriptKind;
  float power = 0.0f;
  float duration = 0.0f;
  float frequency = 0.0f;
};

// The shakes running. Nothing on a server plays them out, so the list is
// held to a bound: beyond it the oldest shake gives way.
class CameraShakeManager {
 public:
  static constexpr size_t kMaxSources = 64;

  void Add(const CameraShakeSource& source);
  void Clear() { sources_.clear(); }
  const std::vector<CameraShakeSource>& Sources() const { return sources_; }

 private:
  std::vector<CameraShakeSource> sources_;
};

// The script cameras a mission made, at most kMaxCameras alive at once.
class ScriptCameraList {
 public:
  static constexpr size_t kMaxCameras = 1024;

  // False when the list is full of cameras still alive.
  bool HasRoom();
  void Add(Object& camera) { cameras_.emplace_back(&camera); }
  // The cameras still alive.
  size_t Count();

 private:
  void DropGone();

  std::vector<ObjectLink> cameras_;
};

struct ScriptViewState {
  // The cutscene camera's night vision, and its thermal imaging and mode.
  bool nightVision = false;
  bool thermalImaging = false;
  int32_t thermalMode = 0;
  // 1 / (aperture squared), or -1 for the automatic one.
  float aperture = -1.0f;
  bool endDialog = false;
  bool subtitles = false;
  CameraShakeSettings shakeSettings;
  CameraShakeManager shakes;
  ScriptCameraList cameras;
};
