// What the character's current moves let it do with its weapon and
// optics, which weapon, mode and ammunition it would use, and the weapon
// values scripts read.

#include <algorithm>

#include "game/characters/actions/action_contexts.h"
#include "game/characters/animation/man_weapon_access.h"
#include "game/characters/animation/man_weapon_rules.h"
#include "game/characters/man/man.h"
#include "game/characters/moves/man_move_flags.h"
#include "game/inventory/item_optics.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon_type.h"

namespace man_weapon_queries {

// A blend factor this close to 1 counts as finished, so rounding does not keep the old partner's
// mask in force.
constexpr float kBlendOne = 0.999999f;
constexpr int32_t kAllBits = ~0;
// The weapon kinds that are held and aimed like guns, and those a
// character falls back to when its current weapon is none of them.
constexpr int32_t kAimedKinds = 1 | 2 | 4;
constexpr int32_t kFallbackKinds = 1 | 2;

// Null without a muzzle type or optics modes. The pointer leads into the type's own list, so it is
// shared by weapons of that type and must not outlive it.
const OpticsModeRecord* MuzzleOptics(const WeaponModePtr& mode) {
  const MuzzleType* const type = GetMuzzleType(mode);
  if (type == nullptr || type->opticsModes.empty()) return nullptr;
  const Muzzle* const state = GetMuzzle(mode);
  const int32_t last = static_cast<int32_t>(type->opticsModes.size()) - 1;
  // The muzzle's stored mode is clamped to the list: with three modes, 5 gives the last (2) and -1
  // the first. Without a muzzle state the first mode is taken.
  const int32_t index = state != nullptr ? std::clamp(state->opticsMode, 0, last) : 0;
  return &type->opticsModes[static_cast<size_t>(index)];
}

// A layer's optics mask: the current move's, and-ed with the blend
// partner's while the blend runs; all bits without a move.
template <class Resolve>
int32_t LayerOpticsMask(const MoveState& layer, Resolve&& resolve) {
  int32_t mask = kAllBits;
  if (const MoveInfoManCommon* const current = resolve(layer.primary.move)) mask = current->enableOptics;
  if (layer.primaryFactor < kBlendOne) {
    // During a blend both moves must allow a kind: masks 3 and 6 leave 2. A partner that resolves
    // to no move takes nothing away.
    if (const MoveInfoManCommon* const partner = resolve(layer.secondary.move)) mask &= partner->enableOptics;
  }
  return mask;
}

}  // namespace man_weapon_queries

// Looks at the item in the hands, not at the current weapon, so the two can differ.
bool Man::HasBinocularInHands() const {
  const Weapon* const held = man_weapon_access::AsWeapon(GetEntityInHands());
  return held != nullptr && held->Type() != nullptr && held->Type()->Simulation() == kWeaponSimulationBinocular;
}

namespace man_weapon_queries {

// Unlike the dominant-move tests, no move disables nothing.
bool AnyCurrentMoveDisablesWeapons(const Man& man) {
  const ManVisualState& state = man.ManState();
  const MoveInfoMan* const primary = man.ResolvedMove(Man::DominantMove(state.movesState));
  if (primary != nullptr && primary->disableWeapons) return true;
  // The gesture's move counts only while its layer is active; a move still stored in an idle layer
  // cannot disable the weapon.
  if (!man.GestureLayerActive(state)) return false;
  const MoveInfoGestureMan* const gesture = man.GestureMove(Man::DominantMove(state.gesturesState));
  return gesture != nullptr && gesture->disableWeapons;
}

}  // namespace man_weapon_queries

// The size 1 stands both for a move that disables weapons and for a missing muzzle type, so a
// caller cannot tell the two apart.
float Man::GetWeaponCursorSize() const {
  if (man_weapon_queries::AnyCurrentMoveDisablesWeapons(*this)) return 1.0f;
  const MuzzleType* const muzzle = GetMuzzleType(Weapons().CurrentWeapon());
  return muzzle != nullptr ? muzzle->cursorSize : 1.0f;
}

RString Man::GetWeaponCursor(bool aim, int32_t cameraKind) const {
  if (man_weapon_queries::AnyCurrentMoveDisablesWeapons(*this)) return RString();
  const MuzzleType* const muzzle = GetMuzzleType(Weapons().CurrentWeapon());
  if (muzzle == nullptr) return RString();
  const WeaponCursor* const pair = aim ? muzzle->cursorAim : muzzle->cursor;
  // Each of the two cursor sets is a pair: camera kind 2 reads its second entry and every other
  // kind the first.
  return pair[cameraKind == 2 ? 1 : 0].texture;
}

// Sources are tried in a fixed order: a binocular in the hands, then optics attached to the
// current weapon, then the muzzle's own modes. Null means that there is nothing to look through.
const OpticsModeRecord* Man::GetOpticsModel() const {
  if (HasBinocularInHands()) {
    EntityAI* const held = GetEntityInHands();
    // The mode is built from the held item itself, because the current weapon may be a different
    // one.
    return man_weapon_queries::MuzzleOptics(WeaponModePtr(held, 0, 0));
  }
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  if (!mode.IsValid()) return nullptr;
  if (const Weapon* const weapon = ModeWeapon(mode)) {
    // Attached optics win even when the muzzle type has its own, and they do not depend on the
    // type's optics flag tested below.
    if (const OpticsModeRecord* const attached = weapon->GetAttachedOpticsInfo()) return attached;
  }
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  return muzzle != nullptr && muzzle->optics ? man_weapon_queries::MuzzleOptics(mode) : nullptr;
}

// The strictest of the optics questions: there must be an optics model, and the current moves must
// let the character use it.
bool Man::HasOptics() const {
  if (GetOpticsModel() == nullptr) return false;
  const ManVisualState& state = ManState();
  if (HasBinocularInHands() && !TestDominantMove(state, MoveEnablesBinocular)) return false;
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  // When the next round is a missile, the optics also need a pose from which the missile could be
  // fired.
  if (man_weapon_access::NextAmmoKind(mode) == AmmoSimulation::kMissile && !CanFireMissile(state)) return false;
  return CanUseOpticsInMove(state);
}

// Asks for the optics view (1), a model and, for a binocular, a move that allows it. The moves'
// optics masks are not consulted here; CanUseOpticsInMove does that.
bool Man::IsOpticsModeOn(int32_t view) const {
  if (view != 1 || GetOpticsModel() == nullptr) return false;
  return !HasBinocularInHands() || TestDominantMove(ManState(), MoveEnablesBinocular);
}

// A move that disables weapons blocks the switch in both directions, out of the optics as well as
// into them.
bool Man::CanSwitchView(int32_t from, int32_t to) const {
  if (man_weapon_queries::AnyCurrentMoveDisablesWeapons(*this)) return false;
  if (GetOpticsModel() == nullptr && !HasOptics()) return false;
  return man_weapon_rules::SwitchesView(from, to);
}

// Matches the weapon's kind bits against the kinds that the current moves allow; one shared bit is
// enough.
bool Man::CanUseOpticsInMove(const ManVisualState& state) const {
  using man_weapon_queries::LayerOpticsMask;
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  int32_t kinds = 0;
  if (mode.IsValid()) {
    const WeaponType* const type = GetWeaponType(mode);
    kinds = type != nullptr ? type->WeaponKind() : 0;
  } else if (CastToItemOptics(GetEntityInHands()) != nullptr) {
    // An optics item has no weapon kind of its own, so any kind that the moves allow will do for
    // it.
    kinds = man_weapon_queries::kAllBits;
  }
  if (kinds == 0) return false;
  int32_t allowed = LayerOpticsMask(state.movesState, [this](int32_t move) { return ResolvedMove(move); });
  if (GestureLayerActive(state) && Type().gestureType) {
    // The gesture can only add permission. For a weapon of kind 2, a body mask of 1 and a gesture
    // mask of 2 combine to 3, and the optics are allowed although the body move alone refuses
    // them.
    allowed |= LayerOpticsMask(state.gesturesState, [this](int32_t move) { return GestureMove(move); });
  }
  return (kinds & allowed) != 0;
}

// Judges the moves only: unlike HasOptics, it asks neither for an optics model nor whether a
// missile could be fired.
bool Man::CanUseOptics() const {
  const ManVisualState& state = ManState();
  if (HasBinocularInHands() && !TestDominantMove(state, MoveEnablesBinocular)) return false;
  return CanUseOpticsInMove(state);
}

bool Man::CanReloadWeapon() const {
  // A reload already under way refuses a second one, whatever reloadEnabled says.
  if (IsActionInProgress(context_function::kReload, false)) return false;
  return reloadEnabled;
}

// Here kind is a simulation value compared for equality, not a mask of WeaponKind bits as in
// GetUsableWeaponMode. Null when no carried weapon matches.
const WeaponType* Man::FindWeapon(int32_t kind) const {
  const WeaponType* found = nullptr;
  Weapons().ForEachWeapon([&found, kind](EntityAI& item) {
    const Weapon* const weapon = man_weapon_access::AsWeapon(&item);
    if (weapon == nullptr || weapon->Type() == nullptr || weapon->Type()->Simulation() != kind) return false;
    found = weapon->Type();
    return true;
  });
  return found;
}

// Keeps the current mode when it can be aimed, or when a binocular is in the hands, and otherwise
// looks for a mode of another weapon. Only an invalid current mode, with no binocular held, gives
// an empty result.
WeaponModePtr Man::GetUsableWeaponMode() const {
  const WeaponModePtr current = Weapons().CurrentWeapon();
  if (HasBinocularInHands()) return current;
  if (!current.IsValid()) return WeaponModePtr();
  const WeaponType* const type = GetWeaponType(current);
  if (type == nullptr || (type->WeaponKind() & man_weapon_queries::kAimedKinds) != 0) return current;
  // Starting from the current mode means that a search without a match changes nothing. Kind 4 is
  // kept when it is current, but the search does not pick it.
  WeaponModePtr usable = current;
  Weapons().ForEachWeaponWithFunctor([&usable](const WeaponModePtr& mode) {
    const WeaponType* const candidate = GetWeaponType(mode);
    if (candidate == nullptr || (candidate->WeaponKind() & man_weapon_queries::kFallbackKinds) == 0) return false;
    usable = mode;
    return true;
  });
  return usable;
}

// With no cartridge to fire, the muzzle's default ammunition answers instead, so an empty weapon
// still has a type to reckon with. The result can still be null.
const AmmoType* Man::GetNextAmmoType() const {
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  if (const AmmoType* const next = man_weapon_access::NextAmmoType(mode)) return next;
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  return muzzle != nullptr ? muzzle->GetDefaultAmmo() : nullptr;
}

// Joins the character's wish with what the muzzle can do: the wish alone does not light a muzzle
// without a flashlight.
bool Man::IsWeaponLightOn(const WeaponModePtr& mode) const {
  if (!lightWanted || !mode.IsValid()) return false;
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  return muzzle != nullptr && muzzle->flashLight != nullptr;
}

bool Man::IsIRLaserOn(const WeaponModePtr& mode) const {
  if (!irWanted || !mode.IsValid()) return false;
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  // A muzzle type with a distance of zero has no laser to switch on.
  return muzzle != nullptr && muzzle->irDistance > 0.0f;
}

RString Man::GetCurrentWeaponModeName() const {
  if (Brain() == nullptr) return RString();
  const WeaponModeType* const mode = GetModeType(Weapons().CurrentWeapon());
  return mode != nullptr ? mode->name : RString();
}

float Man::GetCurrentZeroing() const {
  // A turret's zeroing needs the crew layer; a character in a vehicle
  // reads none until then.
  if (Brain() == nullptr || UnitInVehicle()) return 0.0f;
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  // The distances belong to the selected optics mode, so changing that mode can change the zeroing
  // even though the stored index stays the same.
  const OpticsModeRecord* const optics = mode.IsValid() ? man_weapon_queries::MuzzleOptics(mode) : nullptr;
  if (optics == nullptr || optics->discreteDistance.empty()) return 0.0f;
  const int32_t last = static_cast<int32_t>(optics->discreteDistance.size()) - 1;
  const Muzzle* const muzzle = GetMuzzle(mode);
  // The index may come from a mode with a longer list, so it is clamped: 7 in a list of four reads
  // the last entry. Without a muzzle state the first distance is used.
  const int32_t index = std::clamp(muzzle != nullptr ? muzzle->discreteDistanceIndex : 0, 0, last);
  return optics->discreteDistance[static_cast<size_t>(index)];
}
