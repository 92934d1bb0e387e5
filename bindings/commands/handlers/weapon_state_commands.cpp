/*
 * Answers script questions about the selected weapon, its muzzle, mode, rounds and zeroing, and
 * carries out fire, ammunition and reload orders. A query finds a WeaponsState, takes a mode from
 * it and breaks that down with PartsOf. Unit queries use the entity's primary slot, while gunner
 * queries use the position a person occupies, in a vehicle when seated. Fire and ammunition orders
 * instead pass a functor over every turret of the owner. Functors and walk callbacks return false
 * to go on and true to stop.
 */
#include "bindings/commands/handlers/weapon_state_commands.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "entities/entity_ai.h"
#include "entities/person.h"
#include "entities/turret_context.h"
#include "entities/vehicle_type_bank.h"
#include "entities/weapons_state.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_state.h"
#include "game/characters/man/man.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/inventory/optics_mode_record.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_mode_type.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "world/mission_vehicle_services.h"
#include "world/mission_vehicles.h"

namespace weapon_state_commands {
namespace {

// A longer path names no turret.
constexpr int kMaxTurretPathLength = 16;
// Muzzle, mode and magazine class, in that order; only the first is required.
constexpr int kMaxFireRecordSize = 3;

struct ArmedSlot {
  EntityAIFull* owner = nullptr;
  WeaponsState* weapons = nullptr;
};

// Other overloads and handlers build on this test, since the static cast is valid only for the
// armed kind.
EntityAIFull* ArmedEntityOf(const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::EntityAIFull)) return nullptr;
  return static_cast<EntityAIFull*>(entity);
}

// Takes an entity already converted, so handlers that needed it for another test do not convert
// the script value twice. Null is allowed and gives no slot.
std::optional<ArmedSlot> PrimarySlotOf(EntityAIFull* owner) {
  if (owner == nullptr) return std::nullopt;
  TurretContext context;
  if (!owner->GetPrimaryGunnerTurret(context) || context.weapons == nullptr) return std::nullopt;
  return ArmedSlot{owner, context.weapons};
}

std::optional<ArmedSlot> PrimarySlotOf(const GameValue& value) { return PrimarySlotOf(ArmedEntityOf(value)); }

bool IsNumber(const GameValue& value) { return value.IsInlineScalar() || value.GetType() == GameScalar; }

bool IsDestroyed(const EntityAI& entity) { return entity.IsDestroyedFlag() || entity.IsDestroyed(); }

bool SameName(const RString& a, const RString& b) { return strcasecmp(a.CStr(), b.CStr()) == 0; }

// What a weapon mode names: its weapon, muzzle, mode and loaded magazine.
struct ModeParts {
  ::Weapon* weapon = nullptr;
  // Null when the weapon has no type or the type no such muzzle; mode is then null as well.
  const MuzzleType* muzzle = nullptr;
  const WeaponModeType* mode = nullptr;
  // Looked up from the weapon itself, so it can be null while muzzle and mode are set: an unloaded
  // muzzle.
  Magazine* magazine = nullptr;
};

::Weapon* WeaponOf(const WeaponModePtr& mode) {
  // Validity is tested before the weapon is asked for, and the kind before the cast.
  EntityAI* const weapon = mode.IsValid() ? mode.GetWeapon() : nullptr;
  if (weapon == nullptr || !weapon->IsKindOf(NetworkObjectKind::Weapon)) return nullptr;
  return static_cast<::Weapon*>(weapon);
}

// Fills the parts from the weapon downwards. Without a weapon all of them stay null, and the name
// helpers below turn null parts into empty strings, so callers can pass the result on untested.
ModeParts PartsOf(const WeaponModePtr& mode) {
  ModeParts parts;
  parts.weapon = WeaponOf(mode);
  if (parts.weapon == nullptr) return parts;
  const WeaponType* const type = parts.weapon->Type();
  parts.muzzle = type != nullptr ? type->Muzzle(mode.muzzle) : nullptr;
  parts.mode = parts.muzzle != nullptr ? parts.muzzle->Mode(mode.mode) : nullptr;
  // Depends on the weapon and the muzzle index alone, not on whether the muzzle's type was found.
  parts.magazine = parts.weapon->GetMagazineOfMuzzle(mode.muzzle);
  return parts;
}

// Accepts null, so that a missing weapon or magazine can be passed straight from ModeParts.
RString ClassNameOf(const EntityAI* item) {
  const EntityType* const type = item != nullptr ? item->GetEntityType() : nullptr;
  return type != nullptr ? type->GetClassName() : RString();
}

RString MuzzleNameOf(const ModeParts& parts) {
  if (parts.muzzle == nullptr || !parts.muzzle->ConfigClass()) return RString();
  return parts.muzzle->ConfigClass()->GetName();
}

RString ModeNameOf(const ModeParts& parts) { return parts.mode != nullptr ? parts.mode->name : RString(); }

// No magazine and an empty magazine both read as 0.
int32_t RoundsOf(const Magazine* magazine) { return magazine != nullptr ? magazine->GetAmmoCount() : 0; }

// A magazine that has run dry, of a type that holds rounds, fires nothing.
bool IsSpent(const Magazine* loaded) {
  // A type with a count of 30 is spent at 0 rounds. A type with a count of 0 never is, and neither
  // is a magazine without a type; no magazine at all always is.
  return loaded == nullptr ||
         (loaded->Type() != nullptr && loaded->Type()->Count() >= 1 && loaded->GetAmmoCount() == 0);
}

// The turret a checked path names on the vehicle; TYPE at the first
// element that is no number.
std::optional<ArmedSlot> TurretAlong(GameState& state, Transport& vehicle, const GameArrayType& path) {
  int32_t indices[kMaxTurretPathLength] = {};
  // Every element is checked before the length, so a wrong type is reported even when the path is
  // also too long.
  for (const GameValue& element : path) {
    if (!IsNumber(element)) {
      ReportTypeMismatch(state, element, GameScalar);
      return std::nullopt;
    }
  }
  // Guards the fixed array written on the next line and keeps an empty path from the search.
  if (path.Size() == 0 || path.Size() > kMaxTurretPathLength) return std::nullopt;
  for (int i = 0; i < path.Size(); ++i) indices[i] = RoundToInt(path[i].GetScalar());
  // [-1] has no special meaning here and is searched for like any other index.
  Turret* const turret = vehicle.FindTurretByPath(indices, path.Size());
  TurretContext context;
  if (turret == nullptr || !vehicle.FindTurretContext(*turret, context) || context.weapons == nullptr) {
    return std::nullopt;
  }
  return ArmedSlot{&vehicle, context.weapons};
}

// The slot's context with its frame, as the aiming and firing queries take
// it.
class FindSlotEx final : public ITurretFuncEx {
 public:
  explicit FindSlotEx(const WeaponsState* weapons) : weapons_(weapons) {}
  // Walks the owner's positions until one has the very same WeaponsState; the comparison is by
  // address, not by content.
  bool operator()(EntityAIFull&, const TurretContextEx& context) override {
    if (context.weapons != weapons_) return false;
    // A copy, so the context can still be used when the walk is over.
    found = context;
    return true;
  }
  std::optional<TurretContextEx> found;

 private:
  const WeaponsState* weapons_;
};

// Sets the fire request on each slot at its first mode of the muzzle (and
// mode, when named); a named magazine class is loaded first, and a mode
// left without a round is not asked to fire.
class FireRequestOnEachSlot final : public ITurretFunc {
 public:
  FireRequestOnEachSlot(RString muzzle, RString mode, RString magazine)
      : muzzle_(std::move(muzzle)), mode_(std::move(mode)), magazine_(std::move(magazine)) {}
  // Returns false in every case so that each slot gets its request, while the inner walk stops at
  // its first matching mode.
  bool operator()(EntityAIFull& owner, const TurretContext& context) override {
    if (context.weapons == nullptr) return false;
    WeaponsState& weapons = *context.weapons;
    weapons.ForEachWeaponMode([&](const WeaponModePtr& mode) {
      const ModeParts parts = PartsOf(mode);
      if (!SameName(MuzzleNameOf(parts), muzzle_)) return false;
      // An empty mode name accepts the muzzle's first mode.
      if (mode_.GetLength() > 0 && !SameName(ModeNameOf(parts), mode_)) return false;
      // Loading must precede the test for rounds, as it may put a full magazine in place of a
      // spent one.
      if (magazine_.GetLength() > 0) LoadNamedMagazine(owner, weapons, mode);
      // The parts are read again because those taken above may still name the magazine from before
      // the load. If the mode is spent, an earlier request in forceFireWeapon is left as it was.
      if (!IsSpent(PartsOf(mode).magazine)) weapons.forceFireWeapon = mode;
      return true;
    });
    return false;
  }

 private:
  // Requests the first carried magazine of the class. When none fits nothing is loaded, and the
  // caller goes on with what is in the muzzle.
  void LoadNamedMagazine(EntityAIFull& owner, WeaponsState& weapons, const WeaponModePtr& mode) const {
    weapons.ForEachMagazine([&](EntityAI& magazine) {
      // The kind is tested as well as the name, since the walk hands over plain entities.
      if (!magazine.IsKindOf(NetworkObjectKind::Magazine) || !SameName(ClassNameOf(&magazine), magazine_)) {
        return false;
      }
      owner.RequestMuzzleLoad(weapons, mode, magazine, false);
      return true;
    });
  }

  RString muzzle_;
  RString mode_;
  RString magazine_;
};

// The order is fixed for scripts: weapon, muzzle, mode, magazine, rounds. With no weapon selected
// the array still has five elements, four empty names and 0.
GameValue WeaponStateArray(const WeaponsState& weapons) {
  const ModeParts parts = PartsOf(weapons.CurrentWeapon());
  GameArrayType state;
  state.Realloc(5);
  state.Add(GameValue(ClassNameOf(parts.weapon)));
  state.Add(GameValue(MuzzleNameOf(parts)));
  state.Add(GameValue(ModeNameOf(parts)));
  state.Add(GameValue(ClassNameOf(parts.magazine)));
  state.Add(GameValue(static_cast<float>(RoundsOf(parts.magazine))));
  return GameValue(std::move(state));
}

Man* ManOf(const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Man)) return nullptr;
  return static_cast<Man*>(entity);
}

// A person with an AI unit.
Person* GunnerOf(const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  auto* const person = static_cast<Person*>(entity);
  // A person without a brain gives null, just like an object of another kind.
  return person->Brain() != nullptr ? person : nullptr;
}

// The position a gunner occupies: a crew position of the vehicle it sits
// in, else its own.
struct GunnerSlot {
  // The vehicle when inVehicle is true, otherwise the gunner itself.
  EntityAIFull* owner = nullptr;
  TurretContext context;
  bool inVehicle = false;
};

std::optional<GunnerSlot> SlotOfGunner(Person& gunner) {
  Transport* const vehicle = SeatedVehicleOf(gunner);
  // The conditional needs one common type, hence the cast of the vehicle.
  EntityAIFull& owner = vehicle != nullptr ? static_cast<EntityAIFull&>(*vehicle) : gunner;
  GunnerSlot slot{&owner, {}, vehicle != nullptr};
  // A seat without a turret or without weapons gives none; it does not fall back to the weapons
  // the person carries.
  if (!owner.FindTurret(gunner, slot.context) || slot.context.weapons == nullptr) return std::nullopt;
  return slot;
}

std::optional<GunnerSlot> GunnerSlotOf(const GameValue& value) {
  Person* const gunner = GunnerOf(value);
  return gunner != nullptr ? SlotOfGunner(*gunner) : std::nullopt;
}

// Without a slot the empty parts are returned, from which the name helpers make an empty string.
ModeParts GunnerModeParts(const GameValue& value) {
  const auto slot = GunnerSlotOf(value);
  return slot ? PartsOf(slot->context.weapons->CurrentWeapon()) : ModeParts{};
}

// The entry at the step, a step past the end read as the last.
float DistanceAtStep(const float* distances, int32_t count, int32_t step) {
  // With distances 100, 200, 300, step 1 gives 200 and step 7 gives 300; an empty list or a
  // negative step gives 0.
  if (count <= 0 || step < 0) return 0.0f;
  return distances[std::min(step, count - 1)];
}

// On foot the sight's distances (the optics attachment's, else the
// muzzle's selected optics mode) at the muzzle's step; in a vehicle the
// turret's, only where the muzzle has a ballistics computer.
float ZeroingOf(const GunnerSlot& slot) {
  const WeaponModePtr mode = slot.context.weapons->CurrentWeapon();
  const ModeParts parts = PartsOf(mode);
  if (parts.weapon == nullptr || parts.muzzle == nullptr) return 0.0f;
  // The muzzle on the weapon holds the current settings, while parts.muzzle is its type with the
  // available choices.
  const Muzzle* const muzzle = parts.weapon->GetMuzzle(mode.muzzle);
  if (!slot.inVehicle) {
    // An attached sight takes precedence; the muzzle's own optics modes are consulted only without
    // one.
    const OpticsModeRecord* optics = parts.weapon->GetAttachedOpticsInfo();
    if (optics == nullptr && !parts.muzzle->opticsModes.empty()) {
      const int32_t last = static_cast<int32_t>(parts.muzzle->opticsModes.size()) - 1;
      // The list is known not to be empty here, so last is at least 0 and the clamp range is
      // valid. With two modes a stored 5 is read as 1.
      const int32_t selected = muzzle != nullptr ? std::clamp(muzzle->opticsMode, 0, last) : 0;
      optics = &parts.muzzle->opticsModes[static_cast<size_t>(selected)];
    }
    // The step is kept on the muzzle, so optics alone are not enough for an answer.
    if (optics == nullptr || muzzle == nullptr) return 0.0f;
    return DistanceAtStep(optics->discreteDistance.data(), static_cast<int32_t>(optics->discreteDistance.size()),
                          std::max(muzzle->discreteDistanceIndex, 0));
  }
  const int32_t computer = parts.muzzle->ballisticsComputer;
  // Just the values 1 and 2 lead to the turret's distances. The turret supplies the step and its
  // type the list, so both are needed.
  if ((computer != 1 && computer != 2) || slot.context.turret == nullptr || slot.context.turretType == nullptr) {
    return 0.0f;
  }
  const AutoArray<float>& distances = slot.context.turretType->discreteDistance;
  return DistanceAtStep(distances.Data(), distances.Size(), slot.context.turret->distanceIndex);
}

// The first crew member with a unit, gunners counted.
class FirstCrewWithUnit final : public ICrewFunc {
 public:
  // Returning true at the first match ends the walk and leaves the person in found; without a
  // match found stays null.
  bool operator()(Person& crew) override {
    if (crew.Brain() == nullptr) return false;
    found = &crew;
    return true;
  }
  Person* found = nullptr;
};

// The unit that fires a vehicle's guns for a script: the primary gunner
// seated in it, else its commander, else its first crew member; a person
// fires for itself.
Person* FiringUnitOf(EntityAIFull& owner) {
  // Decides between the two cases by kind; an armed entity that is neither vehicle nor person has
  // nobody to fire for it.
  if (!owner.IsKindOf(NetworkObjectKind::Transport)) {
    if (!owner.IsKindOf(NetworkObjectKind::Person)) return nullptr;
    auto& person = static_cast<Person&>(owner);
    return person.Brain() != nullptr ? &person : nullptr;
  }
  auto& vehicle = static_cast<Transport&>(owner);
  Person* const gunner = vehicle.GetPrimaryGunner();
  // The gunner must be seated in this very vehicle; otherwise the search moves on to the
  // commander.
  if (gunner != nullptr && gunner->Brain() != nullptr && SeatedVehicleOf(*gunner) == &vehicle) return gunner;
  if (Person* const commander = vehicle.GetCommanderBrain(); commander != nullptr && commander->Brain() != nullptr) {
    return commander;
  }
  FirstCrewWithUnit first;
  // Used as a walk over the crew: the result is left in the functor, so the return value is not
  // needed.
  vehicle.IsCrewInTurret(first);
  return first.found;
}

// The magazines of one crew position as the ammunition change walks them:
// those loaded in its weapons, then those it carries. A removed magazine
// leaves its weapon or the position when the change ends.
class SlotMagazines final : public UnitMagazines {
 public:
  // Takes a snapshot of the magazines. The loaded ones must be gathered first, because Keep
  // ignores a magazine it already has, and only the first entry records the weapon that holds it.
  explicit SlotMagazines(WeaponsState& weapons) : weapons_(weapons) {
    weapons.ForEachWeaponWithFunctor([&](const WeaponModePtr& mode) {
      const ModeParts parts = PartsOf(mode);
      if (parts.magazine != nullptr) Keep(*parts.magazine, parts.weapon);
      return false;
    });
    weapons.ForEachMagazine([&](EntityAI& item) {
      if (item.IsKindOf(NetworkObjectKind::Magazine)) Keep(static_cast<Magazine&>(item), nullptr);
      return false;
    });
  }
  // A copy would carry the same removal marks and carry them out a second time when destroyed.
  SlotMagazines(const SlotMagazines&) = delete;
  SlotMagazines& operator=(const SlotMagazines&) = delete;
  ~SlotMagazines() override {
    // Removals are put off until here, so the indices stay valid while the change walks the list
    // and the weapons are not altered in the middle of it.
    for (const Entry& entry : entries_) {
      if (!entry.removed) continue;
      // A loaded magazine is taken off its weapon, a carried one out of the position's own items.
      if (entry.weapon != nullptr) {
        entry.weapon->RemoveAttachment(*entry.magazine);
      } else {
        weapons_.RemoveItem(*entry.magazine);
      }
    }
  }

  int32_t Count() const override { return static_cast<int32_t>(entries_.size()); }
  // The reference points into entries_, which no longer grows once the constructor is done.
  const RString& Type(int32_t index) const override { return entries_[static_cast<size_t>(index)].type; }
  // A magazine without a type counts as holding nothing.
  int32_t Capacity(int32_t index) const override {
    const MagazineType* const type = entries_[static_cast<size_t>(index)].magazine->Type();
    return type != nullptr ? type->Count() : 0;
  }
  void SetAmmoCount(int32_t index, int32_t count) override {
    Magazine& magazine = *entries_[static_cast<size_t>(index)].magazine;
    magazine.SetAmmoCount(count);
    // The new count has to be marked for the network, or other machines would not be told of it.
    magazine.MarkNetworkDirty(NMCUpdateGeneric);
  }
  // Only marks the entry; Count stays the same, and the magazine remains readable until
  // destruction.
  void Remove(int32_t index) override { entries_[static_cast<size_t>(index)].removed = true; }

 private:
  struct Entry {
    // A counted reference, so the magazine outlives its removal from the weapon or position during
    // clean-up.
    Ref<Magazine> magazine;
    ::Weapon* weapon = nullptr;
    RString type;
    bool removed = false;
  };
  void Keep(Magazine& magazine, ::Weapon* weapon) {
    for (const Entry& entry : entries_) {
      // Several modes of one muzzle share its magazine; compared by address, it is kept once.
      if (entry.magazine.Get() == &magazine) return;
    }
    entries_.push_back(Entry{Ref<Magazine>(&magazine), weapon, ClassNameOf(&magazine), false});
  }

  // Used again in the destructor, so the weapons state must outlive this object.
  WeaponsState& weapons_;
  std::vector<Entry> entries_;
};

class SetAmmoOnEachSlot final : public ITurretFunc {
 public:
  explicit SetAmmoOnEachSlot(float fraction) : fraction_(fraction) {}
  bool operator()(EntityAIFull&, const TurretContext& context) override {
    if (context.weapons == nullptr) return false;
    // Lives for one slot only: its destructor carries out the removals before the walk reaches the
    // next slot.
    SlotMagazines magazines(*context.weapons);
    SetUnitAmmo(magazines, fraction_);
    return false;
  }

 private:
  float fraction_;
};


// Empty mode and magazine names mean the first mode of the muzzle and no loading. The request
// object lives until the walk returns.
void RequestFire(EntityAIFull& owner, RString muzzle, RString mode, RString magazine) {
  FireRequestOnEachSlot request(std::move(muzzle), std::move(mode), std::move(magazine));
  owner.ForEachTurret(request);
}

}  // namespace
}  // namespace weapon_state_commands

namespace wsc = weapon_state_commands;

GameValue CurrentWeaponOfUnit(GameState*, const GameValue& unit) {
  // Scripts poll this often: the weapon alone is looked up, not its
  // muzzle, mode or magazine slot.
  const auto slot = wsc::PrimarySlotOf(unit);
  // A missing weapon comes through as null, and ClassNameOf turns it into an empty name.
  return GameValue(slot ? wsc::ClassNameOf(wsc::WeaponOf(slot->weapons->CurrentWeapon())) : RString());
}

GameValue CurrentMagazineOfUnit(GameState*, const GameValue& unit) {
  const auto slot = wsc::PrimarySlotOf(unit);
  return GameValue(slot ? wsc::ClassNameOf(wsc::PartsOf(slot->weapons->CurrentWeapon()).magazine) : RString());
}

GameValue CurrentMuzzleOfGunner(GameState*, const GameValue& gunner) {
  // Goes through the occupied position: a person at a vehicle's gun gets the vehicle's muzzle,
  // while CurrentWeaponOfUnit looks at the unit's own primary slot.
  return GameValue(wsc::MuzzleNameOf(wsc::GunnerModeParts(gunner)));
}

GameValue CurrentWeaponModeOfGunner(GameState*, const GameValue& gunner) {
  return GameValue(wsc::ModeNameOf(wsc::GunnerModeParts(gunner)));
}

GameValue CurrentZeroingOfGunner(GameState*, const GameValue& gunner) {
  const auto slot = wsc::GunnerSlotOf(gunner);
  return GameValue(slot ? wsc::ZeroingOf(*slot) : 0.0f);
}

GameValue CurrentVisionModeOfGunner(GameState*, const GameValue& gunner) {
  // No thermal vision is switched on where nothing is drawn.
  const Person* const person = wsc::GunnerOf(gunner);
  // Just two answers are possible: 1 with night vision on, 0 otherwise, including for no gunner.
  return GameValue(person != nullptr && person->IsNightVisionOn() ? 1.0f : 0.0f);
}

GameValue WeaponStateOf(GameState* state, const GameValue& operand) {
  // Two operand shapes are accepted: a person alone, or [vehicle, path] for a turret. A vehicle
  // given alone gets no answer.
  if (operand.GetType() == GameObject) {
    EntityAI* const entity = GameValueToWorldEntityAI(operand);
    if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Person)) return GameValue();
    // The cast picks the overload for a converted entity.
    const auto slot = wsc::PrimarySlotOf(static_cast<EntityAIFull*>(entity));
    return slot ? wsc::WeaponStateArray(*slot->weapons) : GameValue();
  }
  if (operand.GetType() != GameArray) {
    state->TypeError(GameArray, operand.GetType());
    return GameValue();
  }
  const GameArrayType& elements = operand.GetArray();
  // The size is checked before both elements are read.
  if (!CheckArraySize(*state, elements, 2)) return GameValue();
  if (!CheckType(*state, elements[0], GameObject) || !CheckType(*state, elements[1], GameArray)) return GameValue();
  EntityAI* const entity = GameValueToWorldEntityAI(elements[0]);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Transport)) return GameValue();
  const auto slot = wsc::TurretAlong(*state, static_cast<Transport&>(*entity), elements[1].GetArray());
  return slot ? wsc::WeaponStateArray(*slot->weapons) : GameValue();
}

GameValue WeaponDirectionOf(GameState*, const GameValue& vehicle, const GameValue& weapon) {
  Vector3 direction;
  if (const auto slot = wsc::PrimarySlotOf(vehicle)) {
    // The primary slot gives only the plain context, but the direction query takes the extended
    // one, so the owner's positions are walked again to find it.
    wsc::FindSlotEx find(slot->weapons);
    slot->owner->ForEachTurretEx(find);
    const RString name = weapon.GetString();
    if (find.found && name.GetLength() > 0) {
      slot->weapons->ForEachWeaponMode([&](const WeaponModePtr& mode) {
        // Matches the weapon's class and stops at its first mode, even if another mode is
        // selected.
        if (!wsc::SameName(wsc::ClassNameOf(wsc::PartsOf(mode).weapon), name)) return false;
        direction = slot->owner->GetWeaponDirection(*find.found, mode);
        return true;
      });
    } else if (find.found) {
      // With an empty weapon name the selected weapon is used, provided there is one.
      const WeaponModePtr current = slot->weapons->CurrentWeapon();
      if (current.IsValid()) direction = slot->owner->GetWeaponDirection(*find.found, current);
    }
  }
  return ScriptPosition(direction);
}

GameValue AmmoOfMuzzle(GameState*, const GameValue& unit, const GameValue& muzzle) {
  // A seated person counts the rounds of its crew position.
  Person* const gunner = wsc::GunnerOf(unit);
  WeaponsState* weapons = nullptr;
  // Being seated decides alone: if the seat has no weapons the answer is 0, and the rounds of the
  // person's own weapon are not counted.
  if (gunner != nullptr && SeatedVehicleOf(*gunner) != nullptr) {
    if (const auto seat = wsc::SlotOfGunner(*gunner)) weapons = seat->context.weapons;
  } else if (const auto slot = wsc::PrimarySlotOf(unit)) {
    weapons = slot->weapons;
  }
  if (weapons == nullptr) return GameValue(0.0f);
  const RString name = muzzle.GetString();
  int32_t rounds = 0;
  weapons->ForEachWeaponMode([&](const WeaponModePtr& mode) {
    const wsc::ModeParts parts = wsc::PartsOf(mode);
    // Modes without a magazine are passed over, so a later mode of the same muzzle name can still
    // answer.
    if (parts.magazine == nullptr || !wsc::SameName(wsc::MuzzleNameOf(parts), name)) return false;
    // The rounds of the first match, not a sum: two muzzles of that name with 30 and 20 rounds
    // give 30.
    rounds = parts.magazine->GetAmmoCount();
    return true;
  });
  return GameValue(static_cast<float>(rounds));
}

GameValue UnitHasSomeAmmo(GameState*, const GameValue& unit) {
  EntityAIFull* const owner = wsc::ArmedEntityOf(unit);
  if (owner == nullptr || wsc::IsDestroyed(*owner)) return GameValue(false);
  const auto slot = wsc::PrimarySlotOf(owner);
  if (!slot) return GameValue(false);
  // The walk stops at the first magazine with a round in it, and its return value is the answer.
  return GameValue(slot->weapons->ForEachMagazine([](EntityAI& item) {
    return item.IsKindOf(NetworkObjectKind::Magazine) && static_cast<Magazine&>(item).GetAmmoCount() > 0;
  }));
}

GameValue UnitCanFire(GameState*, const GameValue& unit) {
  EntityAIFull* const owner = wsc::ArmedEntityOf(unit);
  if (owner == nullptr || wsc::IsDestroyed(*owner)) return GameValue(false);
  TurretContext context;
  if (!owner->GetPrimaryGunnerTurret(context)) return GameValue(false);
  // A vehicle is asked about the gunner's position in particular, so the context found above is
  // passed on.
  if (owner->IsKindOf(NetworkObjectKind::Transport)) return GameValue(static_cast<Transport*>(owner)->CanFire(context));
  // A person who is not destroyed and has such a position can always fire; other armed entities
  // are asked themselves.
  return GameValue(owner->IsKindOf(NetworkObjectKind::Person) || owner->CanFire());
}

GameValue FireMuzzle(GameState* state, const GameValue& unit, const GameValue& muzzle) {
  if (!CheckServerRole(*state, "fire")) return GameValue();
  // The walk covers every slot, so in a vehicle each turret with a muzzle of this name is asked to
  // fire.
  if (EntityAIFull* const owner = wsc::ArmedEntityOf(unit)) wsc::RequestFire(*owner, muzzle.GetString(), {}, {});
  return GameValue();
}

GameValue FireMuzzleRecord(GameState* state, const GameValue& unit, const GameValue& record) {
  if (!CheckServerRole(*state, "fire")) return GameValue();
  EntityAIFull* const owner = wsc::ArmedEntityOf(unit);
  if (owner == nullptr) return GameValue();
  const GameArrayType& elements = record.GetArray();
  // One to three elements are allowed; the error carries the size found and the limit.
  if (elements.Size() < 1 || elements.Size() > wsc::kMaxFireRecordSize) {
    state->SetError(EvalDim, {elements.Size(), wsc::kMaxFireRecordSize});
    return GameValue();
  }
  // Runs from the last element to the first, so if two have the wrong type the later one is
  // reported.
  for (int i = elements.Size() - 1; i >= 0; --i) {
    if (!CheckType(*state, elements[i], GameString)) return GameValue();
  }
  // Elements left out read as empty, which makes a record with only a muzzle act like FireMuzzle.
  const auto text = [&](int i) { return i < elements.Size() ? elements[i].GetString() : RString(); };
  wsc::RequestFire(*owner, text(0), text(1), text(2));
  return GameValue();
}

GameValue FireAtTargetOf(GameState* state, const GameValue& vehicle, const GameValue& record) {
  if (!CheckServerRole(*state, "fireAtTarget")) return GameValue(false);
  EntityAIFull* const owner = wsc::ArmedEntityOf(vehicle);
  Person* const unit = owner != nullptr ? wsc::FiringUnitOf(*owner) : nullptr;
  // The vehicle that fires is the one the unit sits in. A person on foot therefore gets false, and
  // a seated person given as the operand fires the vehicle's gun.
  Transport* const seated = unit != nullptr ? SeatedVehicleOf(*unit) : nullptr;
  if (seated == nullptr) return GameValue(false);
  TurretContextEx context;
  seated->FindPrimaryGunnerTurret(seated->TransportState(), context);
  // The context's weapons pointer, not a return value, shows whether the search found an armed
  // position.
  if (context.weapons == nullptr) return GameValue(false);
  const GameArrayType& elements = record.GetArray();
  Object* target = nullptr;
  if (elements.Size() >= 1) {
    if (!CheckType(*state, elements[0], GameObject)) return GameValue(false);
    // May stay null, when the record is empty or its object is no entity; firing then goes ahead
    // without a target.
    target = GameValueToWorldEntityAI(elements[0]);
  }
  WeaponModePtr mode;
  if (elements.Size() < 2) {
    // With no muzzle named, the weapon selected at the gunner's position is used.
    mode = context.weapons->CurrentWeapon();
  } else {
    if (!CheckType(*state, elements[1], GameString)) return GameValue(false);
    const RString muzzle = elements[1].GetString();
    context.weapons->ForEachWeaponMode([&](const WeaponModePtr& candidate) {
      if (!wsc::SameName(wsc::MuzzleNameOf(wsc::PartsOf(candidate)), muzzle)) return false;
      // Copied out because the candidate belongs to the walk.
      mode = candidate;
      return true;
    });
  }
  // Catches both a muzzle that was not found and a position with nothing selected.
  if (!mode.IsValid()) return GameValue(false);
  // The vehicle's own fire path, with its checks before it: a round in the
  // mode, the mode ready again, the vehicle whole and a gunner able to
  // fire. The answer only says that the mode was found.
  const bool mayFire = !wsc::IsSpent(wsc::PartsOf(mode).magazine) && !wsc::IsDestroyed(*seated) &&
                       seated->CanFire(TurretContext{context.turret, context.turretType, context.gunner,
                                                     context.weapons}) &&
                       seated->IsReadyToFire(context, mode);
  if (mayFire) seated->Fire(context, mode, target, true);
  return GameValue(true);
}

GameValue SetUnitVehicleAmmo(GameState* state, const GameValue& unit, const GameValue& fraction) {
  if (!CheckServerRole(*state, "setVehicleAmmo")) return GameValue();
  if (EntityAIFull* const owner = wsc::ArmedEntityOf(unit)) {
    // One functor with the same fraction serves every slot of the owner.
    wsc::SetAmmoOnEachSlot change(fraction.GetScalar());
    owner->ForEachTurret(change);
  }
  return GameValue();
}

GameValue ReloadNeedOfUnit(GameState*, const GameValue& unit) {
  EntityAIFull* const owner = wsc::ArmedEntityOf(unit);
  // An object that is not armed reports no need, the same as 0 from the owner.
  return GameValue(owner != nullptr ? owner->GetReloadNeed() : 0.0f);
}

GameValue ReloadUnit(GameState*, const GameValue& unit) {
  if (EntityAIFull* const owner = wsc::ArmedEntityOf(unit)) owner->ReloadAllWeapons();
  return GameValue();
}

GameValue EnableUnitReload(GameState*, const GameValue& unit, const GameValue& enabled) {
  if (EntityAIFull* const owner = wsc::ArmedEntityOf(unit)) owner->reloadEnabled = enabled.GetBool();
  return GameValue();
}

GameValue SetUnitWeaponReloadingTime(GameState* state, const GameValue& vehicle, const GameValue& record) {
  if (vehicle.GetType() != GameObject) {
    state->TypeError(GameObject, vehicle.GetType());
    return GameValue(false);
  }
  EntityAIFull* const owner = wsc::ArmedEntityOf(vehicle);
  // A wrong kind of object gives false quietly, whereas wrong types in the record below raise
  // errors.
  if (owner == nullptr) return GameValue(false);
  if (!CheckType(*state, record, GameArray)) return GameValue(false);
  const GameArrayType& elements = record.GetArray();
  // All three elements are read below, so the size is settled first.
  if (!CheckArraySize(*state, elements, 3)) return GameValue(false);
  if (!CheckType(*state, elements[0], GameObject)) return GameValue(false);
  EntityAI* const gunner = GameValueToWorldEntityAI(elements[0]);
  // Allows the cast to Person in the last line.
  if (gunner == nullptr || !gunner->IsKindOf(NetworkObjectKind::Person)) return GameValue(false);
  if (!CheckType(*state, elements[1], GameString)) return GameValue(false);
  if (!wsc::IsNumber(elements[2])) {
    ReportTypeMismatch(*state, elements[2], GameScalar);
    return GameValue(false);
  }
  const RString muzzle = elements[1].GetString();
  if (muzzle.GetLength() == 0) return GameValue(false);
  const float time = elements[2].GetScalar();
  // Held to 0..1: 0.4 stays, 2.5 becomes 1, -1 becomes 0. NaN also becomes 0, since its comparison
  // with 0 is false.
  const float held = time > 0.0f ? std::min(time, 1.0f) : 0.0f;
  // The owner has the last word: its own result is returned, so false can also come from there.
  return GameValue(owner->SetWeaponReloadingTime(static_cast<Person*>(gunner), muzzle.CStr(), held));
}

GameValue IsVehicleManualFire(GameState*, const GameValue& vehicle) {
  EntityAI* const entity = GameValueToWorldEntityAI(vehicle);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Transport)) return GameValue(false);
  return GameValue(static_cast<Transport*>(entity)->manualFire);
}

GameValue UnitRecoilCoefficient(GameState*, const GameValue& soldier) {
  const Man* const man = wsc::ManOf(soldier);
  // -1 is the answer for an object that is no Man.
  return GameValue(man != nullptr ? man->customRecoilCoefficient : -1.0f);
}

GameValue SetUnitRecoilCoefficient(GameState*, const GameValue& soldier, const GameValue& coefficient) {
  // Stored as given, without a range test; UnitRecoilCoefficient reads the same field back.
  if (Man* const man = wsc::ManOf(soldier)) man->customRecoilCoefficient = coefficient.GetScalar();
  return GameValue();
}
