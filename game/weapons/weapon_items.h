/*
 * Declares the objects through which entities, the inventory and the network code reach the
 * weapons layer without knowing its classes. GameWeaponItems is the wide one: a caller passes the
 * entity, weapons state or mode in question, and the method reads or changes what it was passed.
 * Its definitions are spread over several source files by subject, as the notes inside the class
 * say. The small query classes serve magazines and suppressors, and the deferral class decides on
 * received magazine moves. They are reached through their base interfaces once
 * InstallGameWeaponItems has run.
 */
#pragma once
// The weapons layer's answer to what the entities ask of weapon and
// magazine items: the selected muzzle and mode, whether a muzzle is loaded
// and whether it takes a magazine.

#include "entities/weapon_animation_sources.h"
#include "entities/weapons_state.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/item_suppressor.h"
#include "game/inventory/magazine.h"

// The class has no fields, so one object can serve all entities. A const method here promises only
// that this object stays the same; the weapons state, mode or entity passed in may well change.
class GameWeaponItems final : public WeaponItems {
 public:
  // Gives -1 for an item that is not a weapon and for a stored index that has no muzzle.
  int32_t CurrentMuzzle(const EntityAI& weapon) const override;
  // Gives -1 when the item is not a weapon or has no such muzzle. The muzzle is the caller's
  // choice and need not be the current one.
  int32_t CurrentModeValue(const EntityAI& weapon, int32_t muzzle) const override;
  // Counts the live rounds in the chamber as well as the magazine's, so a weapon without a
  // magazine can still be loaded.
  bool IsLoaded(const EntityAI& weapon, int32_t muzzle) const override;
  // The muzzle's type decides by the magazine's type; how many rounds the magazine holds is not
  // asked. An item of another kind, or a muzzle without a type, gives false.
  bool AcceptsMagazine(const EntityAI& weapon, int32_t muzzle, const EntityAI& magazine) const override;
  // The type bank's type of a class "CfgWeapons" (or "CfgMagazines")
  // declares; null for any other name.
  Ref<EntityType> FindWeaponType(const char* className) const override;
  // An empty name and one longer than 255 characters give null too, as does a class that the root
  // merely inherits.
  Ref<EntityType> FindMagazineType(const char* className) const override;
  // Loads the weapon lists of the class at each call, which may come back here for the listed
  // types. Past eight nested levels the answer is 0.
  float MaxWeaponRange(const ParamEntry& typeClass) const override;
  // The mode's muzzle reload and reload-action phase, its magazine's
  // timers, cartridges and capacity, and the mode's cartridges per shot.
  std::optional<WeaponMuzzleAnimation> MuzzleAnimationValues(const WeaponModePtr& mode) const override;

  // The weapon modes and the weapons state's operations
  // (weapons_state_interface.cpp).
  void SetCurrentMuzzleAndMode(EntityAI& weapon, int32_t muzzle, int32_t mode) override;
  bool RemovedWithAllWeapons(const EntityAI& item) const override;
  bool IsShownToPlayer(const WeaponModePtr& mode) const override;
  bool CannotFire(const WeaponModePtr& mode) const override;
  // An empty result means there is no answer, which a caller must keep apart from a drop of 0.
  std::optional<float> BallisticsComputerDrop(const WeaponModePtr& mode, const Vector3& aim) const override;
  std::optional<MissileMagazineFacts> MissileMagazineOf(const EntityAI& magazine) const override;
  int32_t TakeRounds(const WeaponModePtr& mode) const override;
  int32_t GetDiscreteDistanceIndex(const WeaponModePtr& mode) const override;
  void SetBowDraw(const WeaponModePtr& mode, float value) const override;
  void EndBurst(const WeaponModePtr& mode) const override;
  float UpdateReloadPhase(const WeaponModePtr& mode, float phase, EntityAIFull* man, bool* done, float attachPhase,
                          bool chamber, int32_t slot) const override;
  bool ForEachWeaponWithFunctor(const WeaponsState& state, WeaponModeVisit visit) const override;
  bool ForEachWeaponMode(const WeaponsState& state, WeaponModeVisit visit) const override;
  bool HasAnyWeapon(const WeaponsState& state) const override;
  WeaponModePtr GetNextWeaponMode(const WeaponsState& state, EntityAIFull* owner,
                                  const WeaponModePtr& mode) const override;
  WeaponModePtr ChooseBestWeaponMode(const WeaponsState& state, EntityAIFull* owner) const override;
  bool IsOutOfAmmo(const WeaponsState& state, const WeaponModePtr& mode) const override;
  WeaponModePtr ValidOrFirstMode(const WeaponsState& state, const WeaponModePtr& mode) const override;
  WeaponModePtr SelectFirstCounterMeasures(WeaponsState& state, EntityAIFull* owner) const override;
  void CycleOpticsMode(WeaponsState& state, EntityAIFull* owner) const override;
  bool CycleVisionMode(WeaponsState& state) const override;
  bool HasVisionModes(const WeaponsState& state) const override;
  int32_t GetVisionModeCount(const WeaponsState& state) const override;
  bool GetVisionModeState(const WeaponsState& state, int32_t& visionMode, int32_t& flirIndex) const override;
  bool AddMagazine(WeaponsState& state, EntityAIFull* owner, EntityAI& magazine, bool autoLoad) const override;
  bool AddWeapon(WeaponsState& state, EntityAIFull* owner, EntityAI& weapon, bool loadMagazines,
                 bool notify) const override;
  // A missing count is a different request from a count of 0, so pass nothing when no number is
  // meant.
  bool AddMagazineByName(WeaponsState& state, EntityAIFull* owner, const char* className,
                         std::optional<int32_t> count) const override;
  bool AddWeaponByName(WeaponsState& state, EntityAIFull* owner, const char* className, bool loadMagazines,
                       bool notify) const override;
  void LoadEmptyMuzzles(WeaponsState& state, EntityAIFull* owner, WeaponModePtr& loaded, bool instant) const override;
  void CreateDefaultWeapons(WeaponsState& state, const EntityType& ownerType, EntityAIFull* owner) const override;

  // The functors over an entity's weapon slots (weapon_functors.h).
  bool HasWeapons(EntityAIFull& entity) const override;
  float GetAmmoHit(EntityAIFull& entity) const override;
  float GetMaxAmmoHit(EntityAIFull& entity) const override;
  float RearmMinimum(EntityAIFull& entity, float start) const override;
  bool IsCombatUnit(EntityAIFull& entity) const override;
  void AutoReload(EntityAIFull& entity, bool instant) const override;
  void SimulateWeaponActivity(EntityAIFull& entity, float deltaT) const override;
  void RemoveWeapons(EntityAIFull& entity, bool quiet) const override;
  bool FindLastShot(EntityAIFull& entity, WeaponsState*& weapons, Time& when) const override;
  void Sound(EntityAIFull& entity) const override;
  void UnloadSound(EntityAIFull& entity) const override;
  bool TryAutoReload(EntityAIFull& entity, WeaponsState& weapons, const WeaponModePtr& mode, bool allowNonPlayers,
                     bool instant) const override;
  bool RequestMagazineLoad(EntityAIFull& entity, const TurretContext& context, const MuzzleType* muzzleType,
                           EntityAI& magazine) const override;
  bool IsReadyToFire(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode) const override;
  bool ReloadInHolder(EntityAI& weapon, const std::vector<MuzzleReloadRequest>& requests) const override;
  void RefreshWeaponMode(EntityAI& person, EntityAI& weapon, int32_t muzzle, int32_t mode) const override;

  // Firing: the launchers, the after-shot step, reloads and recoil
  // (weapon_items_fire.cpp).
  bool Launch(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode, LauncherKind kind,
              const ShotLaunch& shot) const override;
  // The ammo, target and remote pointers are handed on without a null test here, so their meaning
  // when null is settled by the function that does the work.
  bool OnFired(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo,
               Object* target, const ShotLaunch* remote) const override;
  // Launches again by the mode's next ammo, as a forced shot. The target argument replaces the one
  // inside the shot, and the caller's shot is left unchanged.
  bool ReplayShot(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode, Object* target,
                  const ShotLaunch& shot) const override;
  bool ProcessShot(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode, Object* target,
                   const ShotLaunch& shot) const override;
  // The mode alone picks the muzzle to load; the entity and the weapons state play no part in the
  // result.
  bool RequestMuzzleLoad(EntityAIFull& entity, WeaponsState& weapons, const WeaponModePtr& mode, EntityAI& item,
                         bool chamber) const override;
  bool LoadNextMagazine(EntityAIFull& entity, WeaponsState& weapons, const WeaponModePtr& mode,
                        bool now) const override;
  // The slot has no effect in this implementation: the same mode and flags give the same reload
  // whatever slot is passed.
  bool ReloadMuzzle(EntityAIFull& entity, WeaponsState& weapons, const WeaponModePtr& mode, bool now, bool chamber,
                    int32_t slot) const override;
  float GetReloadNeed(EntityAIFull& entity) const override;
  void ReloadAllWeapons(EntityAIFull& entity) const override;
  bool SetWeaponReloadingTime(EntityAIFull& entity, Person* gunner, const char* muzzleName,
                              float phase) const override;
  void StartRecoil(EntityAIFull& entity, const char* name, float factor, const Vector3& modifier) const override;
  void CollectWeaponActions(EntityAIFull& entity, const ActionCollector& collect, EntityAI* person) const override;
  // There are three answers: true, false and none. Test for a value before reading it, as a plain
  // test of the optional is true even when it holds false.
  std::optional<bool> WeaponActionTexts(EntityAIFull& entity, AutoArray<RString>& texts, const Action& action,
                                        EntityAI* person) const override;
  bool PerformWeaponAction(EntityAIFull& entity, const Action& action, EntityAI* person) const override;
  bool CanUseWeaponActions(EntityAIFull& entity) const override;
  void ProcessWeaponInput(EntityAIFull& entity, const WeaponInputKeys& keys,
                          const TurretContextEx& context) const override;

  // The weapon overrides and sounds that read muzzle types
  // (weapon_items_sounds.cpp).
  bool HidesAimCursor(const WeaponModePtr& mode) const override;
  // Writes the two indices and gives true only when the mode has a muzzle type. On false they keep
  // what the caller put there.
  bool CaseEjectionPoints(const WeaponModePtr& mode, int32_t& position, int32_t& velocity) const override;
  // Silent when the mode has no fire sound state or no muzzle type; neither case is reported.
  void PlayDrySound(EntityAIFull& entity, const TurretContextEx& context, const WeaponModePtr& mode) const override;
  void PlayPrepareSound(EntityAIFull& entity, const TurretContextEx& context,
                        const WeaponModePtr& mode) const override;
  // The entity is a pointer here, unlike in the two sounds above, and is handed on without a null
  // test.
  void PlayModeSound(const WeaponModePtr& mode, EntityAIFull* entity, const TurretContextEx& context,
                     const SoundPars& pars) const override;
};

// What magazines and suppressors ask of the weapon they sit in.
class GameMagazineWeaponQuery final : public MagazineWeaponQuery {
 public:
  // Looks at muzzle 0 alone; a weapon whose later muzzles have a local chamber still gives false.
  // An item that is not a weapon gives false as well.
  bool FirstMuzzleChamberLocal(const EntityAI& weapon) const override;
};
// Both answers are const and hold no state, which lets the installed object be a const one.
class GameSuppressorWeapons final : public SuppressorWeapons {
 public:
  // Tests the entity's kind, the same test the source file makes before it casts an item to a
  // weapon.
  bool IsWeapon(const EntityAI& entity) const override { return entity.IsKindOf(NetworkObjectKind::Weapon); }
  // Gives -1 for an entity that is not a weapon, so a caller may ask without calling IsWeapon
  // first.
  int32_t FireFlashIndex(const EntityAI& weapon) const override;
};

// On a client, a received move of a magazine into the magazine slot of a
// weapon a person carries goes to the muzzle of that slot, which loads it;
// one that finds the magazine already there re-arms the weapon. Hands
// changes are left to the characters (nothing waits for them here).
class GameWeaponSyncDeferrals : public IInventorySyncDeferrals {
 public:
  // The answer tells the caller what is left to do: kNotHandled leaves the move to it, kHandled
  // means that the muzzle has the magazine or that a load is already under way, kRearm asks for
  // Rearm, and kRefused turns the move down.
  MagazineStep DeferMagazine(EntityAI& item, const InventoryLocation& current,
                             const InventoryLocation& destination) override;
  // DeferMagazine only reports that a re-arm is due; this call carries it out. An entity that is
  // not a weapon is left alone.
  void Rearm(EntityAI& weapon) override;
};

// Installs the answers and the deferrals for the program's life.
void InstallGameWeaponItems();
