#pragma once
// Three small records that ammunition, weapon and vehicle types embed: a
// camera shake, the light of a weapon's flashlight and one post-process
// effect of an optics mode. Each is filled from one configuration class.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/type_config_reads.h"

class LODShape;

// How camera shakes move the camera, and what an event whose source has no
// shake of its own takes: the program's settings, the built-in values
// until "CfgCameraShake" is read; scripts change them. Shakes act only
// while enabled and the difficulty flag "CameraShake" is on.
struct CameraShakeSettings {
  float posChangeCoef = 0.005f;  // metres per unit of strength
  float rotXChangeCoef = 0.5f;   // degrees per unit of strength
  float rotYChangeCoef = 0.5f;
  float rotZChangeCoef = 0.5f;
  bool performLERP = true;
  bool useDefaultValues = true;
  float defaultPower = 12.0f;
  float defaultDuration = 1.0f;
  float defaultMaxDistance = 120.0f;
  float defaultFrequency = 20.0f;
  float defaultMinSpeed = 0.0f;
  float defaultMinMass = 10000.0f;
  float defaultCaliberCoefPlayerHit = 0.5f;
  float defaultCaliberCoefWeaponFire = 0.2f;
  float defaultPassingVehicleCoef = 0.05f;
  float defaultPassingVehicleUpdateTime = 1.0f;
  float defaultVehicleAttenuationCoef = 0.2f;
  bool enabled = true;
};

struct CameraShake {
  // The difficulty flag that lets shakes act.
  static constexpr int kDifficultyFlag = 15;

  static CameraShakeSettings& Settings();
  // Reads the class (absent entries keep their values) once per run; a
  // later call does nothing.
  static void LoadConfig(const ParamEntryPtr& config);
  // Enabled, with the difficulty flag on.
  static bool ShakesAct();

  bool valid = false;
  float power = 0.0f;
  float duration = 0.0f;
  float frequency = 0.0f;
  float distance = 0.0f;
  float minSpeed = 0.0f;

  // Nothing for an entry that is no class; otherwise the keys the class
  // has (also through a base class), and the record becomes valid.
  void Load(const ParamEntryPtr& entry);
};

class FlashLigthInfo : public RefCount {
 public:
  // The "flashLight" class must have exactly its eight keys as members of
  // its own; false, the record untouched, otherwise.
  bool Load(const ParamEntryPtr& cls);
  // The model-space position of the point `positionName` of the memory
  // level, and the unit direction from the point `directionName` to it.
  // Nothing without a model.
  void InitShape(LODShape* model);

  ConfigColor color;
  ConfigColor ambient;
  RString positionName;
  RString directionName;
  float radius = 0.0f;
  Vector3 position{0.0f, 0.0f, 0.0f};
  Vector3 direction{0.0f, 0.0f, 0.0f};
  Vector3 scale{0.0f, 0.0f, 0.0f};
  float angle = 0.0f;
  float angleInnerRatio = 0.0f;
};

struct OpticsEffect {
  RString type;
  int32_t priority = 0;
  AutoArray<float> params;

  // One class of "CfgOpticsEffect".
  void Load(const ParamEntryPtr& cls);
};
