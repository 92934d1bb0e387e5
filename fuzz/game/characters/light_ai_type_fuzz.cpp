// Arbitrary configuration text through the real parser into the global
// configuration; every class of "CfgVehicles" of the "zombie" or "animal"
// simulation becomes a light AI type through the type bank, its ammunition
// from "CfgAmmo" of the same text. The lists must stay within their caps,
// the attacks in whole-metre order, and every kept ammunition must be one.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/name_hash_crc.h"
#include "entities/entity_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/character_fuzz_stand_ins.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/characters/character_types.h"
#include "game/characters/light_ai/light_ai_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"

namespace light_ai_type_fuzz {

void Require(bool holds) {
  if (!holds) std::abort();
}

struct Fixture {
  Fixture() { InstallAmmunition(); }
  character_fuzz::CharacterStandIns standIns;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

double WholeMetresOf(float distance) { return std::isfinite(distance) ? std::trunc(distance) : 0.0; }

void CheckType(const LightAIType& type) {
  Require(type.attackActions.Size() <= LightAIType::kMaxConfigMembers);
  Require(type.stepNoises.Size() <= static_cast<size_t>(LightAIType::kMaxConfigMembers));
  Require(type.damageSphereAmmos.Size() <= static_cast<size_t>(LightAIType::kMaxConfigMembers));
  Require(type.stepNoises.Size() * 2 <= type.stepNoises.Capacity());
  for (int32_t i = 0; i < type.attackActions.Size(); ++i) {
    const LightAIAttackAction& action = type.attackActions[i];
    Require(action.moveAnimNames.Size() <= LightAIType::kMaxConfigMembers);
    if (i > 0) {
      // Clamped as the order clamps.
      const double before = std::fmax(-1.0e12, std::fmin(1.0e12, WholeMetresOf(type.attackActions[i - 1].distance)));
      const double now = std::fmax(-1.0e12, std::fmin(1.0e12, WholeMetresOf(action.distance)));
      Require(before <= now);
    }
    if (action.ammoType) Require(dynamic_cast<const AmmoType*>(action.ammoType.Get()) != nullptr);
  }
  for (const char* probe : {"", "Walk", "Run", "Bite"}) {
    type.StepNoise(CalcNameHash(probe));
    type.DamageSphereAmmo(CalcNameHash(probe));
  }
}

}  // namespace light_ai_type_fuzz

extern "C" int VORN_FUZZ_ENTRY(light_ai_type_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace light_ai_type_fuzz;
  using namespace entity_types_fuzz;
  TheFixture();
  ParamFile& config = GlobalConfig();
  config.Clear();
  if (!ParseInput(config, data, size)) {
    config.Clear();
    return 0;
  }
  RegisterCharacterTypes();
  {
    VehicleTypeBank bank;
    bank.SetConfig(&config);
    bank.CacheConfigClasses();
    for (const std::string& name : ClassNames(config, {"CfgVehicles"})) {
      const Ref<EntityType> made(bank.New(name.c_str()));
      Check(bank);
      if (const auto* const type = dynamic_cast<const LightAIType*>(made.Get())) CheckType(*type);
    }
    bank.ReleaseCache();
    bank.Clear();
    Check(bank);
  }
  for (const char* simulation : {"soldierold", "soldier", "zombie", "animal"}) {
    VehicleTypeClasses().Register(simulation, nullptr);
  }
  config.Clear();
  return 0;
}
