// Working the weapon in the hands: the animated reload of a muzzle, the
// spin of a revolver's cylinder, and the answers about what the current
// action allows.

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "entities/entity_world.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/actions/context_weapon_steps.h"
#include "game/characters/man/man.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_actions.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "network/manager/client_requests.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"
#include "objects/object_type.h"

namespace man_weapon_handling {
namespace {

// A revolver's cylinder is spun at most this often.
constexpr float kSpinSeconds = 3.0f;
constexpr int32_t kNetworkUpdateGeneral = 0;

// Gives null when the mode holds no weapon or one that is no Weapon. Callers test the result
// before touching the muzzle.
Muzzle* MuzzleOf(const WeaponModePtr& mode) {
  auto* const weapon = dynamic_cast<Weapon*>(mode.GetWeapon());
  return weapon != nullptr ? weapon->GetMuzzle(mode.muzzle) : nullptr;
}

// The reload action of the wanted item's type, else the muzzle's own.
RString ReloadActionOf(const Muzzle& muzzle, bool chamberOnly) {
  // The caller must have checked muzzle.type, since the last line reads it unconditionally. A
  // wanted item that is null or no magazine fails the cast and falls through to that line.
  const Ref<EntityAI>& wanted = chamberOnly ? muzzle.chamberWanted : muzzle.magazineWanted;
  if (const auto* const magazine = dynamic_cast<const Magazine*>(wanted.Get())) {
    if (magazine->Type() != nullptr && !magazine->Type()->ReloadAction().IsEmpty()) return magazine->Type()->ReloadAction();
  }
  return muzzle.type->reloadAction;
}

// A null wanted item fails the cast and counts as not chamberable, as does a muzzle whose chamber
// has no places.
bool Chamberable(const MuzzleType& type, const EntityAI* wanted) {
  const auto* const magazine = dynamic_cast<const Magazine*>(wanted);
  if (type.chamberSize < 1 || magazine == nullptr) return false;
  for (const Ref<MagazineType>& kind : type.camberableFrom) {
    if (kind.Get() == magazine->Type()) return true;
  }
  return false;
}

// "ejectType": the chambered round goes back into the magazine on a cycle.
constexpr int32_t kEjectCycleBack = 2;
// The chamber state a spun cylinder asks the other machines for.
constexpr int32_t kChamberStateSpun = 32;

// The request's form: runs of one ammunition, bottom first; a place
// without ammunition is a run of its own with no name.
std::vector<Cartridges> CartridgeRuns(const AutoArray<Cartridge>& cartridges) {
  std::vector<Cartridges> runs;
  for (const Cartridge& cartridge : cartridges) {
    const std::string name = cartridge.ammo != nullptr ? cartridge.ammo->GetClassName().CStr() : "";
    // A new run starts only where the name changes, so neighbours merge and order is kept: A, A,
    // empty, empty, B becomes A 2, nameless 2, B 1.
    if (runs.empty() || runs.back().ammoType != name) runs.push_back(Cartridges{name, 0});
    ++runs.back().count;
  }
  return runs;
}

NetworkManagerForwarding Network() { return NetworkManagerForwarding::Of(GetNetworkManager()); }

}  // namespace
}  // namespace man_weapon_handling

// Tries the animated reload first and falls back on EntityReloadMuzzle when that one does not
// start. The result tells whether either took place.
bool Man::ReloadMuzzle(const WeaponModePtr& mode, bool chamberOnly) {
  // One reload at a time: the weapon is not touched.
  if (IsActionInProgress(context_function::kReload, false)) return false;
  Muzzle* const muzzle = man_weapon_handling::MuzzleOf(mode);
  bool reloaded = false;
  // The animated way needs a unit, a muzzle that does not reload by itself, and the weapon in the
  // hands. Anything else goes to the fallback below.
  if (AIUnit() != nullptr && muzzle != nullptr && muzzle->type && !muzzle->type->autoReload &&
      mode.GetWeapon() == GetEntityInHands()) {
    const RString action = man_weapon_handling::ReloadActionOf(*muzzle, chamberOnly);
    if (!action.IsEmpty()) {
      const EntityAI* const wanted = chamberOnly ? muzzle->chamberWanted.Get() : muzzle->magazineWanted.Get();
      float time = muzzle->type->magazineSwitchTime;
      int32_t count = -1;
      // Rounds loaded straight into the chamber take the chamber's time and fill only the places
      // without a live round: a chamber of 6 with 2 live rounds asks for 4. Otherwise the count
      // stays -1 and the magazine switch time applies.
      if (man_weapon_handling::Chamberable(*muzzle->type, wanted)) {
        time = muzzle->type->chamberTime;
        count = muzzle->type->chamberSize - muzzle->chamber.LiveCount();
      }
      Ref<ActionContextReload> context(new ActionContextReload(this, time, chamberOnly, count));
      // Tags the action with the same function the check at the top asks about. The context is
      // complete before it is handed over.
      context->function = context_function::kReload;
      context->weapon = mode;
      // The weapon's own reload starts only once the animation is accepted. A refusal leaves the
      // flag false, so the fallback still gets its turn.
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
  // Each thread keeps its own generator between calls, so no lock is needed. The fixed seed makes
  // every thread's sequence start alike.
  static thread_local std::minstd_rand draws(0x5eed);
  return SpinCylinderOf(*muzzle, CurrentEntityWorld().GetGameTime(),
                        std::uniform_real_distribution<float>(0.0f, 1.0f)(draws));
}

// Time and draw come in as arguments, so the outcome depends on nothing hidden. True means the
// spin was accepted, even when the cylinder ends up turned by no place.
bool Man::SpinCylinderOf(Muzzle& muzzle, Time now, float draw) {
  if (!muzzle.type || (muzzle.type->ejectType & kEjectRevolving) == 0) return false;
  // A spin at 10 s blocks others until 13 s; one at exactly 13 s is accepted.
  if (now < muzzle.drumSpinUntil) return false;
  muzzle.drumSpinUntil = now.AddSeconds(man_weapon_handling::kSpinSeconds);
  const int32_t size = muzzle.type->chamberSize;
  // The draw is scaled to whole places and cut down: with 6 places, 0.1 gives 0 turns, 0.5 gives 3
  // and 0.99 gives 5.
  const int32_t turns = size > 0 ? static_cast<int32_t>(draw * static_cast<float>(size)) : 0;
  for (int32_t i = 0; i < turns; ++i) muzzle.chamber.AdvanceCycle(size);
  return true;
}

// Works the action once, by hand or otherwise. A cocked cylinder spins, a cycle-back muzzle or
// hand-worked revolver passes its rounds through the magazine, another revolver turns one place,
// and the rest clear the top cartridge.
void Man::CycleWeapon(const WeaponModePtr& mode, bool manual) {
  using namespace man_weapon_handling;
  if (!mode.IsValid()) return;
  Muzzle* const muzzle = MuzzleOf(mode);
  if (muzzle == nullptr || !muzzle->type) return;
  const MuzzleType& type = *muzzle->type;
  CartridgeList& chamber = muzzle->chamber;
  const bool revolving = (type.ejectType & kEjectRevolving) != 0;
  // A cocked cylinder: its hammer back at the point where a case is made.
  const bool ready = revolving && chamber.revolving && muzzle->reload == type.cartridgeCreateTime[0];
  if (!manual && ready) {
    // Spinning keeps the hammer cocked: nothing else is worked.
    if (SpinCylinder(mode)) {
      // Sent only when the spin was accepted; one refused for coming too soon still ends the call
      // here.
      Network().Request([&](ClientRequests& requests) {
        return requests.AskForSetChamberState(mode.GetWeapon(), mode.muzzle, kChamberStateSpun);
      });
    }
    return;
  }
  // A cycle still under way is not started again. A cocked cylinder worked by hand is let through,
  // though its reload value may lie in this range.
  if (muzzle->reload > 0.0f && muzzle->reload <= 1.0f && !ready) return;
  const bool server = CurrentObjectNetwork().IsServer();
  if ((type.ejectType & kEjectCycleBack) != 0 || (manual && revolving)) {
    Magazine* const magazine = GetMagazine(mode);
    if (server && magazine != nullptr) {
      // The chamber is emptied into the magazine before being filled from it again. Both requests
      // follow, so they carry the final contents.
      chamber.UnloadInto(magazine, 0);
      const ChamberRules rules = muzzle->Rules();
      chamber.Fill(magazine, &rules, true, 0);
      Network().Request([&](ClientRequests& requests) {
        return requests.AskForSetChamberAmmo(mode.GetWeapon(), mode.muzzle, false, CartridgeRuns(chamber.items));
      });
      Network().Request([&](ClientRequests& requests) {
        return requests.AskForSetMagazineAmmo(magazine, CartridgeRuns(magazine->Cartridges().items));
      });
    }
    // Not limited to the server: the animation plays wherever this runs, while the ammunition
    // moves only there.
    if (!type.reloadAction.IsEmpty()) {
      Ref<ActionContextReload> context(new ActionContextReload(this, -1.0f, true, -1));
      context->function = context_function::kReload;
      context->weapon = mode;
      if (PlayActionWithContext(type.reloadAction, context, false)) CurrentContextWeaponSteps().StartReload(mode);
    }
    mode.GetWeapon()->MarkNetworkDirty(kNetworkUpdateGeneral);
    return;
  }
  // Starts a new cycle; the range check above turns further calls away until this value has run
  // down.
  muzzle->reload = 1.0f;
  if (!type.shotAction.IsEmpty()) PlayActionGlobal(type.shotAction);
  if (!manual && revolving) {
    // Revolvers keep their cases: the cylinder moves on and is marked revolving, one half of the
    // cocked test above. The floor of 1 covers a type that declares no chamber places.
    chamber.AdvanceCycle(std::max(type.chamberSize, 1));
    chamber.revolving = true;
    return;
  }
  // From here on the chamber's contents change, which is left to the server.
  if (chamber.revolving || !server) return;
  const Cartridge top = chamber.GetCurrent();
  // A spent case is simply cleared; a live round leaves only into a pile,
  // so that no round is lost when none can be made.
  bool cleared = !IsLiveCartridge(top);
  if (!cleared) {
    auto* const weapon = dynamic_cast<Weapon*>(mode.GetWeapon());
    const Ref<Magazine> pile = weapon != nullptr ? weapon->UnloadToMagazine(*this, *muzzle, 1) : Ref<Magazine>();
    if (pile != nullptr && pile->AddCartridge(top)) {
      cleared = true;
      const float damage = pile->GetDamage();
      // Only a pile that holds rounds and has damage from 0 up to, but not including, 1 is handed
      // to the character.
      if (pile->GetAmmoCount() > 0 && damage >= 0.0f && damage < 1.0f) CurrentMagazineActionServices().Give(*pile, *this);
    }
  }
  // When no pile took the live round, this is skipped and the round stays chambered.
  if (cleared) chamber.SetDamageFromTop(1, -1.0f);
  chamber.revolving = false;
  mode.GetWeapon()->MarkNetworkDirty(kNetworkUpdateGeneral);
}

bool Man::IsUIActionRunning() const { return IsActionInProgress(context_function::kUserAction, false); }

// Drops the light and its wish together, so a wish left from GunLightOn does not outlast the
// change of weapon or seat that calls this.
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

// Measures the draw from the animated hands while drawing, lets it run back to zero after release,
// and hands the length to the weapon mode.
void Man::UpdateBowDraw(float deltaT) {
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  if (!mode.IsValid()) {
    if (bowDrawLength > 0.0f) {
      mode.SetBowDraw(0.0f);
      bowDrawLength = 0.0f;
    }
    return;
  }
  // Another kind of weapon leaves the stored length as it was.
  if (!man_bow_draw::MeasuresDraw(mode)) return;
  const ManType& type = Type();
  if (bowDrawing) {
    if (GetShape() != nullptr && type.leftHandPointIndex >= 0 && type.rightHandPointIndex >= 0) {
      const Vector3 left = AnimatedMemoryPoint(ManState(), type.leftHandPointIndex);
      const Vector3 right = AnimatedMemoryPoint(ManState(), type.rightHandPointIndex);
      // Hands 0.69408 apart give a draw of 0.5; hands closer than at rest give 0. Without a shape
      // or hand points the last length is kept.
      bowDrawLength = std::max((left - right).Size() - man_bow_draw::kRestingHandSpan, 0.0f);
    }
  } else if (bowDrawLength > 0.0f) {
    // At 0.02 s a step the length loses 0.26: 0.5 becomes 0.24, then stops at 0 instead of going
    // negative.
    bowDrawLength = std::max(bowDrawLength - man_bow_draw::kReleaseRate * deltaT, 0.0f);
  }
  mode.SetBowDraw(bowDrawLength);
}
