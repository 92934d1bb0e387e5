/*
 * Reads camera shake settings, single shakes, flashlights and optics effects from config classes
 * into plain fields. The shake settings are one shared object, filled at most once and consulted
 * by ShakesAct. A flashlight is prepared in two stages: Load takes the names of its model points,
 * then InitShape looks them up in the model.
 */
#include "entities/camera_shake.h"

#include "app/difficulty.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"
#include "models/lod_shape.h"

CameraShakeSettings& CameraShake::Settings() {
  static CameraShakeSettings settings;
  return settings;
}

void CameraShake::LoadConfig(const ParamEntryPtr& config) {
  // The first call uses up the only load, even when its config is null or no class; the built-in
  // values then stay and later calls do nothing.
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  if (!config || !config->IsClass()) return;
  CameraShakeSettings& s = Settings();
  // Pairs a config name with the field it fills. The field's present value is passed as the
  // fallback, so a missing key leaves the default in place.
  struct Key {
    const char* name;
    float CameraShakeSettings::*field;
  };
  static constexpr Key kKeys[] = {
      {"posChangeCoef", &CameraShakeSettings::posChangeCoef},
      {"rotXChangeCoef", &CameraShakeSettings::rotXChangeCoef},
      {"rotYChangeCoef", &CameraShakeSettings::rotYChangeCoef},
      {"rotZChangeCoef", &CameraShakeSettings::rotZChangeCoef},
      {"defaultPower", &CameraShakeSettings::defaultPower},
      {"defaultDuration", &CameraShakeSettings::defaultDuration},
      {"defaultMaxDistance", &CameraShakeSettings::defaultMaxDistance},
      {"defaultFrequency", &CameraShakeSettings::defaultFrequency},
      {"defaultMinSpeed", &CameraShakeSettings::defaultMinSpeed},
      {"defaultMinMass", &CameraShakeSettings::defaultMinMass},
      {"defaultCaliberCoefPlayerHit", &CameraShakeSettings::defaultCaliberCoefPlayerHit},
      {"defaultCaliberCoefWeaponFire", &CameraShakeSettings::defaultCaliberCoefWeaponFire},
      {"defaultPassingVehicleCoef", &CameraShakeSettings::defaultPassingVehicleCoef},
      {"defaultPassingVehicleUpdateTime", &CameraShakeSettings::defaultPassingVehicleUpdateTime},
      {"defaultVehicleAttenuationCoef", &CameraShakeSettings::defaultVehicleAttenuationCoef},
  };
  for (const Key& key : kKeys) s.*key.field = FloatOr(config, key.name, s.*key.field);
  TryReadBool(config, "performLERP", s.performLERP);
  TryReadBool(config, "useDefaultValues", s.useDefaultValues);
}

// Both the settings and the difficulty must allow shakes. LoadConfig does not read "enabled", so
// the config cannot switch it through there.
bool CameraShake::ShakesAct() {
  return Settings().enabled && TheDifficultySettings().GetDifficultyFlag(kDifficultyFlag);
}

void CameraShake::Load(const ParamEntryPtr& entry) {
  if (!entry || !entry->IsClass()) return;
  TryReadFloat(entry, "power", power);
  TryReadFloat(entry, "duration", duration);
  TryReadFloat(entry, "frequency", frequency);
  TryReadFloat(entry, "distance", distance);
  TryReadFloat(entry, "minSpeed", minSpeed);
  // Set for any class, even one with none of these keys, whose shake then runs on the values it
  // already had. A missing entry leaves the flag as it was.
  valid = true;
}

bool FlashLigthInfo::Load(const ParamEntryPtr& cls) {
  // Equals the number of entries read below, so the required reads run only on a class of that
  // size. Reading another key means raising this count too.
  constexpr int kOwnMembers = 8;
  if (!cls || !cls->IsClass() || cls->GetEntryCount() != kOwnMembers) return false;
  ReadColor(*cls.GetEntry("color"), color);
  ReadColor(*cls.GetEntry("ambient"), ambient);
  positionName = RequiredText(cls, "position");
  directionName = RequiredText(cls, "direction");
  angle = RequiredFloat(cls, "angle");
  angleInnerRatio = RequiredFloat(cls, "angleInnerRatio");
  ReadVector(*cls.GetEntry("scale"), scale);
  radius = RequiredFloat(cls, "radius");
  return true;
}

// Needs the names from Load, so it must run after it. The direction points from the second memory
// point towards the first: with the position at (0, 0, 2) and the other point at the origin, it is
// (0, 0, 1). A null model leaves both fields unchanged.
void FlashLigthInfo::InitShape(LODShape* model) {
  if (model == nullptr) return;
  position = model->MemoryPoint(positionName.CStr(), nullptr);
  direction = position - model->MemoryPoint(directionName.CStr(), nullptr);
  direction.Normalize();
}

// The class itself must exist, as it is used without a test. Without a "params" array the earlier
// parameters stay, while type and priority are already replaced.
void OpticsEffect::Load(const ParamEntryPtr& cls) {
  type = RequiredText(cls, "type");
  priority = RequiredInt(cls, "priority");
  const ParamEntryPtr values = cls->FindEntry("params");
  if (!values || !values->IsArray()) return;
  const int count = values->GetSize();
  // Emptied first so that loading again replaces the parameters instead of adding to them.
  params.Clear();
  params.Realloc(count);
  for (int i = 0; i < count; ++i) params.Add(values->GetItem(i).GetFloat());
}
