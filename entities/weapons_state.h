#pragma once
// A holder's weapons as the entity layer keeps them: the holder interface a
// person implements, the weapons state with its current weapon mode, and
// what both ask of the weapons layer. Weapons (their muzzles, modes,
// magazines, fire effects and reloading) belong to that layer, which
// answers through `WeaponItems`; until it installs its answer only entities
// of the weapon and magazine classes are such, no weapon has a mode or is
// loaded, a reload does nothing and the state saves nothing.

#include <cstdint>
#include <optional>

#include "banks/streams/load_save_error.h"
#include "core/ref_count.h"
#include "entities/entity_type.h"
#include "entities/weapon_animation_sources.h"
#include "network/messages/network_links.h"

class EntityAI;
class ParamArchive;
class WeaponsState;
struct WeaponMode;

// What a holder of weapons offers the weapons layer: its inventory's add,
// removal and test of an item, and its weapons state.
class IWeaponsHolder {
 public:
  virtual ~IWeaponsHolder() = default;
  virtual EntityAI& WeaponsOwner() = 0;
  virtual bool AddWeaponItem(EntityAI& item) = 0;
  virtual bool RemoveWeaponItem(EntityAI& item) = 0;
  virtual bool CanAddWeaponItem(EntityAI& item) = 0;
  virtual WeaponsState& GetWeaponsState() = 0;
  virtual const WeaponsState& GetWeaponsState() const = 0;
};

// The weapon, muzzle and mode the holder fires with.
struct WeaponMode {
  EntityAI* weapon = nullptr;
  int32_t muzzle = -1;
  int32_t mode = -1;
  bool IsValid() const { return weapon != nullptr && muzzle >= 0 && mode >= 0; }
};

// What the entity layer asks of the weapons layer about a weapon or a
// magazine item. The stand-in takes an item's own word for being a weapon
// or a magazine (its network class) and knows nothing else of it.
class WeaponItems {
 public:
  virtual ~WeaponItems() = default;
  virtual bool IsWeapon(const EntityAI& item) const;
  virtual bool IsMagazine(const EntityAI& item) const;
  // The weapon or magazine type of a class name, for the types that list
  // them; null for a name that is none (the stand-in knows none).
  virtual Ref<EntityType> FindWeaponType(const char* className) const { return Ref<EntityType>(); }
  virtual Ref<EntityType> FindMagazineType(const char* className) const { return Ref<EntityType>(); }
  // The weapon's selected muzzle; -1 for none.
  virtual int32_t CurrentMuzzle(const EntityAI& weapon) const { return -1; }
  // The value of the muzzle's current mode; -1 without one.
  virtual int32_t CurrentModeValue(const EntityAI& weapon, int32_t muzzle) const { return -1; }
  virtual bool CanFire(const EntityAI& weapon, int32_t muzzle, int32_t mode) const { return false; }
  // The first mode of the state's holder that can be used; the empty mode
  // for none. The stand-in knows no modes: it answers none, said once.
  virtual WeaponMode FirstUsableMode(const WeaponsState& state) const;
  virtual bool IsLoaded(const EntityAI& weapon, int32_t muzzle) const { return false; }
  virtual bool AcceptsMagazine(const EntityAI& weapon, int32_t muzzle, const EntityAI& magazine) const {
    return false;
  }
  // Whether one of the holder's weapons is of the type.
  virtual bool HoldsWeaponOfType(const WeaponsState& state, const EntityType& weaponType) const { return false; }
  // What the weapon animations read of the mode's muzzle; none without.
  virtual std::optional<WeaponMuzzleAnimation> MuzzleAnimationValues(const WeaponMode& mode) const {
    return std::nullopt;
  }
  // The server's reload, done at once.
  virtual void Reload(EntityAI& weapon, int32_t muzzle, EntityAI& magazine) {}
  // The fire effects the holder's type names.
  virtual void LoadFireEffects(WeaponsState& state, const EntityType& type) {}
  // The state's own part of a saved game, after the holder's.
  virtual LSError SerializeState(WeaponsState& state, ParamArchive& archive) { return LSOK; }
};

// The installed answer, or the stand-in; never null.
WeaponItems& CurrentWeaponItems();
// Installing null goes back to the stand-in.
void InstallWeaponItems(WeaponItems* items);

class WeaponsState {
 public:
  explicit WeaponsState(IWeaponsHolder& holder) : holder_(holder) {}
  WeaponsState(const WeaponsState&) = delete;
  WeaponsState& operator=(const WeaponsState&) = delete;

  IWeaponsHolder& Holder() const { return holder_; }
  // Invalid without a mode, or once its weapon is gone.
  WeaponMode CurrentMode() const;
  // Only a weapon the weapons layer knows, with a muzzle and a mode;
  // false (the mode unchanged) otherwise.
  bool SelectMode(EntityAI* weapon, int32_t muzzle, int32_t mode);
  // The current mode again while its weapon is still a weapon; else the
  // empty mode.
  void ReselectMode();
  // The current mode kept while it is valid, else the first usable one;
  // the empty mode when there is none.
  void SelectValidMode();
  void ClearMode();
  void LoadFireEffects(const EntityType& type) { CurrentWeaponItems().LoadFireEffects(*this, type); }
  LSError Serialize(ParamArchive& archive) { return CurrentWeaponItems().SerializeState(*this, archive); }

 private:
  IWeaponsHolder& holder_;
  // A link: the weapon may be deleted while selected.
  NetworkTrackerRef weapon_;
  int32_t muzzle_ = -1;
  int32_t mode_ = -1;
};
