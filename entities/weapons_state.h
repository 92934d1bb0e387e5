#pragma once
// A holder's weapons as the entity layer keeps them: the weapon-mode
// reference every weapon operation passes, the holder interface a person,
// a vehicle and a turret implement, the per-holder weapons state, and the
// weapons interface through which all of them reach what only the weapons
// layer knows (weapon and muzzle types, modes, magazines, reloading).
// Until that layer installs its answer only entities of the weapon and
// magazine classes are such, no weapon has a mode, nothing can fire and
// there is nothing to reload.

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "config/serialize_class.h"
#include "core/ref_count.h"
#include "core/math/vector3.h"
#include "core/time.h"
#include "entities/entity_type.h"
#include "entities/entity_user_actions.h"
#include "entities/shot_launch.h"
#include "entities/weapon_animation_sources.h"
#include "entities/weapon_fire_effects.h"
#include "objects/object_link.h"

class EntityAI;
class EntityAIFull;
class AmmoType;
class MuzzleType;
class Object;
class ParamArchive;
class ParamEntry;
class Person;
class SoundPars;
class WeaponsState;
struct TurretContext;
struct TurretContextEx;

// A call on each item or mode without owning the callable: the walks run
// every frame for every armed entity, so they make no function object.
template <class Arg>
class WeaponVisit {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, WeaponVisit>>>
  WeaponVisit(F&& f)  // NOLINT(google-explicit-constructor): passed as a lambda
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* object, Arg arg) -> bool { return (*static_cast<std::remove_reference_t<F>*>(object))(arg); }) {}
  bool operator()(Arg arg) const { return call_(object_, arg); }

 private:
  void* object_;
  bool (*call_)(void*, Arg);
};

class WeaponModePtr;
class LODShape;

// What a vehicle's missile proxies need of a magazine: whether its
// ammunition is a guided missile (simulation 2 with a control range of at
// least 10), the first proxy it fills ("maverickweaponIndexOffset"), the
// type's "count", the rounds it holds and the missile's proxy model (null
// when it has none).
struct MissileMagazineFacts {
  bool guidedMissile = false;
  int32_t firstProxy = 0;
  int32_t typeCount = 0;
  int32_t loaded = 0;
  const LODShape* proxyShape = nullptr;
};

// Each answers true to stop the walk; a filter answers true to accept.
using WeaponItemVisit = WeaponVisit<EntityAI&>;
using WeaponModeVisit = WeaponVisit<const WeaponModePtr&>;

// One firing mode of one muzzle of one weapon. The weapon is a weak link:
// once the weapon is gone the mode is no longer valid and every accessor
// answers its fallback.
class WeaponModePtr : public SerializeClass {
 public:
  WeaponModePtr() = default;
  WeaponModePtr(EntityAI* weapon, int32_t muzzleIndex, int32_t modeIndex);

  // Null once the weapon is gone.
  EntityAI* GetWeapon() const;
  bool IsValid() const { return GetWeapon() != nullptr && muzzle >= 0 && mode >= 0; }
  // No weapon and both indices -1: an archive leaves it out.
  bool IsDefault() const { return weapon.Get() == nullptr && muzzle == -1 && mode == -1; }
  bool IsDefaultValue(ParamArchive&) const override { return IsDefault(); }
  // "weapon", "muzzle" and "mode".
  LSError Serialize(ParamArchive& archive) override;
  void LoadDefaultValues(ParamArchive&) override { Reset(); }
  void Reset();
  // The same weapon object, muzzle and mode.
  bool operator==(const WeaponModePtr& other) const;
  bool operator!=(const WeaponModePtr& other) const { return !(*this == other); }

  // Answered by the weapons layer, with the fallbacks named.
  // Whether the mode record says so; true without a record.
  bool IsShownToPlayer() const;
  // Whether the next cartridge cannot be fired; the mode must be valid.
  bool CannotFire() const;
  // Takes the mode's cartridges per shot off the magazine; the count taken.
  int32_t TakeRounds() const;
  // 0 without a muzzle.
  int32_t GetDiscreteDistanceIndex() const;
  // Nothing without a muzzle.
  void SetBowDraw(float value) const;
  // One step of a reload action on the muzzle: the phase the action should
  // jump to, or -1. `done` (may be null) is set once the magazine went in.
  float UpdateReloadPhase(float phase, EntityAIFull* man, bool* done, float attachPhase, bool chamber,
                          int32_t slot) const;

  // A one-off sound of the mode (a reload's) at the entity's weapon, else
  // at the weapon itself, a little detuned; the slot's weapons state keeps
  // it as its second sound. Nothing for an empty name.
  void PlaySound(EntityAIFull* entity, const TurretContextEx& context, const SoundPars& pars) const;

  // The weapon's `OLink`; the indices into the weapon type's muzzle types
  // and that muzzle type's modes.
  ObjectLink weapon;
  int32_t muzzle = -1;
  int32_t mode = -1;
};

// What the owner of weapons offers its weapons state: where its weapons
// and magazines are and which mode is current. A person's weapons are the
// items of its inventory; a vehicle position's and a turret's are its own
// lists.
class IWeaponsHolder {
 public:
  virtual ~IWeaponsHolder() = default;
  // The entity the weapons belong to (for a turret its vehicle).
  virtual EntityAI& WeaponsOwner() = 0;

  // Run once after the default magazines and weapons were added.
  virtual void PrepareWeapons() {}
  // Each weapon the owner can use; true at the first call that answers true.
  virtual bool ForEachWeapon(WeaponItemVisit visit) const = 0;
  // False when refused.
  virtual bool AddWeapon(EntityAI& weapon) = 0;
  virtual bool RemoveWeaponByName(const char* className) = 0;
  // The weapons the filter accepts.
  virtual bool RemoveAllWeapons(WeaponItemVisit accept) = 0;
  virtual bool RemoveAllWeaponsQuietly() = 0;
  virtual bool ForEachMagazine(WeaponItemVisit visit) const = 0;
  virtual bool AddMagazine(EntityAI& magazine) = 0;
  // Takes the item out of the owner's inventory.
  virtual bool RemoveItem(EntityAI& item) = 0;
  virtual bool RemoveMagazineByName(const char* className) = 0;
  virtual bool RemoveMagazines(WeaponItemVisit accept) = 0;
  // The empty mode without one.
  virtual void GetCurrentWeapon(WeaponModePtr& out) const = 0;
  virtual void SetCurrentWeapon(const WeaponModePtr& mode) = 0;
  // A turret's reflector lights go when its weapon sounds are released;
  // other holders have none.
  virtual void ClearReflectorLights() {}
};

// A weapon sound the state ties to itself while it plays.
class WeaponStateSound {
 public:
  virtual ~WeaponStateSound() = default;
  virtual void MoveTo(const Vector3& position, const Vector3& speed) = 0;
  virtual void Stop() = 0;
};

class WeaponsState {
  // First, with the forced-fire mode next: the weapon step of every armed
  // entity reads both each frame.
  IWeaponsHolder& holder_;

 public:
  explicit WeaponsState(IWeaponsHolder& holder);
  ~WeaponsState();
  WeaponsState(const WeaponsState&) = delete;
  WeaponsState& operator=(const WeaponsState&) = delete;

  IWeaponsHolder& Holder() const { return holder_; }

  // --- the current mode, held by the holder ---
  void GetCurrentWeapon(WeaponModePtr& out) const { holder_.GetCurrentWeapon(out); }
  WeaponModePtr CurrentWeapon() const;
  void SetCurrentWeapon(const WeaponModePtr& mode) { holder_.SetCurrentWeapon(mode); }
  // With `force`, or when the mode is another: the old mode's burst ends
  // and the mode becomes current.
  void SelectWeapon(const WeaponModePtr& mode, bool force);
  void SelectCounterMeasures(const WeaponModePtr& mode, bool force);

  // --- walks ---
  bool ForEachWeapon(WeaponItemVisit visit) const { return holder_.ForEachWeapon(visit); }
  bool ForEachMagazine(WeaponItemVisit visit) const { return holder_.ForEachMagazine(visit); }
  // One mode (index 0) per muzzle that has a mode, of each weapon.
  bool ForEachWeaponWithFunctor(WeaponModeVisit visit) const;
  // Every mode of every such muzzle.
  bool ForEachWeaponMode(WeaponModeVisit visit) const;
  bool HasAnyWeapon() const;
  // A copy of the mode when it is valid and its weapon is one of the
  // holder's; the empty mode otherwise.
  WeaponModePtr FindOwnedWeaponMode(const WeaponModePtr& mode) const;
  bool HoldsWeaponOfType(const EntityType& type) const;

  // --- choosing ---
  WeaponModePtr GetNextWeaponMode(EntityAIFull* owner, const WeaponModePtr& mode) const;
  WeaponModePtr ChooseBestWeaponMode(EntityAIFull* owner) const;
  bool IsOutOfAmmo(const WeaponModePtr& mode) const;
  WeaponModePtr ValidOrFirstMode(const WeaponModePtr& mode) const;
  WeaponModePtr SelectFirstCounterMeasures(EntityAIFull* owner);
  bool RemoveItem(EntityAI& item) { return holder_.RemoveItem(item); }
  // In the frame `frame` (the simulation's frame number) up to
  // `mGunFireUntilFrame`, or within 50 ms of `mGunFireTime`.
  bool IsFiringRecently(int32_t frame) const;

  // --- optics ---
  void CycleOpticsMode(EntityAIFull* owner);
  bool CycleVisionMode();
  bool HasVisionModes() const;
  int32_t GetVisionModeCount() const;
  // False (both unchanged) without a valid current mode.
  bool GetVisionModeState(int32_t& visionMode, int32_t& flirIndex) const;

  // --- adding and removing ---
  bool AddMagazine(EntityAIFull* owner, EntityAI& magazine, bool autoLoad);
  bool AddWeapon(EntityAIFull* owner, EntityAI& weapon, bool loadMagazines, bool notify);
  bool AddMagazineByName(EntityAIFull* owner, const char* className, std::optional<int32_t> count = std::nullopt);
  bool AddWeaponByName(EntityAIFull* owner, const char* className, bool loadMagazines, bool notify);
  void RemoveAllWeapons(EntityAIFull* owner, bool quietly);
  bool RemoveMagazineByName(const char* className) { return holder_.RemoveMagazineByName(className); }
  bool RemoveMagazinesByName(const char* className);
  bool RemoveWeaponByName(EntityAIFull* owner, const char* className, bool reselect);
  // Each muzzle without a magazine that an automatic reload fills; the
  // first such mode goes to `loaded`.
  void LoadEmptyMuzzles(EntityAIFull* owner, WeaponModePtr& loaded, bool instant);

  // Creates the owner type's default magazines and weapons (with
  // `create`), prepares the holder and loads the fire effects.
  void LoadFireEffects(const EntityType& ownerType, EntityAIFull* owner, bool create);
  LSError Serialize(EntityAIFull* owner, ParamArchive& archive);

  WeaponModePtr forceFireWeapon;
  std::unique_ptr<WeaponStateSound> weaponSound;
  std::unique_ptr<WeaponStateSound> secondSound;
  WeaponModePtr currentCounterMeasures;
  // The gun fire, gun clouds, muzzle light and machine-gun clouds.
  std::unique_ptr<WeaponFireEffects> fireEffects;
  int32_t mGunFireUntilFrame = 0;
  Time mGunFireTime{-2147483647};
  int32_t mGunFirePhase = 0;
  ObjectLink lastShot;
  Time lastShotTime;
};

// One muzzle a weapon wants reloaded, with its current mode; `chamber`
// when it wants a single cartridge rather than a magazine.
struct MuzzleReloadRequest {
  int32_t muzzle = -1;
  int32_t mode = -1;
  bool chamber = false;
};

// What the entity layer asks of the weapons layer. The stand-in takes an
// item's own word for being a weapon or a magazine (its network class) and
// knows nothing else: no weapon has a mode or a muzzle, nothing fires and
// nothing is loaded.
class WeaponItems {
 public:
  virtual ~WeaponItems() = default;
  virtual bool IsWeapon(const EntityAI& item) const;
  virtual bool IsMagazine(const EntityAI& item) const;
  // The weapon or magazine type of a class name, for the types that list
  // them; null for a name that is none (the stand-in knows none).
  virtual Ref<EntityType> FindWeaponType(const char* className) const { return Ref<EntityType>(); }
  virtual Ref<EntityType> FindMagazineType(const char* className) const { return Ref<EntityType>(); }
  // The longest range the weapons of a type class's "weapons" can shoot:
  // the largest "maxRange" of a fire mode of a muzzle that takes a
  // magazine; 0 without one (the stand-in knows no weapon).
  virtual float MaxWeaponRange(const ParamEntry& typeClass) const { return 0.0f; }

  // --- a weapon's muzzles and modes ---
  // The weapon's selected muzzle; -1 for none.
  virtual int32_t CurrentMuzzle(const EntityAI& weapon) const { return -1; }
  // The muzzle's current mode; -1 without one.
  virtual int32_t CurrentModeValue(const EntityAI& weapon, int32_t muzzle) const { return -1; }
  // The weapon's current muzzle and that muzzle's mode become these.
  virtual void SetCurrentMuzzleAndMode(EntityAI& weapon, int32_t muzzle, int32_t mode) {}
  virtual bool CanFire(const EntityAI& weapon, int32_t muzzle, int32_t mode) const { return false; }
  virtual bool IsLoaded(const EntityAI& weapon, int32_t muzzle) const { return false; }
  virtual bool AcceptsMagazine(const EntityAI& weapon, int32_t muzzle, const EntityAI& magazine) const {
    return false;
  }
  // What the weapon animations read of the mode's muzzle; none without.
  virtual std::optional<WeaponMuzzleAnimation> MuzzleAnimationValues(const WeaponModePtr& mode) const {
    return std::nullopt;
  }
  // Whether removing all weapons takes the item: the stand-in takes every
  // item; the weapons layer keeps the weapon kinds of type flags 17 to 20.
  virtual bool RemovedWithAllWeapons(const EntityAI& item) const { return true; }
  // The server's reload, done at once.
  virtual void Reload(EntityAI& weapon, int32_t muzzle, EntityAI& magazine) {}

  // --- a weapon mode's accessors (see WeaponModePtr) ---
  virtual bool IsShownToPlayer(const WeaponModePtr& mode) const { return true; }
  virtual bool CannotFire(const WeaponModePtr& mode) const { return true; }
  virtual int32_t TakeRounds(const WeaponModePtr& mode) const { return 0; }
  virtual int32_t GetDiscreteDistanceIndex(const WeaponModePtr& mode) const { return 0; }
  // How far the mode's next round, fired from the origin at `aim`, falls
  // below it, when the mode's muzzle has a ballistics computer; none
  // without a computer or a round.
  virtual std::optional<float> BallisticsComputerDrop(const WeaponModePtr& mode, const Vector3& aim) const {
    return std::nullopt;
  }
  // None for an item that is no magazine.
  virtual std::optional<MissileMagazineFacts> MissileMagazineOf(const EntityAI& magazine) const { return std::nullopt; }
  virtual void SetBowDraw(const WeaponModePtr& mode, float value) const {}
  virtual float UpdateReloadPhase(const WeaponModePtr& mode, float phase, EntityAIFull* man, bool* done,
                                  float attachPhase, bool chamber, int32_t slot) const {
    return -1.0f;
  }
  // The mode's muzzle stops its burst.
  virtual void EndBurst(const WeaponModePtr& mode) const {}

  // --- the weapons state's operations ---
  virtual bool ForEachWeaponWithFunctor(const WeaponsState& state, WeaponModeVisit visit) const { return false; }
  virtual bool ForEachWeaponMode(const WeaponsState& state, WeaponModeVisit visit) const { return false; }
  virtual bool HasAnyWeapon(const WeaponsState& state) const { return false; }
  // Said once: the stand-in knows no modes.
  virtual WeaponModePtr GetNextWeaponMode(const WeaponsState& state, EntityAIFull* owner,
                                          const WeaponModePtr& mode) const;
  virtual WeaponModePtr ChooseBestWeaponMode(const WeaponsState& state, EntityAIFull* owner) const;
  virtual bool IsOutOfAmmo(const WeaponsState& state, const WeaponModePtr& mode) const { return true; }
  virtual WeaponModePtr ValidOrFirstMode(const WeaponsState& state, const WeaponModePtr& mode) const {
    return mode.IsValid() ? mode : WeaponModePtr();
  }
  virtual WeaponModePtr SelectFirstCounterMeasures(WeaponsState& state, EntityAIFull* owner) const {
    return WeaponModePtr();
  }
  virtual void CycleOpticsMode(WeaponsState& state, EntityAIFull* owner) const {}
  virtual bool CycleVisionMode(WeaponsState& state) const { return false; }
  virtual bool HasVisionModes(const WeaponsState& state) const { return false; }
  virtual int32_t GetVisionModeCount(const WeaponsState& state) const { return 0; }
  virtual bool GetVisionModeState(const WeaponsState& state, int32_t& visionMode, int32_t& flirIndex) const {
    return false;
  }
  virtual bool AddMagazine(WeaponsState& state, EntityAIFull* owner, EntityAI& magazine, bool autoLoad) const;
  virtual bool AddWeapon(WeaponsState& state, EntityAIFull* owner, EntityAI& weapon, bool loadMagazines,
                         bool notify) const;
  // Said once: the stand-in makes no weapon or magazine.
  virtual bool AddMagazineByName(WeaponsState& state, EntityAIFull* owner, const char* className,
                                 std::optional<int32_t> count) const;
  virtual bool AddWeaponByName(WeaponsState& state, EntityAIFull* owner, const char* className,
                               bool loadMagazines, bool notify) const;
  virtual void LoadEmptyMuzzles(WeaponsState& state, EntityAIFull* owner, WeaponModePtr& loaded,
                                bool instant) const {}
  // The owner type's default magazines and weapons, made and added.
  virtual void CreateDefaultWeapons(WeaponsState& state, const EntityType& ownerType, EntityAIFull* owner) const {}

  // --- the weapon-slot functors, run over the entity's slots ---
  virtual bool HasWeapons(EntityAIFull& entity) const { return false; }
  virtual float GetAmmoHit(EntityAIFull& entity) const { return 0.0f; }
  virtual float GetMaxAmmoHit(EntityAIFull& entity) const { return 0.0f; }
  // The least fullness of a magazine times 1.5, from `start`.
  virtual float RearmMinimum(EntityAIFull& entity, float start) const { return start; }
  virtual bool IsCombatUnit(EntityAIFull& entity) const { return false; }
  virtual void AutoReload(EntityAIFull& entity, bool instant) const {}
  // The per-frame weapon step of every slot; nothing to step without.
  virtual void SimulateWeaponActivity(EntityAIFull& entity, float deltaT) const {}
  virtual void RemoveWeapons(EntityAIFull& entity, bool quiet) const {}
  // The slot that fired last and when; false when none did.
  virtual bool FindLastShot(EntityAIFull& entity, WeaponsState*& weapons, Time& when) const { return false; }
  // The weapon sounds follow the slots' muzzles; released with the entity's sounds.
  virtual void Sound(EntityAIFull& entity) const {}
  virtual void UnloadSound(EntityAIFull& entity) const {}
  // Nothing reloads without.
  virtual bool TryAutoReload(EntityAIFull& entity, WeaponsState& weapons, const WeaponModePtr& mode,
                             bool allowNonPlayers, bool instant) const {
    return false;
  }
  virtual bool RequestMagazineLoad(EntityAIFull& entity, const TurretContext& context, const MuzzleType* muzzleType,
                                   EntityAI& magazine) const {
    return false;
  }
  // The nearest entity above the weapon whose weapons hold it reloads
  // every request (at once, or by its person's reload action); false when
  // none holds it. The stand-in finds none and says so once.
  virtual bool ReloadInHolder(EntityAI& weapon, const std::vector<MuzzleReloadRequest>& requests) const;
  // The person's weapon mode follows a change of the weapon under it.
  virtual void RefreshWeaponMode(EntityAI& person, EntityAI& weapon, int32_t muzzle, int32_t mode) const {}
  // Nothing is ready without.
  virtual bool IsReadyToFire(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode) const {
    return false;
  }

  // --- firing: the launchers, the after-shot step, reloads and recoil
  // (the entity's members of the same names forward here) ---
  // Nothing is fired without.
  virtual bool Launch(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode,
                      LauncherKind kind, const ShotLaunch& shot) const {
    return false;
  }
  virtual bool OnFired(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode,
                       const AmmoType* ammo, Object* target, const ShotLaunch* remote) const {
    return mode.IsValid();
  }
  virtual bool ReplayShot(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode,
                          Object* target, const ShotLaunch& shot) const {
    return false;
  }
  virtual bool ProcessShot(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode,
                           Object* target, const ShotLaunch& shot) const {
    return false;
  }
  virtual bool AreFireSoundsReady(EntityAIFull& entity, WeaponsState& weapons, const WeaponModePtr& mode) const {
    return true;
  }
  virtual bool RequestMuzzleLoad(EntityAIFull& entity, WeaponsState& weapons, const WeaponModePtr& mode,
                                 EntityAI& item, bool chamber) const {
    return false;
  }
  virtual bool LoadNextMagazine(EntityAIFull& entity, WeaponsState& weapons, const WeaponModePtr& mode,
                                bool now) const {
    return false;
  }
  virtual bool ReloadMuzzle(EntityAIFull& entity, WeaponsState& weapons, const WeaponModePtr& mode, bool now,
                            bool chamber, int32_t slot) const {
    return false;
  }
  virtual float GetReloadNeed(EntityAIFull& entity) const { return 0.0f; }
  virtual void ReloadAllWeapons(EntityAIFull& entity) const {}
  virtual bool SetWeaponReloadingTime(EntityAIFull& entity, Person* gunner, const char* muzzleName,
                                      float phase) const {
    return false;
  }
  virtual void StartRecoil(EntityAIFull& entity, const char* name, float factor, const Vector3& modifier) const {}
  // The weapon actions: none offered, no text, nothing performed.
  virtual void CollectWeaponActions(EntityAIFull& entity, const ActionCollector& collect, EntityAI* person) const {}
  virtual std::optional<bool> WeaponActionTexts(EntityAIFull& entity, AutoArray<RString>& texts, const Action& action,
                                                EntityAI* person) const {
    return std::nullopt;
  }
  virtual bool PerformWeaponAction(EntityAIFull& entity, const Action& action, EntityAI* person) const { return false; }
  virtual bool CanUseWeaponActions(EntityAIFull& entity) const { return true; }
  virtual void ProcessWeaponInput(EntityAIFull& entity, const WeaponInputKeys& keys,
                                  const TurretContextEx& context) const {}

  // --- the weapon overrides and sounds that read muzzle types ---
  // Whether the mode's muzzle type keeps the weapon cursor off
  // ("showAimCursorInternal" unset); the stand-in hides none.
  virtual bool HidesAimCursor(const WeaponModePtr& mode) const { return false; }
  // The muzzle type's "cartridgePos" and "cartridgeVel" memory points; false
  // without a muzzle type.
  virtual bool CaseEjectionPoints(const WeaponModePtr& mode, int32_t& position, int32_t& velocity) const {
    return false;
  }
  // The sounds of a muzzle's fire-sound state; nothing plays without one.
  virtual void PlayDrySound(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode) const {}
  virtual void PlayPrepareSound(EntityAIFull& entity, const TurretContextEx& context,
                                const WeaponModePtr& mode) const {}
  virtual void PlayModeSound(const WeaponModePtr& mode, EntityAIFull* entity, const TurretContextEx& context,
                             const SoundPars& pars) const {}
};

// The installed answer, or the stand-in; never null.
WeaponItems& CurrentWeaponItems();
// Installing null goes back to the stand-in.
void InstallWeaponItems(WeaponItems* items);
