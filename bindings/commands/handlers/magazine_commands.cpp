/*
 * Turns script values into magazines or weapon chambers and lets scripts read, add, replace or
 * remove the cartridges in them. Each command first resolves its left operand, through
 * MagazineOperand or MuzzleFromValue, and gives up with an empty or negative result when that
 * yields nothing. The adding and replacing commands then share AddScriptCartridges, which checks
 * the script's array and hands each usable cartridge to a callback that knows the target's limit.
 * The list is changed in place first and the network request is made afterwards, so that the
 * request is built from the new contents. The Ex setters differ from the adders only in emptying
 * the target beforehand.
 */
#include "bindings/commands/handlers/magazine_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "entities/entity_ai.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/commands/handlers/cartridge_command_seams.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_state.h"
#include "game/inventory/cartridge_list.h"
#include "game/inventory/magazine.h"
#include "game/weapons/ammunition/ammo_type.h"

namespace magazine_commands {
namespace {

// Null when the value leads to no entity or to one of another kind. The kind test has to come
// before the static_cast, which checks nothing itself.
Magazine* MagazineOperand(const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  return entity != nullptr && entity->IsKindOf(NetworkObjectKind::Magazine) ? static_cast<Magazine*>(entity) : nullptr;
}

// The pair has the order that AddScriptCartridges reads, so a list read by one command can be
// passed to another. A cartridge without ammunition gets an empty class name but keeps its number.
GameValue CartridgeValue(const Cartridge& cartridge) {
  GameArrayType pair;
  pair.Realloc(2);
  pair.Add(GameValue(cartridge.ammo != nullptr ? cartridge.ammo->GetClassName() : RString()));
  pair.Add(GameValue(cartridge.value));
  return GameValue(std::move(pair));
}

GameValue ListValue(const AutoArray<Cartridge>& cartridges) {
  GameArrayType list;
  list.Realloc(cartridges.Size());
  for (const Cartridge& cartridge : cartridges) list.Add(CartridgeValue(cartridge));
  return GameValue(std::move(list));
}

// The loop stops at the end of the shorter text, and the last comparison is true only if both
// ended together: "Ab" against "abc" compares the terminator with 'c' and fails. The casts to
// unsigned char are needed because tolower is undefined for negative char values.
bool SameTextIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}

// A non-null chamber implies that weapon is set and index is in range, so callers test chamber
// alone. With a null chamber, index may still hold the out-of-range number a script gave.
struct MuzzleOperand {
  EntityAI* weapon = nullptr;
  int32_t index = -1;
  CartridgeList* chamber = nullptr;
};

// [weapon, muzzle index or muzzle class name]; no chamber for anything
// else. An index is truncated toward zero, a name matched without regard
// to case.
MuzzleOperand MuzzleFromValue(GameState& state, const GameValue& value) {
  MuzzleOperand found;
  if (value.GetType() != GameArray) return found;
  const GameArrayType& elements = value.GetArray();
  if (elements.Size() != 2) return found;
  if (!CheckType(state, elements[0], GameObject)) return found;
  const GameValue& muzzle = elements[1];
  // Tested before the weapon is resolved, so a muzzle of the wrong type is reported even when the
  // object is null or no weapon.
  if (muzzle.GetType() != GameScalar && muzzle.GetType() != GameString) {
    ReportTypeMismatch(state, muzzle, GameScalar);
    return found;
  }
  EntityAI* const weapon = GameValueToWorldEntityAI(elements[0]);
  if (weapon == nullptr || !weapon->IsKindOf(NetworkObjectKind::Weapon)) return found;
  found.weapon = weapon;
  ScriptWeaponChambers& chambers = TheScriptWeaponChambers();
  const int32_t count = chambers.MuzzleCount(*weapon);
  if (muzzle.GetType() == GameScalar) {
    const float index = std::trunc(muzzle.GetScalar());
    // Written as a negated range test so that NaN, for which both comparisons are false, is turned
    // away too. With two muzzles, 1.9 gives index 1, -0.5 truncates to zero and gives 0, and 2 is
    // refused.
    if (!(index >= 0.0f && index < static_cast<float>(count))) {
      // Converting a float outside the int32_t range is undefined, so only finite values below 1e9
      // in size are converted; others leave -1.
      found.index = std::isfinite(index) && std::fabs(index) < 1e9f ? static_cast<int32_t>(index) : -1;
      return found;
    }
    found.index = static_cast<int32_t>(index);
  } else {
    const RString name = muzzle.GetString();
    // The test on found.index ends the loop at the first match, so the lower index wins if two
    // muzzles share a name.
    for (int32_t i = 0; i < count && found.index < 0; ++i) {
      if (SameTextIgnoringCase(chambers.MuzzleClassName(*weapon, i).CStr(), name.CStr())) found.index = i;
    }
    if (found.index < 0) return found;
  }
  found.chamber = chambers.Chamber(*weapon, found.index);
  return found;
}

// Walks the script's cartridges once, in order, adding each through `add`
// (false when the list is full). A cartridge whose name is no ammunition
// class, or whose damage is no finite number, is skipped; an element that
// is no array ends the walk with its TYPE. The count added, and whether the
// walk ran to its end.
struct AddOutcome {
  int32_t added = 0;
  bool complete = true;
};

AddOutcome AddScriptCartridges(GameState& state, const GameArrayType& elements,
                               const std::function<bool(const Cartridge&)>& add) {
  AddOutcome outcome;
  for (const GameValue& element : elements) {
    if (!CheckType(state, element, GameArray)) {
      outcome.complete = false;
      return outcome;
    }
    const GameArrayType& pair = element.GetArray();
    if (pair.Size() < 2) continue;
    // Unlike an element that is no array, a pair with a wrong member type only loses that one
    // cartridge, and the walk goes on.
    if (!CheckType(state, pair[0], GameString) || !CheckType(state, pair[1], GameScalar)) continue;
    const float damage = pair[1].GetScalar();
    if (!std::isfinite(damage)) continue;
    EntityType* const type = GVehicleTypeBank().New(pair[0].GetString().CStr());
    auto* const ammo = dynamic_cast<AmmoType*>(type);
    // Covers both a null type and a type that exists but is no ammunition, since dynamic_cast
    // gives null for each.
    if (ammo == nullptr) continue;
    // A refused cartridge does not stop the walk: with room for 3 and 5 valid cartridges the
    // result is 3, and the last two elements are still checked.
    if (add(Cartridge{damage, Ref<ObjectType>(ammo)})) ++outcome.added;
  }
  return outcome;
}

// Returns -1 if the operand is no array, and otherwise the number added, which is 0 when nothing
// fitted or nothing was usable.
GameValue AddToMagazine(GameState& state, Magazine& magazine, const GameValue& cartridges) {
  if (!CheckType(state, cartridges, GameArray)) return GameValue(-1.0f);
  const AddOutcome outcome = AddScriptCartridges(
      state, cartridges.GetArray(), [&magazine](const Cartridge& cartridge) { return magazine.AddCartridge(cartridge); });
  // Depends on the walk reaching its end, not on the count. An empty array completes it as well,
  // which is how SetMagazineAmmoEx with [] gets the emptied magazine sent.
  if (outcome.complete) {
    ScriptCartridgeNetwork& network = TheScriptCartridgeNetwork();
    network.AskForSetMagazineAmmo(magazine);
    network.MarkObjectDirty(magazine);
  }
  return GameValue(static_cast<float>(outcome.added));
}

// Requires a muzzle with a non-null chamber, which both callers check before the call.
GameValue AddToChamber(GameState& state, const MuzzleOperand& muzzle, const GameValue& cartridges) {
  if (!CheckType(state, cartridges, GameArray)) return GameValue(-1.0f);
  CartridgeList& chamber = *muzzle.chamber;
  const int32_t size = TheScriptWeaponChambers().ChamberSize(*muzzle.weapon, muzzle.index);
  const AddOutcome outcome = AddScriptCartridges(state, cartridges.GetArray(), [&](const Cartridge& cartridge) {
    // The count is read again for each cartridge because the list grows during the walk. With size
    // 1 and an empty chamber, two cartridges give a result of 1.
    if (chamber.Count() >= size) return false;
    chamber.Add(cartridge);
    return true;
  });
  if (outcome.complete) TheScriptCartridgeNetwork().AskForSetChamberAmmo(*muzzle.weapon, muzzle.index, chamber);
  return GameValue(static_cast<float>(outcome.added));
}

}  // namespace
}  // namespace magazine_commands

GameValue MagazineAmmo(GameState*, const GameValue& value) {
  const Magazine* const magazine = magazine_commands::MagazineOperand(value);
  return GameValue(magazine != nullptr ? static_cast<float>(magazine->GetAmmoCount()) : 0.0f);
}

GameValue MaxMagazineAmmo(GameState*, const GameValue& value) {
  const Magazine* const magazine = magazine_commands::MagazineOperand(value);
  return GameValue(magazine != nullptr ? static_cast<float>(magazine->Capacity()) : 0.0f);
}

GameValue MagazineAmmoEx(GameState*, const GameValue& value) {
  const Magazine* const magazine = magazine_commands::MagazineOperand(value);
  if (magazine == nullptr) return GameValue(GameArrayType());
  return magazine_commands::ListValue(magazine->Cartridges().items);
}

GameValue MagazineRemoveBullet(GameState*, const GameValue& value) {
  Magazine* const magazine = magazine_commands::MagazineOperand(value);
  if (magazine == nullptr) return GameValue(GameArrayType());
  // Taken before the request is made, so the request sees the shortened list. An empty result
  // still passes through the sending lines below.
  const Cartridge taken = magazine->TakeTopCartridge();
  ScriptCartridgeNetwork& network = TheScriptCartridgeNetwork();
  network.AskForSetMagazineAmmo(*magazine);
  network.MarkObjectDirty(*magazine);
  if (taken.ammo == nullptr) return GameValue(GameArrayType());
  return magazine_commands::CartridgeValue(taken);
}

GameValue SetMagazineAmmo(GameState* state, const GameValue& value, const GameValue& count) {
  if (!CheckServerRole(*state, "setMagazineAmmo")) return GameValue();
  Magazine* const magazine = magazine_commands::MagazineOperand(value);
  if (magazine == nullptr) return GameValue(0.0f);
  const float wanted = count.GetScalar();
  // NaN has to be stopped here, as std::clamp would let it through.
  if (!std::isfinite(wanted)) return GameValue();
  // With a capacity of 30, 45 becomes 30 and -3 becomes 0. Clamping before rounding keeps the
  // float within what an integer can hold.
  const float held = std::clamp(wanted, 0.0f, static_cast<float>(magazine->Capacity()));
  magazine->SetAmmoCount(RoundToInt(held));
  TheScriptCartridgeNetwork().AskForSetMagazineAmmo(*magazine);
  return GameValue();
}

GameValue AddMagazineAmmoEx(GameState* state, const GameValue& value, const GameValue& cartridges) {
  if (!CheckServerRole(*state, "AddMagazineAmmoEx")) return GameValue(-1.0f);
  Magazine* const magazine = magazine_commands::MagazineOperand(value);
  if (magazine == nullptr) return GameValue(-1.0f);
  return magazine_commands::AddToMagazine(*state, *magazine, cartridges);
}

GameValue SetMagazineAmmoEx(GameState* state, const GameValue& value, const GameValue& cartridges) {
  if (!CheckServerRole(*state, "SetMagazineAmmoEx")) return GameValue(-1.0f);
  Magazine* const magazine = magazine_commands::MagazineOperand(value);
  if (magazine == nullptr) return GameValue(-1.0f);
  // Emptied first, so the new cartridges start at the bottom and the full capacity is open to
  // them.
  magazine->SetAmmoCount(0);
  return magazine_commands::AddToMagazine(*state, *magazine, cartridges);
}

GameValue WeaponAmmoEx(GameState* state, const GameValue& weaponMuzzle) {
  const magazine_commands::MuzzleOperand muzzle = magazine_commands::MuzzleFromValue(*state, weaponMuzzle);
  if (muzzle.chamber == nullptr) return GameValue(GameArrayType());
  return magazine_commands::ListValue(muzzle.chamber->items);
}

GameValue AddWeaponAmmoEx(GameState* state, const GameValue& weaponMuzzle, const GameValue& cartridges) {
  if (!CheckServerRole(*state, "AddWeaponAmmoEx")) return GameValue(-1.0f);
  const magazine_commands::MuzzleOperand muzzle = magazine_commands::MuzzleFromValue(*state, weaponMuzzle);
  if (muzzle.chamber == nullptr) return GameValue(-1.0f);
  return magazine_commands::AddToChamber(*state, muzzle, cartridges);
}

GameValue SetWeaponAmmoEx(GameState* state, const GameValue& weaponMuzzle, const GameValue& cartridges) {
  if (!CheckServerRole(*state, "SetWeaponAmmoEx")) return GameValue(-1.0f);
  const magazine_commands::MuzzleOperand muzzle = magazine_commands::MuzzleFromValue(*state, weaponMuzzle);
  if (muzzle.chamber == nullptr) return GameValue(-1.0f);
  muzzle.chamber->RemoveFromTop(-1);
  return magazine_commands::AddToChamber(*state, muzzle, cartridges);
}

GameValue WeaponeRemoveBullet(GameState* state, const GameValue& weaponMuzzle) {
  const magazine_commands::MuzzleOperand muzzle = magazine_commands::MuzzleFromValue(*state, weaponMuzzle);
  if (muzzle.chamber == nullptr) return GameValue(GameArrayType());
  // A copy, because the cartridge leaves the list before its value is built for the script.
  const Cartridge current = muzzle.chamber->GetCurrent();
  GameValue result(GameArrayType{});
  if (current.ammo != nullptr) {
    muzzle.chamber->RemoveFromTop(1);
    result = magazine_commands::CartridgeValue(current);
  }
  TheScriptCartridgeNetwork().AskForSetChamberAmmo(*muzzle.weapon, muzzle.index, *muzzle.chamber);
  return result;
}
