/*
 * Carries out script commands on the weapons and magazines held in one weapon slot. A handler
 * first finds the slot, either the primary gunner's or the one a turret path names, as an owner
 * paired with its WeaponsState; it then edits that state or walks its items to build an answer.
 * Walk callbacks return true to stop and false to go on, and the searches rest on that. Adding and
 * removing start with the server role test, before the slot is looked up. Commands that add
 * something call AutoReload on the owner afterwards.
 */
#include "bindings/commands/handlers/weapon_inventory_commands.h"

#include <strings.h>

#include <array>
#include <cmath>
#include <optional>

#include "entities/entity_ai.h"
#include "entities/person.h"
#include "entities/turret_context.h"
#include "entities/weapons_state.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_state.h"
#include "game/inventory/magazine.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"
#include "vehicles/transport/transport.h"

namespace weapon_inventory_commands {
namespace {

// The "type" mask of a weapon class.
constexpr int32_t kPrimaryWeaponBit = 1;
// A mask may carry this bit and the primary one together; such a weapon, with mask 5, counts as
// primary only.
constexpr int32_t kSecondaryWeaponBit = 4;
// Covers bits 17 to 20; one of these four bits is enough to match.
constexpr int32_t kSpecialItemBits = 0x1E0000;
// A longer path names no turret: turrets nest a few levels at most.
constexpr int kMaxTurretPathLength = 16;

// An armed entity and the weapons of one of its slots.
struct ArmedSlot {
  // Borrowed, like the weapons pointer: a slot is built for one command and must not be kept after
  // it.
  EntityAIFull* owner = nullptr;
  // Never null in a slot returned by PrimarySlotOf or SlotAlong, so the handlers use it without a
  // test.
  WeaponsState* weapons = nullptr;
};

// The kind test is what makes the static cast valid; objects of another kind come back as null,
// like no object at all.
EntityAIFull* ArmedEntityOf(const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::EntityAIFull)) return nullptr;
  return static_cast<EntityAIFull*>(entity);
}

Transport* TransportOf(const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Transport)) return nullptr;
  return static_cast<Transport*>(entity);
}

// The unit's own slot (a vehicle's primary gunner's); none counts as no
// unit.
std::optional<ArmedSlot> PrimarySlotOf(const GameValue& value) {
  EntityAIFull* const owner = ArmedEntityOf(value);
  if (owner == nullptr) return std::nullopt;
  TurretContext context;
  // An owner can have a primary gunner position without weapons, so both the lookup and the
  // pointer it filled in are tested.
  if (!owner->GetPrimaryGunnerTurret(context) || context.weapons == nullptr) return std::nullopt;
  return ArmedSlot{owner, context.weapons};
}

// A number held inline is accepted at once; other values are asked for their type.
bool IsNumber(const GameValue& value) { return value.IsInlineScalar() || value.GetType() == GameScalar; }

// A path of rounded indices; none when it is too long.
struct TurretPath {
  // Only the first count entries belong to the path; the rest stay zero.
  std::array<int32_t, kMaxTurretPathLength> indices{};
  int32_t count = 0;
  // The path must be exactly [-1]. With [-1, 0] the count is 2, and the path is looked up as a
  // turret.
  bool IsDriver() const { return count == 1 && indices[0] == -1; }
};

// Each element read as a number, without a type test: what is no number
// reads as 0.
std::optional<TurretPath> PathReadAsNumbers(const GameArrayType& elements) {
  // This must come before the loop, which writes into a fixed array without a bound test of its
  // own.
  if (elements.Size() > kMaxTurretPathLength) return std::nullopt;
  TurretPath path;
  // Script numbers are floats, so each is rounded to get a usable index.
  for (const GameValue& element : elements) path.indices[path.count++] = RoundToInt(element.GetScalar());
  return path;
}

// Each element must be a number: TYPE at the first that is not.
std::optional<TurretPath> CheckedPath(GameState& state, const GameArrayType& elements) {
  // The types are tested over the whole path before its length, so a wrong element is reported
  // even in a path that is too long. A path that is only too long gives none without an error, and
  // an empty one passes with count 0.
  for (const GameValue& element : elements) {
    if (!IsNumber(element)) {
      ReportTypeMismatch(state, element, GameScalar);
      return std::nullopt;
    }
  }
  return PathReadAsNumbers(elements);
}

// The slot a path names on the vehicle: [-1] the driver's when the driver
// counts, else a turret found along the indices.
std::optional<ArmedSlot> SlotAlong(Transport& vehicle, const TurretPath& path, bool driverByMinusOne) {
  TurretContext context;
  // Without driverByMinusOne, [-1] falls through to the turret search like any other path.
  if (driverByMinusOne && path.IsDriver()) {
    context = vehicle.GetDriverContext();
  } else {
    // An empty path skips the search and names no turret. A turret that is found still needs its
    // context looked up, as the context holds the weapons.
    Turret* const turret = path.count > 0 ? vehicle.FindTurretByPath(path.indices.data(), path.count) : nullptr;
    if (turret == nullptr || !vehicle.FindTurretContext(*turret, context)) return std::nullopt;
  }
  // Reached from both branches, so a driver's position without weapons is refused just like a
  // turret's.
  if (context.weapons == nullptr) return std::nullopt;
  return ArmedSlot{&vehicle, context.weapons};
}

const WeaponType* WeaponTypeOf(const EntityAI& item) {
  if (!item.IsKindOf(NetworkObjectKind::Weapon)) return nullptr;
  return static_cast<const ::Weapon&>(item).Type();
}

// Items that are no weapon, or have no type, get mask 0 and therefore fail every test for a bit.
int32_t WeaponMaskOf(const EntityAI& item) {
  const WeaponType* const type = WeaponTypeOf(item);
  return type != nullptr ? type->WeaponKind() : 0;
}

RString ClassNameOf(const EntityAI& item) {
  const EntityType* const type = item.GetEntityType();
  return type != nullptr ? type->GetClassName() : RString();
}

// The kind is tested first because the ammunition count can be read only after the cast to
// Magazine.
bool IsFilledMagazine(const EntityAI& item) {
  return item.IsKindOf(NetworkObjectKind::Magazine) && static_cast<const Magazine&>(item).GetAmmoCount() > 0;
}

bool SameName(const RString& a, const RString& b) { return strcasecmp(a.CStr(), b.CStr()) == 0; }

// The class name of the mode's muzzle.
RString MuzzleNameOf(const WeaponModePtr& mode) {
  // Walks from mode to weapon, weapon type, muzzle type and config class. A gap at any step gives
  // an empty name instead of a null access.
  EntityAI* const weapon = mode.GetWeapon();
  const WeaponType* const type = weapon != nullptr ? WeaponTypeOf(*weapon) : nullptr;
  const MuzzleType* const muzzle = type != nullptr ? type->Muzzle(mode.muzzle) : nullptr;
  if (muzzle == nullptr || !muzzle->ConfigClass()) return RString();
  return muzzle->ConfigClass()->GetName();
}

// kEvery also lists items with mask 0, kMarked needs some bit set, and kSpecialItems needs one of
// the special item bits.
enum class WeaponFilter { kEvery, kMarked, kSpecialItems };
enum class MagazineFilter { kEvery, kFilled };

// No slot gives an empty array rather than nothing, so scripts can loop over the answer without a
// test.
GameValue WeaponNames(const std::optional<ArmedSlot>& slot, WeaponFilter filter) {
  GameArrayType names;
  if (!slot) return GameValue(std::move(names));
  slot->weapons->ForEachWeapon([&](EntityAI& item) {
    const int32_t mask = WeaponMaskOf(item);
    // Mask 0x20000 is listed under all three filters, mask 1 under kEvery and kMarked, mask 0
    // under kEvery alone.
    const bool listed = filter == WeaponFilter::kEvery || (filter == WeaponFilter::kMarked && mask != 0) ||
                        (filter == WeaponFilter::kSpecialItems && (mask & kSpecialItemBits) != 0);
    if (listed) names.Add(GameValue(ClassNameOf(item)));
    // Returning false keeps the walk going to the last weapon.
    return false;
  });
  return GameValue(std::move(names));
}

// One entry per item, without merging: two magazines of the same class appear as two equal names.
GameValue MagazineNames(const std::optional<ArmedSlot>& slot, MagazineFilter filter) {
  GameArrayType names;
  if (!slot) return GameValue(std::move(names));
  slot->weapons->ForEachMagazine([&](EntityAI& item) {
    if (filter == MagazineFilter::kEvery || IsFilledMagazine(item)) names.Add(GameValue(ClassNameOf(item)));
    return false;
  });
  return GameValue(std::move(names));
}

// The first weapon whose mask the test accepts; "" for none.
template <class Accept>
GameValue FirstWeaponName(const GameValue& unit, Accept accept) {
  // Stays empty when there is no slot or when the walk ends without a match.
  RString name;
  if (const std::optional<ArmedSlot> slot = PrimarySlotOf(unit)) {
    slot->weapons->ForEachWeapon([&](EntityAI& item) {
      if (!accept(WeaponMaskOf(item))) return false;
      name = ClassNameOf(item);
      // Stops the walk, so a later weapon cannot overwrite the first match.
      return true;
    });
  }
  return GameValue(name);
}

// [STRING class, ARRAY path] of the turret forms: the class and the slot;
// nothing (TYPE where the element types are wrong) otherwise.
struct TurretMagazineRecord {
  // The name is held by value here, while the slot only points into the vehicle.
  RString className;
  ArmedSlot slot;
};

// Tests from the outside in: role, vehicle, record, element types, path, slot. Only the steps that
// report for themselves can raise an error; a wrong kind of object or a record of another size
// just gives none.
std::optional<TurretMagazineRecord> ReadTurretMagazineRecord(GameState& state, const GameValue& vehicleValue,
                                                             const GameValue& record, const char* role) {
  if (!CheckServerRole(state, role)) return std::nullopt;
  Transport* const vehicle = TransportOf(vehicleValue);
  if (vehicle == nullptr || record.GetType() != GameArray) return std::nullopt;
  const GameArrayType& elements = record.GetArray();
  // The size must be settled before elements 0 and 1 are read.
  if (elements.Size() != 2) return std::nullopt;
  if (!CheckType(state, elements[0], GameString) || !CheckType(state, elements[1], GameArray)) return std::nullopt;
  const std::optional<TurretPath> path = PathReadAsNumbers(elements[1].GetArray());
  if (!path) return std::nullopt;
  // The driver counts here, so ["Class", [-1]] reaches the driver's weapons and ["Class", [0]] the
  // turret at index 0.
  const std::optional<ArmedSlot> slot = SlotAlong(*vehicle, *path, true);
  if (!slot) return std::nullopt;
  return TurretMagazineRecord{elements[0].GetString(), *slot};
}

// The unit's primary slot after the role test; none without either.
std::optional<ArmedSlot> ChangedPrimarySlot(GameState& state, const GameValue& unit, const char* role) {
  if (!CheckServerRole(state, role)) return std::nullopt;
  return PrimarySlotOf(unit);
}

}  // namespace
}  // namespace weapon_inventory_commands

namespace wic = weapon_inventory_commands;

GameValue AddWeaponToUnit(GameState* state, const GameValue& unit, const GameValue& weapon) {
  if (const auto slot = wic::ChangedPrimarySlot(*state, unit, "addWeapon")) {
    slot->weapons->AddWeaponByName(slot->owner, weapon.GetString().CStr(), true, true);
    // Comes after the weapon is added, so the reload works on the slot as it now stands.
    slot->owner->AutoReload(false);
  }
  return GameValue();
}

GameValue RemoveWeaponFromUnit(GameState* state, const GameValue& unit, const GameValue& weapon) {
  if (const auto slot = wic::ChangedPrimarySlot(*state, unit, "removeWeapon")) {
    slot->weapons->RemoveWeaponByName(slot->owner, weapon.GetString().CStr(), true);
  }
  return GameValue();
}

GameValue AddMagazineToUnit(GameState* state, const GameValue& unit, const GameValue& magazine) {
  if (const auto slot = wic::ChangedPrimarySlot(*state, unit, "addMagazine")) {
    slot->weapons->AddMagazineByName(slot->owner, magazine.GetString().CStr());
    // As with a new weapon, the reload follows the addition so that it can take the new magazine
    // into account.
    slot->owner->AutoReload(false);
  }
  return GameValue();
}

GameValue AddMagazineWithCountToUnit(GameState* state, const GameValue& unit, const GameValue& record) {
  if (!CheckServerRole(*state, "addMagazine")) return GameValue();
  // The armed entity is tested early, but its slot only after the elements, so a wrong element
  // type is reported even for an entity without a weapon slot.
  if (wic::ArmedEntityOf(unit) == nullptr || record.GetType() != GameArray) return GameValue();
  const GameArrayType& elements = record.GetArray();
  if (elements.Size() != 2) return GameValue();
  if (!CheckType(*state, elements[0], GameString)) return GameValue();
  if (!wic::IsNumber(elements[1])) {
    ReportTypeMismatch(*state, elements[1], GameScalar);
    return GameValue();
  }
  if (const auto slot = wic::PrimarySlotOf(unit)) {
    // The count is held to ±1e9 before rounding, which fits a 32-bit integer; 1e12 becomes 1e9.
    // Infinity and NaN become 0, since neither can be converted.
    const float count = elements[1].GetScalar();
    // A count beyond any magazine's is held to the type's "count" anyway.
    const int32_t rounded = std::isfinite(count) ? RoundToInt(std::fmax(std::fmin(count, 1.0e9f), -1.0e9f)) : 0;
    slot->weapons->AddMagazineByName(slot->owner, elements[0].GetString().CStr(), rounded);
    slot->owner->AutoReload(false);
  }
  return GameValue();
}

GameValue RemoveMagazineFromUnit(GameState* state, const GameValue& unit, const GameValue& magazine) {
  if (const auto slot = wic::ChangedPrimarySlot(*state, unit, "removeMagazine")) {
    // An array reads as the empty name (said by the conversion), which
    // names no magazine.
    const RString name = magazine.GetString();
    if (name.GetLength() > 0) slot->weapons->RemoveMagazineByName(name.CStr());
  }
  return GameValue();
}

// Differs from RemoveMagazineFromUnit only in the call it ends with, the plural one on the weapons
// state.
GameValue RemoveMagazinesFromUnit(GameState* state, const GameValue& unit, const GameValue& magazine) {
  if (const auto slot = wic::ChangedPrimarySlot(*state, unit, "removeMagazines")) {
    const RString name = magazine.GetString();
    if (name.GetLength() > 0) slot->weapons->RemoveMagazinesByName(name.CStr());
  }
  return GameValue();
}

GameValue AddMagazineToTurret(GameState* state, const GameValue& vehicle, const GameValue& record) {
  if (const auto found = wic::ReadTurretMagazineRecord(*state, vehicle, record, "addMagazineTurret")) {
    // The owner goes along with the name; for a turret or driver slot it is the vehicle, not the
    // person at the gun.
    found->slot.weapons->AddMagazineByName(found->slot.owner, found->className.CStr());
    found->slot.owner->AutoReload(false);
  }
  return GameValue();
}

GameValue RemoveMagazineFromTurret(GameState* state, const GameValue& vehicle, const GameValue& record) {
  if (const auto found = wic::ReadTurretMagazineRecord(*state, vehicle, record, "removeMagazineTurret")) {
    found->slot.weapons->RemoveMagazineByName(found->className.CStr());
  }
  return GameValue();
}

GameValue RemoveMagazinesFromTurret(GameState* state, const GameValue& vehicle, const GameValue& record) {
  if (const auto found = wic::ReadTurretMagazineRecord(*state, vehicle, record, "removeMagazinesTurret")) {
    found->slot.weapons->RemoveMagazinesByName(found->className.CStr());
  }
  return GameValue();
}

GameValue RemoveAllWeaponsOfPerson(GameState* state, const GameValue& unit) {
  if (!CheckServerRole(*state, "removeAllWeapons")) return GameValue();
  EntityAI* const entity = GameValueToWorldEntityAI(unit);
  // Only persons are emptied; a vehicle passes the conversion above but is turned away here.
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Person)) return GameValue();
  auto& person = static_cast<Person&>(*entity);
  // Uses the person's own weapons state directly instead of looking up a primary gunner position.
  if (WeaponsState* const weapons = person.GetWeaponsState()) weapons->RemoveAllWeapons(&person, false);
  return GameValue();
}

GameValue UnitHasWeapon(GameState*, const GameValue& unit, const GameValue& weapon) {
  const auto slot = wic::PrimarySlotOf(unit);
  if (!slot) return GameValue(false);
  const RString name = weapon.GetString();
  // The walk returns whether a callback stopped it, and that is the answer. No mask is tested, so
  // a weapon with mask 0 is found here although WeaponsOfUnit leaves it out.
  return GameValue(slot->weapons->ForEachWeapon([&](EntityAI& item) {
    return wic::SameName(wic::ClassNameOf(item), name);
  }));
}

GameValue WeaponsOfUnit(GameState*, const GameValue& unit) {
  return wic::WeaponNames(wic::PrimarySlotOf(unit), wic::WeaponFilter::kMarked);
}

GameValue MagazinesOfUnit(GameState*, const GameValue& unit) {
  return wic::MagazineNames(wic::PrimarySlotOf(unit), wic::MagazineFilter::kFilled);
}

GameValue SpecialItemsOfUnit(GameState*, const GameValue& unit) {
  // These names also appear in WeaponsOfUnit, because a special item's mask is never 0.
  return wic::WeaponNames(wic::PrimarySlotOf(unit), wic::WeaponFilter::kSpecialItems);
}

GameValue PrimaryWeaponOfUnit(GameState*, const GameValue& unit) {
  return wic::FirstWeaponName(unit, [](int32_t mask) { return (mask & wic::kPrimaryWeaponBit) != 0; });
}

GameValue SecondaryWeaponOfUnit(GameState*, const GameValue& unit) {
  return wic::FirstWeaponName(unit, [](int32_t mask) {
    // Mask 4 qualifies; mask 5 does not, as PrimaryWeaponOfUnit already matches it.
    return (mask & wic::kSecondaryWeaponBit) != 0 && (mask & wic::kPrimaryWeaponBit) == 0;
  });
}

GameValue WeaponsOfTurret(GameState* state, const GameValue& vehicleValue, const GameValue& pathValue) {
  Transport* const vehicle = wic::TransportOf(vehicleValue);
  // Failures before and after the path is read return the same empty array; a path element that is
  // no number also raises a type error.
  if (vehicle == nullptr || pathValue.GetType() != GameArray) return GameValue(GameArrayType());
  const std::optional<wic::TurretPath> path = wic::CheckedPath(*state, pathValue.GetArray());
  if (!path) return GameValue(GameArrayType());
  // The driver lists every weapon, a turret only those of a kind.
  return wic::WeaponNames(wic::SlotAlong(*vehicle, *path, true),
                          path->IsDriver() ? wic::WeaponFilter::kEvery : wic::WeaponFilter::kMarked);
}

GameValue MagazinesOfTurret(GameState* state, const GameValue& vehicleValue, const GameValue& pathValue) {
  Transport* const vehicle = wic::TransportOf(vehicleValue);
  if (vehicle == nullptr || pathValue.GetType() != GameArray) return GameValue(GameArrayType());
  // The path is checked strictly here, whereas the magazine-changing commands for turrets read a
  // wrong element as 0.
  const std::optional<wic::TurretPath> path = wic::CheckedPath(*state, pathValue.GetArray());
  if (!path) return GameValue(GameArrayType());
  // The driver's empty magazines are left out, a turret's listed.
  return wic::MagazineNames(wic::SlotAlong(*vehicle, *path, true),
                            path->IsDriver() ? wic::MagazineFilter::kFilled : wic::MagazineFilter::kEvery);
}

GameValue SelectUnitWeapon(GameState*, const GameValue& unit, const GameValue& muzzle) {
  EntityAIFull* const owner = wic::ArmedEntityOf(unit);
  // A destroyed owner keeps its selection; this is tested before the slot is looked up.
  if (owner == nullptr || owner->IsDestroyedFlag() || owner->IsDestroyed()) return GameValue();
  const auto slot = wic::PrimarySlotOf(unit);
  if (!slot) return GameValue();
  const RString name = muzzle.GetString();
  slot->weapons->ForEachWeaponWithFunctor([&](const WeaponModePtr& mode) {
    // The name is compared with the muzzle's, not the weapon's, so a weapon with several muzzles
    // can have any of them selected.
    if (!wic::SameName(wic::MuzzleNameOf(mode), name)) return false;
    slot->weapons->SelectWeapon(mode, false);
    // Told after the selection, so the owner sees the new weapon when it reacts.
    owner->OnWeaponsChanged();
    return true;
  });
  return GameValue();
}

GameValue LoadTurretMagazine(GameState* state, const GameValue& vehicleValue, const GameValue& record) {
  Transport* const vehicle = wic::TransportOf(vehicleValue);
  if (vehicle == nullptr || record.GetType() != GameArray) return GameValue();
  const GameArrayType& elements = record.GetArray();
  if (elements.Size() != 3) return GameValue();
  // An empty path is refused before its elements are checked.
  if (elements[0].GetType() != GameArray || elements[0].GetArray().Size() == 0) return GameValue();
  // A muzzle of another type is read as empty and ends the command quietly on the next line,
  // without a type error.
  const RString muzzleName = elements[1].GetType() == GameString ? elements[1].GetString() : RString();
  // A mode without a muzzle name also yields an empty string, which an empty request would match.
  if (muzzleName.GetLength() == 0) return GameValue();
  const std::optional<wic::TurretPath> path = wic::CheckedPath(*state, elements[0].GetArray());
  if (!path) return GameValue();
  // [-1] names no turret here.
  const std::optional<wic::ArmedSlot> slot = wic::SlotAlong(*vehicle, *path, false);
  if (!slot) return GameValue();
  const RString magazineName = elements[2].GetType() == GameString ? elements[2].GetString() : RString();
  // Two nested walks: the outer finds the first mode of the muzzle, the inner the first magazine
  // of the class. The outer one stops at its match even when no magazine fits, so later modes of
  // the same muzzle are not tried.
  slot->weapons->ForEachWeaponWithFunctor([&](const WeaponModePtr& mode) {
    if (!wic::SameName(wic::MuzzleNameOf(mode), muzzleName)) return false;
    slot->weapons->ForEachMagazine([&](EntityAI& magazine) {
      if (!wic::SameName(wic::ClassNameOf(magazine), magazineName)) return false;
      // The load is requested through the owner, which gets the slot, the mode and the magazine to
      // join.
      slot->owner->RequestMuzzleLoad(*slot->weapons, mode, magazine, false);
      return true;
    });
    return true;
  });
  return GameValue();
}
