// Working the weapon in the hands: the animated reload of a muzzle, the
// spin of a revolver's cylinder, and the answers about what the current
// action allows.

#include <algorithm>
#include <cmath>
#include <random>

#include "entities/entity_world.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/actions/context_weapon_steps.h"
#include "game/characters/man/man.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"

namespace man_weapon_handling {
namespace {

// A revolver's cylinder is spun at most this often.
constexpr float kSpinSeconds = 3.0f;
constexpr int32_t kNetworkUpdateGeneral = 0;

Muzzle* MuzzleOf(const WeaponModePtr& mode) {
  auto* const weapon = dynamic_cast<Weapon*>(mode.GetWeapon());
  return weapon != nullptr ? weapon->GetMuzzle(mode.muzzle) : nullptr;
}

// The reload action of the wanted item's type, else the muzzle's own.
RString ReloadActionOf(const Muzzle& muzzle, bool chamberOnly) {
  const Ref<EntityAI>& wanted = chamberOnly ? muzzle.chamberWanted : muzzle.magazineWanted;
  if (const auto* const magazine = dynamic_cast<const Magazine*>(wanted.Get())) {
    if (magazine->Type() != nullptr && !magazine->Type()->ReloadAction().IsEmpty()) return magazine->Type()->ReloadAction();
  }
  return muzzle.type->reloadAction;
}

bool Chamberable(const MuzzleType& type, const EntityAI* wanted) {
  const auto* const magazine = dynamic_cast<const Magazine*>(wanted);
  if (type.chamberSize < 1 || magazine == nullptr) return false;
  for (const Ref<MagazineType>& kind : type.camberableFrom) {
    if (kind.Get() == magazine->Type()) return true;
  }
  return false;
}

}  // namespace
}  // namespace man_weapon_handling

bool Man::ReloadMuzzle(const WeaponModePtr& mode, bool chamberOnly) {
  // One reload at a time: the weapon is not touched.
  if (IsActionInProgress(context_function::kReload, false)) return false;
  Muzzle* const muzzle = man_weapon_handling::MuzzleOf(mode);
  bool reloaded = false;
  if (AIUnit() != nullptr && muzzle != nullptr && muzzle->type && !muzzle->type->autoReload &&
      mode.GetWeapon() == GetEntityInHands()) {
    const RString action = man_weapon_handling::ReloadActionOf(*muzzle, chamberOnly);
    if (!action.IsEmpty()) {
      const EntityAI* const wanted = chamberOnly ? muzzle->chamberWanted.Get() : muzzle->magazineWanted.Get();
      float time = muzzle->type->magazineSwitchTime;
      int32_t count = -1;
      if (man_weapon_handling::Chamberable(*muzzle->type, wanted)) {
        time = muzzle->type->chamberTime;
        count = muzzle->type->chamberSize - muzzle->chamber.LiveCount();
      }
      Ref<ActionContextReload> context(new ActionContextReload(this, time, chamberOnly, count));
      context->function = context_function::kReload;
      context->weapon = mode;
      if (PlayActionWithContext(action, context, false)) {
        CurrentContextWeaponSteps().StartReload(mode);
        reloaded = true;
      }
    }
  }
  if (!reloaded) {
    WeaponsState* const weapons = GetWeaponsState();
    reloaded = weapons != nullptr && EntityReloadMuzzle(*this, *weapons, mode, true, chamberOnly);
  }
  if (reloaded && mode.GetWeapon() != nullptr) mode.GetWeapon()->MarkNetworkDirty(man_weapon_handling::kNetworkUpdateGeneral);
  return reloaded;
}

bool Man::SpinCylinder(const WeaponModePtr& mode) {
  Muzzle* const muzzle = man_weapon_handling::MuzzleOf(mode);
  if (muzzle == nullptr) return false;
  static thread_local std::minstd_rand draws(0x5eed);
  return SpinCylinderOf(*muzzle, CurrentEntityWorld().GetGameTime(),
                        std::uniform_real_distribution<float>(0.0f, 1.0f)(draws));
}

bool Man::SpinCylinderOf(Muzzle& muzzle, Time now, float draw) {
  if (!muzzle.type || (muzzle.type->ejectType & kEjectRevolving) == 0) return false;
  if (now < muzzle.drumSpinUntil) return false;
  muzzle.drumSpinUntil = now.AddSeconds(man_weapon_handling::kSpinSeconds);
  const int32_t size = muzzle.type->chamberSize;
  const int32_t turns = size > 0 ? static_cast<int32_t>(draw * static_cast<float>(size)) : 0;
  for (int32_t i = 0; i < turns; ++i) muzzle.chamber.AdvanceCycle(size);
  return true;
}

bool Man::IsUIActionRunning() const { return IsActionInProgress(context_function::kUserAction, false); }

void Man::SwitchLightOff() {
  lightSource = nullptr;
  lightRayTime = Time();
  lightRangeTarget = 0.0f;
  lightRange = 50.0f;
  lightWanted = false;
}

namespace man_bow_draw {
namespace {

// The distance between the hands of a bow at rest.
constexpr float kRestingHandSpan = 0.19408f;
constexpr float kReleaseRate = 13.0f;

bool MeasuresDraw(const WeaponModePtr& mode) {
  const auto* const weapon = dynamic_cast<const Weapon*>(mode.GetWeapon());
  return weapon != nullptr && weapon->Type() != nullptr && weapon->Type()->IsBow();
}

}  // namespace
}  // namespace man_bow_draw

void Man::UpdateBowDraw(float deltaT) {
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  if (!mode.IsValid()) {
    if (bowDrawLength > 0.0f) {
      mode.SetBowDraw(0.0f);
      bowDrawLength = 0.0f;
    }
    return;
  }
  if (!man_bow_draw::MeasuresDraw(mode)) return;
  const ManType& type = Type();
  if (bowDrawing) {
    if (GetShape() != nullptr && type.leftHandPointIndex >= 0 && type.rightHandPointIndex >= 0) {
      const Vector3 left = AnimatedMemoryPoint(ManState(), type.leftHandPointIndex);
      const Vector3 right = AnimatedMemoryPoint(ManState(), type.rightHandPointIndex);
      bowDrawLength = std::max((left - right).Size() - man_bow_draw::kRestingHandSpan, 0.0f);
    }
  } else if (bowDrawLength > 0.0f) {
    bowDrawLength = std::max(bowDrawLength - man_bow_draw::kReleaseRate * deltaT, 0.0f);
  }
  mode.SetBowDraw(bowDrawLength);
}
