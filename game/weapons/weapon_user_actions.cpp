/*
 * Builds the weapon entries of the action menu, gives them their texts, carries them out and steps
 * the weapon keys. An entry names a muzzle and mode by number, or a magazine as its second object;
 * the text and perform functions read those back and resolve them against the slot's weapons at
 * that moment. Collecting, text and performing find the slot through one shared helper, so an
 * entry is read against the same slot in each. No state is kept here between calls: it lives in
 * the WeaponsState, the muzzles and the magazines.
 */
#include "game/weapons/weapon_user_actions.h"

#include <cstdio>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/weapons_state.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_actions.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/load_magazine_action.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_mode_type.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"

namespace weapon_user_actions_impl {
namespace {

// The weapon type flag of a weapon whose single-round magazines reload by
// hand.
constexpr int32_t kManualSingleRoundFlag = 0x10000;

const char* TypeName(int32_t type) {
  switch (type) {
    case action_type::kSwitchMagazine: return "SwitchMagazine";
    case action_type::kUseWeapon: return "UseWeapon";
    case action_type::kLoadMagazine: return "LoadMagazine";
    case action_type::kLoadOtherMagazine: return "LoadOtherMagazine";
    case action_type::kLoadEmptyMagazine: return "LoadEmptyMagazine";
    case action_type::kLoadChamber: return "LoadChamber";
    default: return "";
  }
}

// The entry takes hold of the action through a Ref, so callers may pass a plain new expression.
// The default shortcut of -1 is also what AddMagazineActions gives its later entries.
UIAction Entry(Action* action, int32_t shortcut = -1) {
  UIAction entry;
  entry.action = Ref<Action>(action);
  entry.shortcut = shortcut;
  return entry;
}

// The slot's mode an action names: its muzzle and mode of the slot's
// current weapon.
WeaponModePtr ModeOf(const TurretContext& slot, const Action& action) {
  // The count is tested before Param(0) and Param(1) are read; another action class or another
  // count gives an empty mode. The action does not name a weapon: (1, 0) is muzzle 1, mode 0 of
  // whichever weapon is current when this runs.
  const auto* const basic = dynamic_cast<const ActionBasic*>(&action);
  if (slot.weapons == nullptr || basic == nullptr || basic->ParamCount() != 2) return WeaponModePtr();
  const WeaponModePtr current = slot.weapons->CurrentWeapon();
  return WeaponModePtr(current.GetWeapon(), basic->Param(0), basic->Param(1));
}

// The entity's own slot for its person: the person's position, else the
// primary gunner's.
bool OwnSlot(EntityAIFull& entity, EntityAI* person, TurretContext& slot) {
  // Callers use slot.weapons without a test after a true result, so both ways ask for weapons
  // before they succeed. A position found without weapons falls through, and the primary gunner's
  // lookup then fills the same slot.
  if (person != nullptr && person->IsKindOf(NetworkObjectKind::Person) &&
      entity.FindTurret(static_cast<Person&>(*person), slot) && entity.HasTurretWeapons(slot)) {
    return true;
  }
  return entity.GetPrimaryGunnerTurret(slot) && slot.weapons != nullptr;
}

// No person, or one that is not a full entity, counts as not busy.
bool IsBusy(EntityAI* person) {
  return person != nullptr && person->IsKindOf(NetworkObjectKind::EntityAIFull) &&
         static_cast<EntityAIFull*>(person)->IsBusyForWeapons();
}

// The kind is tested before the cast, and a null object and one of another kind both give null, so
// callers need a single test.
Magazine* AsMagazine(Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::Magazine) ? static_cast<Magazine*>(object) : nullptr;
}

}  // namespace
}  // namespace weapon_user_actions_impl

void RegisterWeaponActions() {
  ActionTypeRegistry& types = TheActionTypes();
  // The class made here must match the one CollectWeaponActions uses for the same type, because
  // ModeOf casts to ActionBasic and gives an empty mode for anything else.
  for (const int32_t type : {action_type::kSwitchMagazine, action_type::kUseWeapon, action_type::kLoadChamber}) {
    types.Register(type, [](int32_t kind, Object* target) { return Ref<Action>(new ActionBasic(kind, target)); });
  }
  // These types name a magazine as their second object, which the text and perform functions read
  // back through Second().
  for (const int32_t type :
       {action_type::kLoadMagazine, action_type::kLoadOtherMagazine, action_type::kLoadEmptyMagazine}) {
    types.Register(type, [](int32_t kind, Object* target) {
      return Ref<Action>(new ActionMagazineAndMuzzle(kind, target));
    });
  }
}

bool CanUseWeaponActionsNow(EntityAIFull& entity) {
  TurretContext slot;
  // An entity with no primary slot, or a slot without weapons, has no burst to wait for and is not
  // held back.
  if (!entity.GetPrimaryGunnerTurret(slot) || slot.weapons == nullptr) return true;
  const WeaponModePtr current = slot.weapons->CurrentWeapon();
  const Muzzle* const muzzle = current.IsValid() ? GetMuzzle(current) : nullptr;
  // Two rounds left in a burst block the actions; zero or less lets them through, as does a mode
  // with no muzzle.
  return muzzle == nullptr || muzzle->burstLeft <= 0;
}

void AddMagazineActions(EntityAIFull& entity, const ActionCollector& collect, const TurretContext& slot,
                        const WeaponModePtr& mode, const MuzzleType* muzzleType) {
  using weapon_user_actions_impl::Entry;
  // The mode need not be the current one: CollectWeaponActions also passes muzzles that reload in
  // the background. An invalid mode adds nothing, so callers need not test it first.
  if (!mode.IsValid() || slot.weapons == nullptr || muzzleType == nullptr) return;
  const Muzzle* const muzzle = GetMuzzle(mode);
  const Magazine* const loaded = GetMagazine(mode);
  const MagazineType* const loadedType = loaded != nullptr ? loaded->Type() : nullptr;
  const WeaponType* const weaponType = GetWeaponType(mode);
  // The question goes to the muzzle, with the loaded magazine as its argument, not to the magazine
  // alone. A mode without a muzzle counts as having no round.
  const bool noRound = muzzle == nullptr || muzzle->GetAmmoCount(loaded) == 0;
  Object* const gunner = slot.gunner != nullptr ? static_cast<Object*>(slot.gunner) : &entity;
  bool first = true;
  if (loadedType != nullptr) {
    // A loaded type with a capacity below 1 is never called empty here, however few rounds the
    // muzzle reports.
    const bool empty = loadedType->Count() >= 1 && noRound;
    const bool manualSingle = weaponType != nullptr && (weaponType->WeaponKind() & weapon_user_actions_impl::kManualSingleRoundFlag) != 0;
    // An empty muzzle, or one without autoReload, gets the entry at once. Otherwise the type must
    // hold other than one round and the weapon must lack the flag. With autoReload and a round
    // left, a 30-round type is offered, but a one-round type or a flagged weapon is not.
    if (empty || !muzzleType->autoReload || (loadedType->Count() != 1 && !manualSingle)) {
      // The minimum of 0 leaves out magazines without rounds, because the search wants strictly
      // more than the minimum.
      Magazine* const fullest = StateFindFullestMagazine(*slot.weapons, loadedType, 0);
      if (fullest != nullptr && !fullest->IsDestroyed()) {
        const int32_t type = empty ? action_type::kLoadEmptyMagazine : action_type::kLoadMagazine;
        collect(Entry(
            new ActionMagazineAndMuzzle(type, &entity, gunner, fullest, weaponType, muzzleType),
            0));
        first = false;
      }
    }
  }
  for (const Ref<MagazineType>& other : muzzleType->magazines) {
    // The loaded type had its turn above; going on here would offer the same magazine twice.
    if (other.Get() == loadedType) continue;
    Magazine* const fullest = StateFindFullestMagazine(*slot.weapons, other.Get(), 0);
    if (fullest == nullptr || fullest->IsDestroyed()) continue;
    const int32_t type = noRound ? action_type::kLoadEmptyMagazine : action_type::kLoadOtherMagazine;
    // One entry in a call may hold shortcut 0. If the loaded type gave one above, these all get
    // -1; if not, the first one added here takes 0.
    collect(
        Entry(new ActionMagazineAndMuzzle(type, &entity, gunner, fullest, weaponType, muzzleType),
              first ? 0 : -1));
    first = false;
  }
}

// Entries come in a fixed order: the chamber, then the current weapon's reloads or a switch entry,
// then the reloads of background muzzles. While weapon actions are not usable, the switch entry
// alone remains, and just for entities that do not use magazine actions.
void CollectWeaponActions(EntityAIFull& entity, const ActionCollector& collect, EntityAI* person) {
  using weapon_user_actions_impl::Entry;
  // Only an entity's own person is offered its weapon actions.
  if (person != &entity) return;
  TurretContext slot;
  if (!weapon_user_actions_impl::OwnSlot(entity, person, slot)) return;
  const WeaponModePtr current = slot.weapons->CurrentWeapon();
  const bool usable = entity.CanUseWeaponActions();
  if (usable) {
    if (current.IsValid()) {
      collect(Entry(new ActionBasic(action_type::kLoadChamber, &entity, {current.muzzle, current.mode})));
    }
    if (entity.UsesMagazineActions()) {
      AddMagazineActions(entity, collect, slot, current, GetMuzzleType(current));
    } else if (current.IsValid()) {
      collect(Entry(new ActionBasic(action_type::kSwitchMagazine, &entity, {current.muzzle, current.mode})));
    }
    const MuzzleType* const currentType = GetMuzzleType(current);
    slot.weapons->ForEachWeaponWithFunctor([&](const WeaponModePtr& mode) {
      const MuzzleType* const type = GetMuzzleType(mode);
      // The comparison is by muzzle type, not by mode, so the current muzzle is not offered twice,
      // and another weapon sharing that same type object is passed over as well.
      if (type != nullptr && type != currentType && type->backgroundReload) {
        AddMagazineActions(entity, collect, slot, mode, type);
      }
      return false;
    });
  } else if (current.IsValid() && !entity.UsesMagazineActions()) {
    collect(Entry(new ActionBasic(action_type::kSwitchMagazine, &entity, {current.muzzle, current.mode})));
  }
}

// The result has three states: true when a text was added, false when the action is a weapon
// action but cannot be described, and nullopt when the type belongs to someone else.
std::optional<bool> WeaponActionTexts(EntityAIFull& entity, AutoArray<RString>& texts, const Action& action,
                                      EntityAI* person) {
  namespace wu = weapon_user_actions_impl;
  const int32_t type = action.Type();
  switch (type) {
    case action_type::kSwitchMagazine:
    case action_type::kUseWeapon: {
      TurretContext slot;
      if (!wu::OwnSlot(entity, person, slot)) {
        LstF("Action %s - wrong weapon system", wu::TypeName(type));
        return false;
      }
      WeaponModePtr mode = wu::ModeOf(slot, action);
      if (type == action_type::kSwitchMagazine) {
        // A switch action without a usable mode is described by the current weapon. Using a weapon
        // has no such fallback and needs a mode record of its own.
        if (!mode.IsValid()) mode = slot.weapons->CurrentWeapon();
        const WeaponType* const weapon = GetWeaponType(mode);
        if (weapon == nullptr) {
          LstF("Action %s - wrong weapon", wu::TypeName(type));
          return false;
        }
        texts.Add(weapon->Texts().displayName);
        return true;
      }
      const WeaponModeType* const record = GetModeType(mode);
      if (record == nullptr) {
        LstF("Action %s - wrong weapon %d", wu::TypeName(type), mode.muzzle);
        return false;
      }
      const Magazine* const loaded = GetMagazine(mode);
      // This counts magazines of the loaded type that still hold a round, not the rounds: two with
      // 30 and one empty give 2. With nothing loaded the count stays 0.
      int32_t count = 0;
      if (loaded != nullptr) {
        slot.weapons->ForEachMagazine([&](EntityAI& item) {
          const Magazine* const carried = wu::AsMagazine(&item);
          if (carried != nullptr && carried->Type() == loaded->Type() && carried->GetAmmoCount() > 0) ++count;
          return false;
        });
      }
      char text[256];
      // At most 255 characters are kept. The count comes last, so an overlong name would push it
      // out.
      std::snprintf(text, sizeof(text), "%s %d", record->displayName.CStr(), count);
      texts.Add(RString(text));
      return true;
    }
    case action_type::kLoadMagazine:
    case action_type::kLoadOtherMagazine:
    case action_type::kLoadEmptyMagazine: {
      // The text comes from the magazine the action names, so no slot is looked up for it.
      const Magazine* const magazine = wu::AsMagazine(action.Second());
      if (magazine == nullptr || magazine->Type() == nullptr) {
        LstF("Action %s - wrong magazine", wu::TypeName(type));
        return false;
      }
      texts.Add(magazine->Type()->Texts().displayName);
      return true;
    }
    case action_type::kLoadChamber: {
      TurretContext slot;
      const WeaponType* const weapon = wu::OwnSlot(entity, person, slot) ? GetWeaponType(wu::ModeOf(slot, action)) : nullptr;
      if (weapon == nullptr) return false;
      texts.Add(weapon->Texts().displayName);
      return true;
    }
    default:
      return std::nullopt;
  }
}

// The current weapon's muzzle wins if it takes the magazine; otherwise the first muzzle in walk
// order that does is used. If none takes it, chosen stays invalid and the entity is not asked to
// load.
bool LoadMagazineFor(EntityAIFull& entity, const TurretContext& slot, EntityAI& magazine) {
  const Magazine* const item = weapon_user_actions_impl::AsMagazine(&magazine);
  if (item == nullptr || slot.weapons == nullptr) return false;
  WeaponsState& weapons = *slot.weapons;
  const WeaponModePtr current = weapons.CurrentWeapon();
  WeaponModePtr chosen;
  const auto takes = [&](const WeaponModePtr& mode) {
    const MuzzleType* const type = GetMuzzleType(mode);
    return type != nullptr && type->IsMagazineAccepted(item->Type());
  };
  if (current.IsValid() && takes(current)) {
    chosen = current;
  } else {
    weapons.ForEachWeaponWithFunctor([&](const WeaponModePtr& mode) {
      if (!takes(mode)) return false;
      chosen = mode;
      return true;
    });
  }
  return chosen.IsValid() && entity.RequestMuzzleLoad(weapons, chosen, magazine, false);
}

// The result says whether the type is handled here, not whether the action succeeded: a missing
// slot or a refused load still gives true.
bool PerformWeaponAction(EntityAIFull& entity, const Action& action, EntityAI* person) {
  namespace wu = weapon_user_actions_impl;
  const int32_t type = action.Type();
  // The range test relies on the action types running without a gap from 13 to 18. A new weapon
  // action outside that range would be turned away here.
  if (type < action_type::kSwitchMagazine || type > action_type::kLoadChamber) return false;
  TurretContext slot;
  const bool found = wu::OwnSlot(entity, person, slot);
  switch (type) {
    case action_type::kSwitchMagazine:
      if (!found) return true;
      entity.SelectOwnedWeapon(TurretContextEx{slot.turret, slot.turretType, slot.gunner, slot.weapons, nullptr, Matrix3{}},
                               wu::ModeOf(slot, action));
      entity.OnWeaponsRemoved();
      return true;
    case action_type::kUseWeapon:
      if (!found) return true;
      entity.Fire(TurretContextEx{slot.turret, slot.turretType, slot.gunner, slot.weapons, nullptr, Matrix3{}},
                  wu::ModeOf(slot, action), nullptr, false);
      return true;
    default:
      break;
  }
  // Loading: only for the entity's own person, not busy.
  if (person != &entity || wu::IsBusy(person) || !found) return true;
  if (type == action_type::kLoadChamber) {
    const WeaponModePtr mode = wu::ModeOf(slot, action);
    if (mode.IsValid()) entity.StartReloadAction(mode);
    return true;
  }
  // A null magazine stays null through the cast to its base class, so an action naming something
  // else loads nothing.
  if (EntityAI* const magazine = static_cast<EntityAI*>(wu::AsMagazine(action.Second()))) {
    LoadMagazineFor(entity, slot, *magazine);
  }
  return true;
}

void ProcessWeaponKeys(EntityAIFull& entity, const WeaponInputKeys& keys, const TurretContextEx& slot) {
  if (slot.weapons == nullptr) return;
  WeaponsState& weapons = *slot.weapons;
  const WeaponModePtr current = weapons.CurrentWeapon();
  WeaponModePtr next;
  bool select = false;
  // The key takes precedence. Without it the step still moves off a mode that is hidden from the
  // player, or one that is out of ammunition on a muzzle that does not show itself empty.
  if (keys.toggleWeapons) {
    next = weapons.GetNextWeaponMode(&entity, current);
    select = true;
  } else if (current.IsValid()) {
    const MuzzleType* const type = GetMuzzleType(current);
    const bool hidden = !current.IsShownToPlayer();
    const bool outOfAmmo = type != nullptr && !type->showEmpty && weapons.IsOutOfAmmo(current);
    if (hidden || outOfAmmo) {
      next = weapons.GetNextWeaponMode(&entity, current);
      select = true;
    }
  }
  if (select) entity.SelectOwnedWeapon(slot, weapons.FindOwnedWeaponMode(next));
  // Optics are cycled after any weapon change of the same step, and for a slot with a turret the
  // key does nothing.
  if (keys.opticsMode && slot.turret == nullptr) weapons.CycleOpticsMode(&entity);
}
