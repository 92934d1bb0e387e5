/*
 * Resolves weapon modes to weapons, muzzles, magazines and cartridges, and on top of that chooses
 * modes, carries magazines and weapons, and loads them. A load has two steps that share the
 * muzzle's wanted fields: a request notes the magazine in magazineWanted or chamberWanted, and
 * EntityReloadMuzzle later moves it into the weapon's slot or chambers from it. A wanted magazine
 * that equals the loaded one means no load is waiting, and new requests are turned away while
 * another one is noted. The searches walk the state in its own order, so where the first match is
 * taken, that order decides.
 */
#include "game/weapons/weapons_state_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/difficulty.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "entities/entity_network.h"
#include "entities/entity_world.h"
#include "entities/inventory_location.h"
#include "game/inventory/cartridge_list.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/item_suppressor.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_mode_type.h"
#include "game/weapons/weapon_type.h"
#include "objects/object_link.h"
#include "objects/object_network.h"

namespace weapons_state_ops {
namespace {

Weapon* AsWeaponItem(EntityAI& item) {
  return item.IsKindOf(NetworkObjectKind::Weapon) ? static_cast<Weapon*>(&item) : nullptr;
}

// Shown to the player, not a counter-measure launcher, and with
// ammunition (or a muzzle that shows itself empty): what the automatic
// choice of a mode may take.
bool ChoosableMode(const WeaponsState& state, const WeaponModePtr& mode) {
  const WeaponType* const type = GetWeaponType(mode);
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  // A true result also means that the weapon and muzzle types exist, so callers may read the
  // muzzle type without a test.
  if (type == nullptr || muzzle == nullptr || !ModeIsShownToPlayer(mode)) return false;
  if (type->Simulation() == kWeaponSimulationCMLauncher) return false;
  return muzzle->showEmpty || !StateIsOutOfAmmo(state, mode);
}

bool MagazineHoldsCartridges(const WeaponModePtr& mode) {
  // Just the loaded magazine counts here, not spares or the chamber, which makes this stricter
  // than StateIsOutOfAmmo.
  const Magazine* const magazine = GetMagazine(mode);
  return magazine != nullptr && magazine->GetAmmoCount() > 0;
}

}  // namespace
}  // namespace weapons_state_ops

// --- accessors ---

Weapon* ModeWeapon(const WeaponModePtr& mode) {
  // The lookups below go through here, so an empty mode, or one whose item is no weapon, comes out
  // as null from each of them.
  EntityAI* const item = mode.GetWeapon();
  return item != nullptr ? weapons_state_ops::AsWeaponItem(*item) : nullptr;
}

const WeaponType* GetWeaponType(const WeaponModePtr& mode) {
  const Weapon* const weapon = ModeWeapon(mode);
  return weapon != nullptr ? weapon->Type() : nullptr;
}

MuzzleType* GetMuzzleType(const WeaponModePtr& mode) {
  // A negative muzzle number is turned away before it is used as an index.
  if (mode.muzzle < 0) return nullptr;
  const WeaponType* const type = GetWeaponType(mode);
  return type != nullptr ? type->Muzzle(mode.muzzle) : nullptr;
}

const WeaponModeType* GetModeType(const WeaponModePtr& mode) {
  // Both ends are checked: on a muzzle with 3 modes, 0 to 2 give a record, while -1 and 3 give
  // null.
  if (mode.mode < 0) return nullptr;
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  if (muzzle == nullptr || mode.mode >= muzzle->ModeCount()) return nullptr;
  return muzzle->Mode(mode.mode);
}

Muzzle* GetMuzzle(const WeaponModePtr& mode) {
  Weapon* const weapon = ModeWeapon(mode);
  return weapon != nullptr ? weapon->GetMuzzle(mode.muzzle) : nullptr;
}

Magazine* GetMagazine(const WeaponModePtr& mode) {
  const Weapon* const weapon = ModeWeapon(mode);
  return weapon != nullptr ? weapon->GetMagazineOfMuzzle(mode.muzzle) : nullptr;
}

const Cartridge& GetNextAmmo(const WeaponModePtr& mode) {
  const MuzzleType* const type = GetMuzzleType(mode);
  const Muzzle* const muzzle = GetMuzzle(mode);
  // A muzzle with a chamber is fed from the chamber alone: if that is empty, the answer is its
  // current cartridge, even with a full magazine below it.
  if (type != nullptr && muzzle != nullptr && type->chamberSize > 0) return muzzle->chamber.GetCurrent();
  const Magazine* const magazine = GetMagazine(mode);
  if (magazine != nullptr && magazine->GetAmmoCount() > 0) {
    const AutoArray<Cartridge>& rounds = magazine->Cartridges().items;
    // The last cartridge of the list is the next to be fired. The reference points into the
    // magazine's own list, so it must not be kept across a change to that list.
    return rounds[rounds.Size() - 1];
  }
  return EmptyCartridge();
}

// Tells whether a shot is impossible right now, apart from any reload wait, which
// EntityIsReadyToFire looks at.
bool ModeCannotFire(const WeaponModePtr& mode) {
  const Weapon* const weapon = ModeWeapon(mode);
  const MuzzleType* const type = GetMuzzleType(mode);
  const Muzzle* const muzzle = GetMuzzle(mode);
  // A stale mode has nothing to fire.
  if (weapon == nullptr || type == nullptr || muzzle == nullptr) return true;
  if (weapon->IsDestroyedFlag() || weapon->IsDead()) return true;
  const Cartridge& next = GetNextAmmo(mode);
  // A next cartridge blocks the weapon when its value lies outside 0 up to but not including 1:
  // 0.99 can be fired, 1.0 or -0.1 cannot.
  if (next.ammo != nullptr && (next.value < 0.0f || next.value >= 1.0f)) return true;
  if (type->chamberSize > 0) return muzzle->chamber.Count() == 0;
  const Magazine* const magazine = GetMagazine(mode);
  return magazine == nullptr || magazine->GetAmmoCount() == 0;
}

bool ModeIsShownToPlayer(const WeaponModePtr& mode) {
  const WeaponModeType* const record = GetModeType(mode);
  // A mode without a record counts as shown, so callers that need a real mode must test for one
  // themselves.
  return record == nullptr || record->showToPlayer;
}

int32_t ModeTakeRounds(const WeaponModePtr& mode) {
  const WeaponModeType* const record = GetModeType(mode);
  const Muzzle* const muzzle = GetMuzzle(mode);
  if (record == nullptr || muzzle == nullptr) return 0;
  Magazine* const magazine = GetMagazine(mode);
  // The count is held between 0 and what the muzzle has: a multiplier of 2 with one round left
  // takes 1.
  const int32_t taken = std::max(0, std::min(record->multiplier, muzzle->GetAmmoCount(magazine)));
  // Without a magazine nothing is removed here, yet the count is still returned.
  if (magazine != nullptr) magazine->RemoveCartridges(taken);
  return taken;
}

// --- walks ---

bool ForEachUsableMuzzle(const WeaponsState& state, WeaponModeVisit visit) {
  // Visitors get mode 0 of each muzzle that has at least one mode, so they may rely on the weapon
  // type, the muzzle type and that mode being there. The walk ends with true as soon as a visitor
  // returns true.
  return state.ForEachWeapon([&](EntityAI& item) {
    Weapon* const weapon = weapons_state_ops::AsWeaponItem(item);
    const WeaponType* const type = weapon != nullptr ? weapon->Type() : nullptr;
    if (type == nullptr) return false;
    for (int32_t i = 0; i < type->MuzzleCount(); ++i) {
      const MuzzleType* const muzzle = type->Muzzle(i);
      if (muzzle == nullptr || muzzle->ModeCount() == 0) continue;
      if (visit(WeaponModePtr(weapon, i, 0))) return true;
    }
    return false;
  });
}

bool ForEachUsableMode(const WeaponsState& state, WeaponModeVisit visit) {
  return ForEachUsableMuzzle(state, [&](const WeaponModePtr& first) {
    const MuzzleType* const muzzle = GetMuzzleType(first);
    // The visitor sees a working copy whose mode number moves on. The muzzle type is read without
    // a test because the muzzle walk has already checked it.
    WeaponModePtr mode = first;
    for (int32_t j = 0; j < muzzle->ModeCount(); ++j) {
      mode.mode = j;
      if (visit(mode)) return true;
    }
    return false;
  });
}

bool StateHasAnyWeapon(const WeaponsState& state) {
  // The first usable muzzle ends the walk, so ammunition plays no part in the answer.
  return ForEachUsableMuzzle(state, [](const WeaponModePtr&) { return true; });
}

bool StateIsOutOfAmmo(const WeaponsState& state, const WeaponModePtr& mode) {
  const Magazine* const magazine = GetMagazine(mode);
  // The order of the tests matters: no magazine is out at once and a loaded round is not out; only
  // an empty magazine leads to the search for spares.
  if (magazine == nullptr) return true;
  if (magazine->GetAmmoCount() > 0) return false;
  const MagazineType* const type = magazine->Type();
  if (type == nullptr) return true;
  // An empty magazine whose cartridge list names no ammunition is never reported as out.
  if (magazine->Cartridges().Ammo() == nullptr) return false;
  // A spare must be of the loaded magazine's own type; other types that the muzzle would take do
  // not count. The loaded magazine is left out by its address.
  const bool spare = state.ForEachMagazine([&](EntityAI& item) {
    if (&item == magazine || !item.IsKindOf(NetworkObjectKind::Magazine)) return false;
    const Magazine& other = static_cast<const Magazine&>(item);
    return other.Type() == type && other.GetAmmoCount() > 0;
  });
  return !spare;
}

// Steps through the modes of one weapon only, muzzle by muzzle, and wraps round at the end. With
// modes 1, 2 and 3 where 2 is hidden, 1 leads to 3 and 3 leads back to 1.
WeaponModePtr StateNextWeaponMode(const WeaponsState& state, const WeaponModePtr& mode) {
  Weapon* const weapon = ModeWeapon(mode);
  const WeaponType* const type = weapon != nullptr ? weapon->Type() : nullptr;
  if (type == nullptr) return WeaponModePtr();
  bool passed = false;
  bool anyAcceptable = false;
  WeaponModePtr firstAcceptable;
  for (int32_t i = 0; i < type->MuzzleCount(); ++i) {
    const MuzzleType* const muzzle = type->Muzzle(i);
    if (muzzle == nullptr) continue;
    for (int32_t j = 0; j < muzzle->ModeCount(); ++j) {
      WeaponModePtr candidate(weapon, i, j);
      const bool acceptable =
          ModeIsShownToPlayer(candidate) && (muzzle->showEmpty || !StateIsOutOfAmmo(state, candidate));
      // The first acceptable mode is noted before the comparison with the given one, so a sole
      // acceptable mode leads back to itself. If none is acceptable the result is an empty mode.
      if (acceptable && !anyAcceptable) {
        firstAcceptable = candidate;
        anyAcceptable = true;
      }
      if (candidate == mode) {
        passed = true;
        continue;
      }
      if (passed && acceptable) return candidate;
    }
  }
  return firstAcceptable;
}

int32_t StateBestPrimary(const WeaponsState& state, bool loadedOnly) {
  // The best value starts at 0, so muzzles with a negative primary cannot lower the result, and 0
  // also stands for nothing found.
  int32_t best = 0;
  ForEachUsableMuzzle(state, [&](const WeaponModePtr& mode) {
    if (!weapons_state_ops::ChoosableMode(state, mode)) return false;
    if (loadedOnly && !weapons_state_ops::MagazineHoldsCartridges(mode)) return false;
    best = std::max(best, GetMuzzleType(mode)->primary);
    return false;
  });
  return best;
}

WeaponModePtr StateChooseBestWeaponMode(const WeaponsState& state) {
  // Muzzles with cartridges in their magazine set the mark first. Only when they give nothing
  // above 0 do the other choosable muzzles have a say.
  int32_t best = StateBestPrimary(state, true);
  if (best <= 0) best = StateBestPrimary(state, false);
  WeaponModePtr chosen;
  ForEachUsableMuzzle(state, [&](const WeaponModePtr& mode) {
    // The first choosable muzzle that reaches the mark wins: primaries of 1, 4 and 4 give a mark
    // of 4 and choose the second. A mark of 0 lets through any choosable muzzle that is not
    // negative.
    if (GetMuzzleType(mode)->primary < best || !weapons_state_ops::ChoosableMode(state, mode)) return false;
    chosen = mode;
    return true;
  });
  return chosen;
}

WeaponModePtr StateValidOrFirstMode(const WeaponsState& state, const WeaponModePtr& mode) {
  // A valid mode comes back unchanged, without a check that its weapon belongs to this state. The
  // fallback is mode 0 of the first usable muzzle, whatever its ammunition.
  if (mode.IsValid()) return mode;
  WeaponModePtr first;
  ForEachUsableMuzzle(state, [&](const WeaponModePtr& found) {
    first = found;
    return true;
  });
  return first;
}

// --- the inventory operations ---

Magazine* StateFindFullestMagazine(const WeaponsState& state, const MagazineType* type, int32_t minimum) {
  Magazine* fullest = nullptr;
  state.ForEachMagazine([&](EntityAI& item) {
    if (!item.IsKindOf(NetworkObjectKind::Magazine)) return false;
    auto& magazine = static_cast<Magazine&>(item);
    // The count must be above the minimum, not equal to it, so a minimum of 0 passes over empty
    // magazines.
    if (magazine.Type() != type || magazine.IsDestroyed() || magazine.GetAmmoCount() <= minimum) return false;
    // On a tie the earlier one stays: counts of 12, 30 and 30 give the first magazine with 30.
    if (fullest == nullptr || magazine.GetAmmoCount() > fullest->GetAmmoCount()) fullest = &magazine;
    return false;
  });
  return fullest;
}

Magazine* StateFindMagazine(const WeaponsState& state, const MuzzleType* muzzleType, const MagazineType* preferred) {
  // The preferred type wins even when it is nearly used up: one round of it beats a full magazine
  // of another type. After it, the order of the muzzle type's list decides.
  if (preferred != nullptr) {
    if (Magazine* const found = StateFindFullestMagazine(state, preferred, 0)) return found;
  }
  if (muzzleType == nullptr) return nullptr;
  for (const Ref<MagazineType>& type : muzzleType->magazines) {
    if (type.Get() == preferred || type == nullptr) continue;
    if (Magazine* const found = StateFindFullestMagazine(state, type.Get(), 0)) return found;
  }
  return nullptr;
}

bool StateAddMagazine(WeaponsState& state, EntityAIFull* owner, EntityAI& item, bool autoLoad) {
  // The holder's add happens inside this condition. Once it has succeeded the function returns
  // true, whatever becomes of the automatic load.
  if (!item.IsKindOf(NetworkObjectKind::Magazine) || !state.Holder().AddMagazine(item)) return false;
  if (!autoLoad || owner == nullptr) return true;
  const MagazineType* const type = static_cast<Magazine&>(item).Type();
  state.ForEachWeaponWithFunctor([&](const WeaponModePtr& mode) {
    const MuzzleType* const muzzle = GetMuzzleType(mode);
    if (muzzle == nullptr || !muzzle->IsMagazineAccepted(type)) return false;
    const Magazine* const loaded = GetMagazine(mode);
    // A muzzle whose magazine still has rounds is left alone and the walk goes on; one with an
    // empty magazine, or none, gets the load.
    if (loaded != nullptr && loaded->GetAmmoCount() > 0) return false;
    owner->TryAutoReload(state, mode, true, false);
    return true;
  });
  return true;
}

bool StateAddWeapon(WeaponsState& state, EntityAIFull* owner, EntityAI& item, bool loadMagazines, bool notify) {
  if (!item.IsKindOf(NetworkObjectKind::Weapon)) return false;
  auto& weapon = static_cast<Weapon&>(item);
  const WeaponType* const type = weapon.Type();
  if (type == nullptr) return false;
  // The duplicate test applies to a living owner only; a state without an owner, or with a dead
  // one, may take a second weapon of the same type.
  if (owner != nullptr && !owner->IsDead() && state.HoldsWeaponOfType(*type)) {
    LstF("Duplicate weapon %s detected for %s", type->GetClassName().CStr(), owner->GetDebugName());
    return false;
  }
  // The weapon must be accepted before magazines are touched, so that a refusal leaves them where
  // they were.
  if (!state.Holder().AddWeapon(weapon)) return false;
  if (loadMagazines) {
    // The smaller of the two counts is used, so both the type's muzzle and the weapon's own muzzle
    // exist for every index.
    for (int32_t i = 0; i < std::min(type->MuzzleCount(), weapon.MuzzleCount()); ++i) {
      Magazine* const magazine = StateFindMagazine(state, type->Muzzle(i), nullptr);
      if (magazine == nullptr) continue;
      // Taking the item out of the state may drop its last reference, so this one keeps it alive
      // until the muzzle holds it.
      const Ref<Magazine> kept(magazine);
      // Once removed, the magazine cannot be found again by the search for the next muzzle.
      state.RemoveItem(*magazine);
      // This notes the wish only; the magazine reaches the slot when EntityReloadMuzzle runs for
      // this muzzle.
      weapon.GetMuzzle(i)->magazineWanted = Ref<EntityAI>(magazine);
    }
  }
  if (notify && owner != nullptr) owner->OnWeaponAdded();
  return true;
}

namespace weapons_state_ops {
namespace {

// A new entity of the class out of the world's lists, or null when the
// class makes none or one of another kind (a class name is outside input).
Ref<EntityAI> NewItemOfKind(const char* className, NetworkObjectKind kind) {
  constexpr size_t kLongestClassName = 255;
  // Null, empty and overlong names are turned away before the world is asked to create anything.
  if (className == nullptr || *className == '\0' || std::strlen(className) > kLongestClassName) return Ref<EntityAI>();
  const Ref<Object> made(CurrentEntityWorld().NewVehicle(className));
  auto* const item = made != nullptr ? static_cast<EntityAI*>(CastToEntityAI(made.Get())) : nullptr;
  // On a wrong kind, the reference taken above is given up on return, and nothing is handed to the
  // caller.
  if (item == nullptr || !item->IsKindOf(kind)) return Ref<EntityAI>();
  return Ref<EntityAI>(item);
}

// The clients learn of the new item by its creation message, which gives
// it its network id and names its place; until then every message that
// names it (its move into the hands, a muzzle's magazine) reaches nobody.
// An item inside a parent that has no network id yet comes with the
// parent's own creation.
void AnnounceNewItem(EntityAI& item) {
  // The server alone announces, and only an item whose id has no creator yet, so an item that
  // already has its id is not announced again.
  if (!CurrentObjectNetwork().IsServer() || item.GetNetworkId().creator != 0) return;
  if (item.InventoryParent() != nullptr) {
    item.AnnounceCreatedInInventory();
  } else {
    CurrentEntityNetwork().AnnounceCreatedInInventory(item);
  }
}

}  // namespace
}  // namespace weapons_state_ops

bool StateAddMagazineByName(WeaponsState& state, EntityAIFull* owner, const char* className,
                            std::optional<int32_t> count) {
  const Ref<EntityAI> item = weapons_state_ops::NewItemOfKind(className, NetworkObjectKind::Magazine);
  if (item == nullptr) return false;
  auto& magazine = static_cast<Magazine&>(*item);
  if (count.has_value()) {
    const int32_t capacity = magazine.Type() != nullptr ? magazine.Type()->Count() : 0;
    // The count is held to the type's capacity: with room for 30, a count of 50 becomes 30 and -5
    // becomes 0. A magazine without a type is set to 0.
    magazine.SetAmmoCount(std::clamp(*count, 0, capacity), nullptr, 0.0f);
  }
  const bool added = StateAddMagazine(state, owner, magazine, false);
  // The announcement comes after the add because it names the item's place; a magazine that found
  // no place is not announced.
  if (added) weapons_state_ops::AnnounceNewItem(magazine);
  return added;
}

bool StateAddWeaponByName(WeaponsState& state, EntityAIFull* owner, const char* className, bool loadMagazines,
                          bool notify) {
  const Ref<EntityAI> item = weapons_state_ops::NewItemOfKind(className, NetworkObjectKind::Weapon);
  if (item == nullptr) return false;
  // The muzzles' magazines and the owner's OnWeaponAdded are dealt with inside this call, before
  // the weapon is announced.
  const bool added = StateAddWeapon(state, owner, *item, loadMagazines, notify);
  if (added) weapons_state_ops::AnnounceNewItem(*item);
  return added;
}

void StateLoadEmptyMuzzles(WeaponsState& state, EntityAIFull* owner, WeaponModePtr& loaded, bool instant) {
  // The caller learns of the first muzzle that got a load; the mode stays empty if there was none.
  loaded.Reset();
  state.ForEachWeaponWithFunctor([&](const WeaponModePtr& mode) {
    // The load is tried before loaded is looked at, and this order matters: the other way round,
    // the first success would stop the remaining muzzles from being loaded.
    if (GetMagazine(mode) == nullptr && owner != nullptr && owner->TryAutoReload(state, mode, true, instant) &&
        !loaded.IsValid()) {
      loaded = mode;
    }
    // An instant call clears the wait of each visited muzzle, including those that already had a
    // magazine.
    if (instant) {
      if (Muzzle* const muzzle = GetMuzzle(mode)) muzzle->reload = 0.0f;
    }
    return false;
  });
}

WeaponModePtr StateSelectFirstCounterMeasures(WeaponsState& state) {
  WeaponModePtr found;
  state.ForEachWeaponMode([&](const WeaponModePtr& mode) {
    const WeaponType* const type = GetWeaponType(mode);
    // The launcher needs a magazine in place, but its rounds are not counted, so an empty one can
    // still be selected.
    if (!ModeIsShownToPlayer(mode) || type == nullptr || type->Simulation() != kWeaponSimulationCMLauncher ||
        GetMagazine(mode) == nullptr) {
      return false;
    }
    found = mode;
    return true;
  });
  // If nothing was found, the state's present selection is left as it is.
  if (found.IsValid()) state.SelectCounterMeasures(found, false);
  return found;
}

bool EntityTryAutoReload(EntityAIFull& entity, WeaponsState& state, const WeaponModePtr& mode, bool allowNonPlayers,
                         bool instant) {
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  if (muzzle == nullptr) return false;
  // A muzzle with autoReload, or the difficulty setting, lets the load through for everyone.
  // Failing both, the caller must allow non-players and the entity must not be under the local
  // player's control.
  if (!muzzle->autoReload && !TheDifficultySettings().GetAutoReload()) {
    if (!allowNonPlayers) return false;
    // The local player reloads by hand.
    if (entity.IsControlledByLocalPlayer()) return false;
  }
  return EntityLoadNextMagazine(entity, state, mode, instant);
}

bool EntityRequestMagazineLoad(const TurretContext& context, const MuzzleType* muzzleType, EntityAI& item) {
  if (context.weapons == nullptr || muzzleType == nullptr) return false;
  const MagazineType* const type =
      item.IsKindOf(NetworkObjectKind::Magazine) ? static_cast<Magazine&>(item).Type() : nullptr;
  // An item that is no magazine arrives here with a null type and is judged by the same test.
  if (!muzzleType->IsMagazineAccepted(type)) {
    LstF("Cannot use magazine %s in muzzle %s", type != nullptr ? type->GetClassName().CStr() : "",
         muzzleType->ConfigClass() ? muzzleType->ConfigClass()->GetName().CStr() : "");
    return false;
  }
  WeaponsState& weapons = *context.weapons;
  weapons.ForEachWeaponWithFunctor([&](const WeaponModePtr& mode) {
    // Only the first muzzle of this type is considered. If it is busy, the walk ends rather than
    // trying the same muzzle type on another weapon.
    if (GetMuzzleType(mode) != muzzleType) return false;
    Muzzle* const muzzle = GetMuzzle(mode);
    if (muzzle == nullptr) return true;
    const EntityAI* const loaded = GetMagazine(mode);
    // A wanted magazine that is also the loaded one is a finished load and does not block;
    // anything else wanted is a load still on its way and must not be overwritten.
    if (muzzle->chamberWanted != nullptr || (muzzle->magazineWanted != nullptr && muzzle->magazineWanted.Get() != loaded)) {
      return true;
    }
    const Ref<EntityAI> kept(&item);
    muzzle->magazineWanted = Ref<EntityAI>(&item);
    weapons.RemoveItem(item);
    return true;
  });
  // True says that the muzzle type takes the magazine, not that the wish was noted.
  return true;
}

bool EntityLoadNextMagazine(EntityAIFull& entity, WeaponsState& state, const WeaponModePtr& mode, bool now) {
  Muzzle* const muzzle = GetMuzzle(mode);
  const Magazine* const loaded = GetMagazine(mode);
  if (muzzle == nullptr || !mode.IsValid()) return false;
  // The type already loaded is preferred, so a muzzle changes to another type only when its own
  // has run out.
  Magazine* const next = StateFindMagazine(state, GetMuzzleType(mode), loaded != nullptr ? loaded->Type() : nullptr);
  if (next == nullptr) return false;
  // A load already on its way.
  if (muzzle->chamberWanted != nullptr || (muzzle->magazineWanted != nullptr && muzzle->magazineWanted.Get() != loaded)) {
    return false;
  }
  const Ref<Magazine> kept(next);
  // The magazine stays in its place in the inventory for now; EntityReloadMuzzle takes it out from
  // there.
  muzzle->magazineWanted = Ref<EntityAI>(next);
  if (!now) return true;
  if (!EntityReloadMuzzle(entity, state, mode, true, false)) return false;
  // The reload may have started a wait for the muzzle; an immediate load drops it.
  muzzle->reload = 0.0f;
  return true;
}

bool EntityIsReadyToFire(const WeaponModePtr& mode) {
  // Nothing to fire counts as ready here and in the next test: the question is only whether a
  // reload is holding the muzzle up. ModeCannotFire answers whether there is a round at all.
  if (!mode.IsValid()) return true;
  const Cartridge& next = GetNextAmmo(mode);
  if (next.ammo == nullptr) return true;
  const Muzzle* const muzzle = GetMuzzle(mode);
  const MuzzleType* const type = GetMuzzleType(mode);
  if (muzzle == nullptr || type == nullptr) return false;
  // A revolving chamber may rest with its wait at exactly the first case time and still fire. The
  // comparison is exact, so the wait has to be set from that same value.
  const bool drumWaiting = (type->ejectType & kEjectRevolving) != 0 && muzzle->chamber.revolving &&
                           muzzle->reload == type->cartridgeCreateTime[0];
  if (muzzle->reload > 0.0f && !drumWaiting) return false;
  if (type->chamberSize > 0) return muzzle->chamber.Count() > 0;
  const Magazine* const magazine = GetMagazine(mode);
  // Without a chamber, the magazine's own change must be over as well. A chambered muzzle has
  // returned above and does not wait for it.
  return magazine != nullptr && !(magazine->reloadMagazine > 0.0f) && magazine->GetAmmoCount() > 0;
}

namespace weapons_state_ops {
namespace {

constexpr int32_t kReloadAbility = 7;
// The owner's attachment slots, cargo, hands and proxy cargos.
constexpr int32_t kDisplacedPlaces = 60;

// The magazine a load took out of its slot goes where the new one lay;
// else to the first place of the owner's inventory that takes it, else to
// the holder's own list (a vehicle's magazines), else to the ground.
void PlaceDisplacedMagazine(EntityAIFull& entity, WeaponsState& state, Magazine& displaced,
                            const InventoryLocation& newOnesPlace) {
  // The location is a copy with the item exchanged, so the caller's record of the new magazine's
  // place stays as it was.
  InventoryLocation there = newOnesPlace;
  there.item = EntityAILink(&displaced);
  if (there.IsValid(true) && LocationCanAddEntity(there) && LocationAddEntity(there)) return;
  // The places are gathered first and tried afterwards, because adding the magazine during the
  // enumeration would change the inventory being walked. Breadth first puts the outer places
  // before the nested ones.
  std::vector<InventoryLocation> places;
  state.Holder().WeaponsOwner().EnumerateInventory(displaced, EntityAI::Enumeration::kBreadthFirst,
                                                   [&places](const InventoryLocation& place) {
                                                     if (((1 << place.type) & kDisplacedPlaces) != 0) {
                                                       places.push_back(place);
                                                     }
                                                   });
  for (const InventoryLocation& place : places) {
    // Passing the test is not enough: if the add itself fails, the next place is tried.
    if (LocationCanAddEntity(place) && LocationAddEntity(place)) return;
  }
  if (state.Holder().AddMagazine(displaced)) return;
  InventoryLocation ground;
  ground.SetGround(&displaced, entity.CurrentState().Transform());
  LocationAddEntity(ground);
}

// A load changes the magazines' places beside the inventory's own moves:
// the server tells its players where each one went, or they keep showing
// it where it lay.
void AnnounceMagazineMove(const InventoryLocation& from, const Magazine& magazine) {
  // The new place is read from the magazine itself, so this must be called after the move, with
  // the old place recorded before it.
  const InventoryLocation to = magazine.CurrentLocation();
  // A magazine that came from no valid place, ended in none or did not move has no move to report.
  if (!from.IsValid(true) || !to.IsValid(true) || from == to) return;
  const InventoryLocation none;
  CurrentInventoryMoveNetwork().OnLocationChange(from, to, none, none);
  SendInventoryCommandMove(from, to);
}

}  // namespace
}  // namespace weapons_state_ops

// Carries out the load noted on the muzzle: checks it, records both magazines' places, empties the
// slot, puts the new magazine in and then finds room for the old one. True is returned only when
// the new magazine has reached the slot.
bool EntityReloadMuzzle(EntityAIFull& entity, WeaponsState& state, const WeaponModePtr& mode, bool now, bool chamber) {
  Weapon* const weapon = ModeWeapon(mode);
  Muzzle* const muzzle = GetMuzzle(mode);
  const MuzzleType* const type = GetMuzzleType(mode);
  if (weapon == nullptr || muzzle == nullptr || type == nullptr) return false;
  // The reference is a copy, because the wanted fields are overwritten below while the magazine is
  // still in use.
  const Ref<EntityAI> wanted = chamber ? muzzle->chamberWanted : muzzle->magazineWanted;
  if (wanted == nullptr || !wanted->IsKindOf(NetworkObjectKind::Magazine)) return false;
  auto& magazine = static_cast<Magazine&>(*wanted);
  Magazine* const old = GetMagazine(mode);
  if (magazine.IsDestroyed()) {
    muzzle->chamberWanted = Ref<EntityAI>();
    // Wanting the loaded magazine again marks the muzzle as idle, so a later request is not
    // blocked by a destroyed one.
    muzzle->magazineWanted = Ref<EntityAI>(old);
    return false;
  }
  if (type->CanChamberFrom(magazine)) {
    // Rounds go from the magazine straight into the chamber and the magazine does not enter the
    // slot, hence the false below.
    ModeChamberFromMagazine(mode, magazine, chamber, -1);
    return false;
  }
  if (&magazine == old) return false;
  if (!type->IsMagazineAccepted(magazine.Type())) {
    LstF("Cannot use magazine %s in muzzle %s", magazine.Type() != nullptr ? magazine.Type()->GetClassName().CStr() : "",
         type->ConfigClass() ? type->ConfigClass()->GetName().CStr() : "");
    return false;
  }
  const int32_t slot = weapon->MagazineSlotOf(mode.muzzle);
  if (slot < 0) return false;
  // Both places must be recorded before anything is removed: they serve the way back, the swap and
  // the announcements.
  const InventoryLocation formerPlace = magazine.CurrentLocation();
  // Between leaving the slot and finding a new place the old magazine lies nowhere, so this
  // reference keeps it alive.
  const Ref<Magazine> replaced(old);
  const InventoryLocation oldPlace = old != nullptr ? old->CurrentLocation() : InventoryLocation();
  // The old magazine leaves first, since the slot has to be free before the new one is added to
  // it.
  if (old != nullptr && LocationCanRemoveEntity(oldPlace)) LocationRemoveEntity(oldPlace);
  if (formerPlace.IsValid(true) && LocationCanRemoveEntity(formerPlace)) LocationRemoveEntity(formerPlace);
  InventoryLocation into;
  into.SetAttachment(weapon, &magazine, slot);
  const bool moved = LocationAddEntity(into);
  if (moved) {
    weapons_state_ops::AnnounceMagazineMove(formerPlace, magazine);
    // Wanted and loaded are now the same, which is how the request functions recognise a finished
    // load.
    muzzle->magazineWanted = Ref<EntityAI>(&magazine);
    muzzle->chamberWanted = Ref<EntityAI>();
    // The owner's skill stretches both the magazine's own change and the
    // muzzle's wait after it.
    const float ability = entity.GetInvAbility(weapons_state_ops::kReloadAbility);
    RandomGenerator& random = GlobalRandomGenerator();
    // With a draw of 1.0, an ability of 1.5 and a reload time of 2, the change takes 3; an
    // immediate load takes 0.
    magazine.reloadMagazine = now ? 0.0f : random.RandomCentered(1.0f, 0.2f) * ability * type->magazineReloadTime;
    magazine.reloadMagazineTotal = magazine.reloadMagazine;
    // With a round still in the chamber, or a magazine type that reloads quickly, the muzzle has
    // no wait of its own.
    if ((magazine.Type() != nullptr && magazine.Type()->QuickReload()) || muzzle->chamber.Count() > 0) {
      muzzle->reload = 0.0f;
      muzzle->reloadDuration = 1.0f;
    } else {
      muzzle->reload = 1.0f;
      // Only a quarter of the skill's surplus counts here: an ability of 1.5 gives 1 + 0.5 * 0.25
      // = 1.125 before the random spread.
      muzzle->reloadDuration = random.RandomCentered(1.0f, 0.1f) * (1.0f + (ability - 1.0f) * 0.25f);
    }
  } else if (formerPlace.IsValid(true) && LocationCanAddEntity(formerPlace)) {
    // The slot refused it: it goes back where it lay, and the magazine
    // that was there returns to the slot.
    LocationAddEntity(formerPlace);
    if (replaced != nullptr) {
      InventoryLocation back;
      back.SetAttachment(weapon, replaced.Get(), slot);
      // With the old magazine back in its slot nothing has changed, so there is nothing to place
      // or announce. If the slot will not take it back, it goes on to be placed like a displaced
      // one.
      if (LocationAddEntity(back)) return false;
    }
  }
  if (replaced != nullptr) {
    // After a successful load the new magazine's former place is free, so the two simply change
    // places when the old one fits there.
    weapons_state_ops::PlaceDisplacedMagazine(entity, state, *replaced, formerPlace);
    weapons_state_ops::AnnounceMagazineMove(oldPlace, *replaced);
  }
  weapon->MarkNetworkDirty(NMCUpdateGeneric);
  return moved;
}

void ModeChamberFromMagazine(const WeaponModePtr& mode, Magazine& magazine, bool releaseWanted, int32_t count) {
  if (Weapon* const weapon = ModeWeapon(mode)) weapon->ChamberFromMagazine(mode.muzzle, magazine, releaseWanted, count);
}

void WearBarrel(const WeaponModePtr& mode, float wear) {
  Weapon* const weapon = ModeWeapon(mode);
  const MuzzleType* const type = GetMuzzleType(mode);
  if (weapon == nullptr || type == nullptr) return;
  // The wear is scaled by the muzzle type: 0.01 with a factor of 2 adds 0.02 to the weapon's
  // damage.
  weapon->SetDamage(weapon->GetDamage() + wear * type->barrelWearFactor, true);
  ItemSuppressor* const suppressor = weapon->GetSuppressor();
  const auto* const suppressorType =
      suppressor != nullptr ? dynamic_cast<const ItemSuppressorType*>(suppressor->ItemType()) : nullptr;
  // The wear must be above 0, because 0 times an infinite factor is not a number.
  if (suppressorType == nullptr || !(wear > 0.0f)) return;
  // An unarmoured suppressor ("barrelArmor" 0) has an infinite factor: it
  // is worn out by the first shot, never given a damage that is no number.
  const float worn = suppressor->GetDamage() + wear * suppressorType->BarrelWearFactor();
  suppressor->SetDamage(std::isfinite(worn) ? worn : 1.0f, true);
  suppressor->MarkNetworkDirty(NMCUpdateDamage);
}

// --- optics and vision ---

namespace weapons_state_ops {
namespace {

const OpticsModeRecord* CurrentOpticsMode(const WeaponModePtr& mode) {
  const MuzzleType* const type = GetMuzzleType(mode);
  const Muzzle* const muzzle = GetMuzzle(mode);
  // The index is checked at both ends, so a muzzle whose stored index does not fit its type's list
  // gives null.
  if (type == nullptr || muzzle == nullptr || muzzle->opticsMode < 0 ||
      static_cast<size_t>(muzzle->opticsMode) >= type->opticsModes.size()) {
    return nullptr;
  }
  // The record belongs to the muzzle type and is read only; what changes from weapon to weapon is
  // kept in the muzzle.
  return &type->opticsModes[static_cast<size_t>(muzzle->opticsMode)];
}

bool Lists(const AutoArray<int32_t>& values, int32_t value) {
  for (int32_t i = 0; i < values.Size(); ++i) {
    if (values[i] == value) return true;
  }
  return false;
}

}  // namespace
}  // namespace weapons_state_ops

bool StateCycleOpticsMode(WeaponsState& state) {
  const WeaponModePtr current = state.CurrentWeapon();
  const MuzzleType* const type = GetMuzzleType(current);
  Muzzle* const muzzle = current.IsValid() ? GetMuzzle(current) : nullptr;
  // With one optics mode or none there is nothing to change to, and false tells the caller to
  // leave the view alone.
  if (type == nullptr || muzzle == nullptr || type->opticsModes.size() <= 1) return false;
  const auto count = static_cast<int32_t>(type->opticsModes.size());
  // Adding the count a second time keeps the result in range for a negative index too. With 3
  // modes, 2 goes to 0, and -5 gives -4 % 3 = -1, then -1 + 3 = 2.
  muzzle->opticsMode = ((muzzle->opticsMode + 1) % count + count) % count;
  const OpticsModeRecord& optics = type->opticsModes[static_cast<size_t>(muzzle->opticsMode)];
  // Both distance indices start afresh, as the old ones were counted in the lists of the previous
  // optics.
  muzzle->discreteIndex = optics.discreteInitIndex;
  muzzle->discreteDistanceIndex = optics.discreteDistanceInitIndex;
  // Optics that list no vision modes leave the muzzle's vision settings untouched.
  if (optics.visionMode.Size() == 0) return true;
  VisionModePars& vision = muzzle->visionPars;
  constexpr int32_t kThermal = 2;
  const bool thermalMissing = vision.visionMode == kThermal && !weapons_state_ops::Lists(optics.thermalMode, vision.flirIndex);
  // The present vision mode is kept if the new optics have it too. With mode 1 set and a list of 0
  // and 2, the vision falls back to 0; the thermal index becomes the first one listed, or -1
  // without any.
  if (!weapons_state_ops::Lists(optics.visionMode, vision.visionMode) || thermalMissing) {
    vision.visionMode = optics.visionMode[0];
    vision.flirIndex = optics.thermalMode.Size() > 0 ? optics.thermalMode[0] : -1;
  }
  return true;
}

bool StateCycleVisionMode(WeaponsState& state) {
  const WeaponModePtr current = state.CurrentWeapon();
  // A record found here also proves that the muzzle and its type exist, so both are used below
  // without a test.
  const OpticsModeRecord* const optics = current.IsValid() ? weapons_state_ops::CurrentOpticsMode(current) : nullptr;
  if (optics == nullptr || optics->visionMode.Size() == 0) return false;
  Muzzle* const muzzle = GetMuzzle(current);
  GetMuzzleType(current)->CycleVisionMode(muzzle->opticsMode, muzzle->visionPars.visionMode, muzzle->visionPars.flirIndex);
  return true;
}

int32_t StateVisionModeCount(const WeaponsState& state) {
  const WeaponModePtr current = state.CurrentWeapon();
  const OpticsModeRecord* const optics = current.IsValid() ? weapons_state_ops::CurrentOpticsMode(current) : nullptr;
  // The count is that of the current optics mode alone, so it can change when the optics are
  // cycled.
  return optics != nullptr ? optics->visionMode.Size() : 0;
}

bool StateVisionModeState(const WeaponsState& state, int32_t& visionMode, int32_t& flirIndex) {
  const WeaponModePtr current = state.CurrentWeapon();
  const Muzzle* const muzzle = current.IsValid() ? GetMuzzle(current) : nullptr;
  // On false both outputs keep the values the caller gave them.
  if (muzzle == nullptr) return false;
  visionMode = muzzle->visionPars.visionMode;
  flirIndex = muzzle->visionPars.flirIndex;
  return true;
}
