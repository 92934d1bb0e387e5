/*
 * Gives a shell its smoke cloud. Construction reads the colour and builds the smoke effects from
 * the ammunition's configuration; after that a single flag, smoking_, decides whether a step also
 * drives the effects. HitEffects raises the flag, Simulate reads it after the flight step, and
 * Serialize stores it.
 */
#include "game/weapons/shot_smoke.h"

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "game/weapons/ammunition/ammo_type.h"

namespace shot_smoke {
namespace {

// The variable set the smoke's expressions are read with.
constexpr int32_t kSmokeVariableSet = 7;

std::array<float, 4> SmokeColorOf(const AmmoType& ammo) {
  std::array<float, 4> color{};
  const ParamEntryPtr& cls = ammo.GetConfigClass();
  if (!cls) return color;
  const ParamEntryPtr entry = cls->FindEntry("smokeColor");
  if (!entry || !entry->IsArray()) return color;
  // A shorter array leaves the rest at zero: [1, 0.5, 0.2] gives 1, 0.5, 0.2, 0. Items past the
  // fourth are ignored.
  for (size_t i = 0; i < color.size() && static_cast<int>(i) < entry->GetSize(); ++i) {
    color[i] = entry->GetItem(static_cast<int>(i)).GetFloat();
  }
  return color;
}

std::unique_ptr<EntityEffectsLink> SmokeOf(const AmmoType& ammo) {
  // An empty name, or one that is no class in the root configuration, yields null, and the shell
  // then flies without smoke.
  if (ammo.effectsSmoke.IsEmpty()) return nullptr;
  const ParamEntryPtr effects = GlobalConfig().FindEntry(ammo.effectsSmoke.CStr());
  if (!effects || !effects->IsClass()) return nullptr;
  return CurrentEntityEffectsFactory().Create(effects, kSmokeVariableSet);
}

}  // namespace
}  // namespace shot_smoke

SmokeShell::SmokeShell(EntityAIFull* shooter, const AmmoType& ammo, bool effective)
    : ShotShell(shooter, ammo, effective),
      smoke_(shot_smoke::SmokeOf(ammo)),
      smokeColor_(shot_smoke::SmokeColorOf(ammo)) {
  airFriction_ = ammo.airFriction;
}

SmokeShell::~SmokeShell() = default;

void SmokeShell::Simulate(float deltaT, int32_t listIndex) {
  ShotShell::Simulate(deltaT, listIndex);
  // Tested after the flight step, so a smoke start or a deletion that happens during the step
  // counts at once.
  if (!smoking_ || smoke_ == nullptr || IsMarkedDeleted()) return;
  const float values[] = {smokeColor_[0], smokeColor_[1], smokeColor_[2], smokeColor_[3], 0.0f};
  smoke_->Simulate(*this, deltaT, values, true);
}

bool SmokeShell::HitEffects(const CollisionResult*, const Vector3&, const Vector3&, const Vector3&) {
  smoking_ = true;
  return false;
}

LSError SmokeShell::Serialize(ParamArchive& archive) {
  if (archive.IsLoading() && !archive.Exists("smoking")) {
    smoking_ = true;
  } else if (const LSError error = archive.SerializeBool("smoking", smoking_, 0); error != LSOK) {
    return error;
  }
  return ShotShell::Serialize(archive);
}
