// The weapons layer's answers to the weapon-mode and weapons-state
// questions of the entity layer.

#include <algorithm>
#include <optional>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/carried_item_kind.h"
#include "game/weapons/cartridge_cases.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/shot_processing.h"
#include "game/weapons/weapon_functors.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "objects/object_link.h"

// Items of another kind are passed over silently; the kind test is what makes the cast below
// valid.
void GameWeaponItems::SetCurrentMuzzleAndMode(EntityAI& item, int32_t muzzle, int32_t mode) {
  if (!item.IsKindOf(NetworkObjectKind::Weapon)) return;
  static_cast<Weapon&>(item).SetCurrentMuzzleAndMode(muzzle, mode);
}

// Devices are the one kind that stays when all weapons are taken away.
bool GameWeaponItems::RemovedWithAllWeapons(const EntityAI& item) const {
  return CarriedItemKindOf(item) != CarriedItemKind::kDevice;
}

bool GameWeaponItems::IsShownToPlayer(const WeaponModePtr& mode) const { return ModeIsShownToPlayer(mode); }

bool GameWeaponItems::CannotFire(const WeaponModePtr& mode) const { return ModeCannotFire(mode); }

// The facts are filled as far as the magazine allows: without a type just the loaded rounds,
// without ammunition also the type's capacity. Fields not reached keep their defaults, and nullopt
// is kept for items that are no magazine.
std::optional<MissileMagazineFacts> GameWeaponItems::MissileMagazineOf(const EntityAI& item) const {
  if (!item.IsKindOf(NetworkObjectKind::Magazine)) return std::nullopt;
  const auto& magazine = static_cast<const Magazine&>(item);
  const MagazineType* const type = magazine.Type();
  MissileMagazineFacts facts;
  facts.loaded = magazine.GetAmmoCount();
  if (type == nullptr) return facts;
  facts.typeCount = type->Count();
  if (const AmmoType* const ammo = type->Ammo()) {
    // Both conditions must hold: a missile with a control range of 9.9 is not reported as guided,
    // one with 10 is.
    facts.guidedMissile = ammo->simulationKind == AmmoSimulation::kMissile && ammo->maxControlRange >= 10.0f;
    facts.firstProxy = ammo->maverickweaponIndexOffset;
    facts.proxyShape = ammo->proxyShape.Get();
  }
  return facts;
}

// An empty result means there is no computer, or no shell for it to work with; a result of 0 means
// the computer is there but has no drop to report.
std::optional<float> GameWeaponItems::BallisticsComputerDrop(const WeaponModePtr& mode, const Vector3& aim) const {
  if (!mode.IsValid()) return std::nullopt;
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  const auto* const ammo = dynamic_cast<const AmmoType*>(GetNextAmmo(mode).ammo.Get());
  if (muzzle == nullptr || muzzle->ballisticsComputer == 0 || ammo == nullptr) return std::nullopt;
  // A round that never gets there (no speed, out of its life) falls short
  // by nothing the computer could know.
  float drop = 0.0f;
  // Just the drop is used and the call's own result is ignored. The drop starts at 0, which is
  // what comes back if the call leaves it alone.
  BallisticFlightTime(aim, Vector3(0.0f, 0.0f, 0.0f), *ammo, drop);
  return drop;
}

int32_t GameWeaponItems::TakeRounds(const WeaponModePtr& mode) const { return ModeTakeRounds(mode); }

// A mode without a muzzle answers 0, which cannot be told from a real index of 0.
int32_t GameWeaponItems::GetDiscreteDistanceIndex(const WeaponModePtr& mode) const {
  const Muzzle* const muzzle = GetMuzzle(mode);
  return muzzle != nullptr ? muzzle->discreteDistanceIndex : 0;
}

void GameWeaponItems::SetBowDraw(const WeaponModePtr& mode, float value) const {
  if (Muzzle* const muzzle = GetMuzzle(mode)) muzzle->bowDraw = value;
}

// Setting the count to 0 also lifts the hold of CanUseWeaponActionsNow when this is the primary
// slot's current muzzle.
void GameWeaponItems::EndBurst(const WeaponModePtr& mode) const {
  if (Muzzle* const muzzle = GetMuzzle(mode)) muzzle->burstLeft = 0;
}

// This walk hands out each muzzle once, with mode 0; ForEachWeaponMode hands out every mode of
// those muzzles. Both stop when the visitor returns true.
bool GameWeaponItems::ForEachWeaponWithFunctor(const WeaponsState& state, WeaponModeVisit visit) const {
  return ForEachUsableMuzzle(state, visit);
}

bool GameWeaponItems::ForEachWeaponMode(const WeaponsState& state, WeaponModeVisit visit) const {
  return ForEachUsableMode(state, visit);
}

bool GameWeaponItems::HasAnyWeapon(const WeaponsState& state) const { return StateHasAnyWeapon(state); }

// The entity is not used: the next mode follows from the state and the given mode alone.
WeaponModePtr GameWeaponItems::GetNextWeaponMode(const WeaponsState& state, EntityAIFull*,
                                                 const WeaponModePtr& mode) const {
  return StateNextWeaponMode(state, mode);
}

WeaponModePtr GameWeaponItems::ChooseBestWeaponMode(const WeaponsState& state, EntityAIFull*) const {
  return StateChooseBestWeaponMode(state);
}

bool GameWeaponItems::IsOutOfAmmo(const WeaponsState& state, const WeaponModePtr& mode) const {
  return StateIsOutOfAmmo(state, mode);
}

WeaponModePtr GameWeaponItems::ValidOrFirstMode(const WeaponsState& state, const WeaponModePtr& mode) const {
  return StateValidOrFirstMode(state, mode);
}

WeaponModePtr GameWeaponItems::SelectFirstCounterMeasures(WeaponsState& state, EntityAIFull*) const {
  return StateSelectFirstCounterMeasures(state);
}

bool GameWeaponItems::AddMagazine(WeaponsState& state, EntityAIFull* owner, EntityAI& magazine, bool autoLoad) const {
  return StateAddMagazine(state, owner, magazine, autoLoad);
}

bool GameWeaponItems::AddWeapon(WeaponsState& state, EntityAIFull* owner, EntityAI& weapon, bool loadMagazines,
                                bool notify) const {
  return StateAddWeapon(state, owner, weapon, loadMagazines, notify);
}

bool GameWeaponItems::AddMagazineByName(WeaponsState& state, EntityAIFull* owner, const char* className,
                                        std::optional<int32_t> count) const {
  return StateAddMagazineByName(state, owner, className, count);
}

bool GameWeaponItems::AddWeaponByName(WeaponsState& state, EntityAIFull* owner, const char* className,
                                      bool loadMagazines, bool notify) const {
  return StateAddWeaponByName(state, owner, className, loadMagazines, notify);
}

void GameWeaponItems::LoadEmptyMuzzles(WeaponsState& state, EntityAIFull* owner, WeaponModePtr& loaded,
                                       bool instant) const {
  StateLoadEmptyMuzzles(state, owner, loaded, instant);
}

void GameWeaponItems::CreateDefaultWeapons(WeaponsState& state, const EntityType& ownerType,
                                           EntityAIFull* owner) const {
  // An owner type of another class has no lists to read, so the state stays as it was.
  const auto* const type = dynamic_cast<const EntityAIType*>(&ownerType);
  if (type == nullptr) return;
  // Magazines go in before weapons, because adding a weapon searches the carried magazines for one
  // to fit each muzzle. In the other order that search would find none of these.
  for (const Ref<EntityType>& magazine : type->Magazines()) {
    // No count is given, so the magazine keeps the rounds it was created with.
    if (magazine != nullptr) StateAddMagazineByName(state, owner, magazine->GetClassName().CStr(), std::nullopt);
  }
  for (const Ref<EntityType>& weapon : type->Weapons()) {
    if (weapon != nullptr) StateAddWeaponByName(state, owner, weapon->GetClassName().CStr(), true, true);
  }
  // StateLoadEmptyMuzzles loads nothing without an entity to act for, while the adds above work
  // without one, so an ownerless state still gets its items.
  if (owner == nullptr) return;
  WeaponModePtr loaded;
  StateLoadEmptyMuzzles(state, owner, loaded, true);
}

bool GameWeaponItems::HasWeapons(EntityAIFull& entity) const {
  HasWeaponsFunc has;
  return entity.ForEachTurret(has);
}

// The functor is handed the local sum and the walk's own result is ignored. An entity without
// slots gives 0.
float GameWeaponItems::GetAmmoHit(EntityAIFull& entity) const {
  float sum = 0.0f;
  AmmoHitFunc hit(sum);
  entity.ForEachTurret(hit);
  return sum;
}

float GameWeaponItems::GetMaxAmmoHit(EntityAIFull& entity) const {
  float sum = 0.0f;
  MaxAmmoHitFunc hit(sum);
  entity.ForEachTurret(hit);
  return sum;
}

// The start value is what comes back when there is no slot to visit.
float GameWeaponItems::RearmMinimum(EntityAIFull& entity, float start) const {
  float minimum = start;
  NeedRearmFunc rearm(minimum);
  entity.ForEachTurret(rearm);
  return minimum;
}

bool GameWeaponItems::IsCombatUnit(EntityAIFull& entity) const {
  IsCombatUnitFunc combat;
  return entity.ForEachTurret(combat);
}

void GameWeaponItems::AutoReload(EntityAIFull& entity, bool instant) const {
  AutoReloadFunc reload(instant);
  entity.ForEachTurret(reload);
}

void GameWeaponItems::SimulateWeaponActivity(EntityAIFull& entity, float deltaT) const {
  SimulateWeaponActivityFunc step(deltaT);
  entity.ForEachTurretEx(step);
}

void GameWeaponItems::RemoveWeapons(EntityAIFull& entity, bool quiet) const {
  RemoveWeaponsFunc remove(quiet);
  entity.ForEachTurret(remove);
}

bool GameWeaponItems::FindLastShot(EntityAIFull& entity, WeaponsState*& weapons, Time& when) const {
  // The answer rests on weapons being non-null after the walk. This method does not clear the
  // pointer itself, so callers should pass it in as null.
  FindLastShotFunc find(when, weapons);
  entity.ForEachTurret(find);
  return weapons != nullptr;
}

void GameWeaponItems::Sound(EntityAIFull& entity) const {
  WeaponsSoundFunc sound;
  entity.ForEachTurret(sound);
}

void GameWeaponItems::UnloadSound(EntityAIFull& entity) const {
  // These are two separate walks: the first goes over the slots before the second begins to unload
  // sounds.
  TurretsClearReflectors reflectors;
  entity.ForEachTurret(reflectors);
  WeaponsUnloadSoundFunc unload;
  entity.ForEachTurret(unload);
}

bool GameWeaponItems::TryAutoReload(EntityAIFull& entity, WeaponsState& weapons, const WeaponModePtr& mode,
                                    bool allowNonPlayers, bool instant) const {
  return EntityTryAutoReload(entity, weapons, mode, allowNonPlayers, instant);
}

bool GameWeaponItems::RequestMagazineLoad(EntityAIFull&, const TurretContext& context, const MuzzleType* muzzleType,
                                          EntityAI& magazine) const {
  return EntityRequestMagazineLoad(context, muzzleType, magazine);
}

bool GameWeaponItems::IsReadyToFire(EntityAIFull& entity, const TurretContextEx&, const WeaponModePtr& mode) const {
  // A busy character waits, unless nothing could be fired at all.
  if (entity.IsBusyForWeapons() && mode.IsValid() && GetNextAmmo(mode).ammo != nullptr) return false;
  return EntityIsReadyToFire(mode);
}

namespace weapons_state_interface {
namespace {

// The slot of the entity whose weapons hold the weapon.
class HoldingSlotFunc final : public ITurretFunc {
 public:
  // Just a reference to the weapon is kept, so the functor must not outlive it.
  explicit HoldingSlotFunc(const EntityAI& weapon) : weapon_(weapon) {}
  bool operator()(EntityAIFull&, const TurretContext& context) override {
    if (context.weapons == nullptr) return false;
    // The weapon is recognised by its address, so another weapon of the same type does not match.
    // The results are written just before true is returned, and should be read only if the walk
    // succeeded.
    if (!context.weapons->ForEachWeapon([&](EntityAI& held) { return &held == &weapon_; })) return false;
    found = context.weapons;
    gunner = context.gunner;
    return true;
  }
  WeaponsState* found = nullptr;
  Person* gunner = nullptr;

 private:
  const EntityAI& weapon_;
};

EntityAI* ParentOf(const EntityAI& item) {
  // The inventory location comes first, because it names the direct container; the link is asked
  // when that location has no parent.
  if (EntityAI* const parent = item.CurrentLocation().parent.Get()) return parent;
  // A crew position's weapon is linked to its vehicle without being
  // attached there: the link names its holder all the same.
  Object* const object = item.HierParent();
  return object != nullptr ? static_cast<EntityAI*>(CastToEntityAI(object)) : nullptr;
}

}  // namespace
}  // namespace weapons_state_interface

bool GameWeaponItems::ReloadInHolder(EntityAI& weapon, const std::vector<MuzzleReloadRequest>& requests) const {
  // Deep enough for a weapon in a backpack in a vehicle's cargo; a loop of
  // parents cannot hold the walk.
  constexpr int kDeepest = 16;
  // The walk climbs one parent at a time until a full entity has the weapon in one of its slots.
  // One that merely stores it does not count: for a weapon in a soldier's backpack, the soldier is
  // passed over and the climb goes on to what he sits in.
  EntityAI* at = &weapon;
  for (int depth = 0; depth < kDeepest; ++depth) {
    EntityAI* const parent = weapons_state_interface::ParentOf(*at);
    // Coming back to the weapon itself ends the walk at once; the depth limit ends loops that do
    // not pass through it.
    if (parent == nullptr || parent == &weapon) return false;
    if (parent->IsKindOf(NetworkObjectKind::EntityAIFull)) {
      auto& holder = static_cast<EntityAIFull&>(*parent);
      weapons_state_interface::HoldingSlotFunc slot(weapon);
      if (holder.ForEachTurret(slot)) {
        // Reloading moves items about and calls into the holder, so a reference keeps it alive
        // until the last request is done.
        const Ref<EntityAIFull> kept(&holder);
        for (const MuzzleReloadRequest& request : requests) {
          const WeaponModePtr mode(&weapon, request.muzzle, request.mode);
          auto* const person = parent->IsKindOf(NetworkObjectKind::Person) ? static_cast<Person*>(parent) : nullptr;
          // A person may take the request as a reload action of its own. The direct load below is
          // then left out, or the same request would be carried out twice.
          if (person != nullptr && person->StartWeaponReloadAction(mode, request.chamber)) continue;
          EntityReloadMuzzle(holder, *slot.found, mode, true, request.chamber);
        }
        // True means a holder was found and each request was handed on, not that each load
        // succeeded.
        return true;
      }
    }
    at = parent;
  }
  return false;
}

void GameWeaponItems::RefreshWeaponMode(EntityAI& person, EntityAI& weapon, int32_t muzzle, int32_t mode) const {
  if (!person.IsKindOf(NetworkObjectKind::Person)) return;
  static_cast<Person&>(person).UpdateWeaponMode(WeaponModePtr(&weapon, muzzle, mode));
}

void GameWeaponItems::CycleOpticsMode(WeaponsState& state, EntityAIFull* owner) const {
  // A weapon with fewer than two optics modes reports no change, and the owner's field of view is
  // left alone.
  if (!StateCycleOpticsMode(state) || owner == nullptr) return;
  // A new sight starts from the owner's initial field of view.
  const int32_t viewType = CurrentEntityWorld().GetCameraSwitch().newType;
  owner->SetCameraFov(owner->GetInitialView(viewType).fieldOfView);
}

bool GameWeaponItems::CycleVisionMode(WeaponsState& state) const { return StateCycleVisionMode(state); }

bool GameWeaponItems::HasVisionModes(const WeaponsState& state) const { return StateVisionModeCount(state) > 0; }

int32_t GameWeaponItems::GetVisionModeCount(const WeaponsState& state) const { return StateVisionModeCount(state); }

bool GameWeaponItems::GetVisionModeState(const WeaponsState& state, int32_t& visionMode, int32_t& flirIndex) const {
  return StateVisionModeState(state, visionMode, flirIndex);
}

// Stores the new phase of a reload animation and runs the events that lie between the old phase
// and this one. The result is -1 when the animation just goes on, otherwise the phase it should
// jump to.
float GameWeaponItems::UpdateReloadPhase(const WeaponModePtr& mode, float phase, EntityAIFull* man, bool* done,
                                         float attachPhase, bool chamber, int32_t) const {
  Muzzle* const muzzle = GetMuzzle(mode);
  const MuzzleType* const type = GetMuzzleType(mode);
  if (muzzle == nullptr || type == nullptr) return -1.0f;
  // The old phase is read before it is overwritten below, because both crossing tests compare the
  // old value with the new one.
  const float previous = muzzle->reloadActionPhase;
  const AutoArray<float>& skips = type->reloadSkips;
  const int32_t n = skips.Size();
  float result = -1.0f;
  if (n >= 1) {
    // The loading cycles with no cartridge to load are skipped.
    const Magazine* const wanted =
        muzzle->magazineWanted != nullptr && muzzle->magazineWanted->IsKindOf(NetworkObjectKind::Magazine)
            ? static_cast<const Magazine*>(muzzle->magazineWanted.Get())
            : nullptr;
    // The number of cartridges that will really be loaded: with 6 chambers, 2 filled and 3 rounds
    // in the wanted magazine, it is min(4, 3) = 3. No wanted magazine counts as 0 rounds.
    const int32_t k = std::min(type->chamberSize - muzzle->chamber.Count(), wanted != nullptr ? wanted->GetAmmoCount() : 0);
    // The tests on k keep both skip entries in range and distinct. With 7 entries, k = 3, skips[3]
    // = 0.5 and skips[6] = 0.9, a phase of 0.52 has done its three cycles and jumps to 0.52 - 0.5
    // + 0.9 = 0.92.
    if (k >= 0 && k + 1 < n && k < type->chamberSize && phase > skips[k] && phase < skips[n - 1]) {
      result = phase - skips[k] + skips[n - 1];
    }
  }
  // The phase passed in is stored, not the jumped one; a jump reaches the muzzle when the caller
  // comes back with it.
  muzzle->reloadActionPhase = phase;
  // Crossing the action's second case time throws out a spent case.
  const float caseAt = type->cartridgeCreateTime[1];
  // The crossing happens in one step only. With a case time of 0.4, going from 0.38 to 0.41 throws
  // the case, while going on from 0.41 to 0.44 does not.
  if (man != nullptr && phase >= caseAt && previous < caseAt && man->GetWeaponsState() != nullptr) {
    const Cartridge& current = muzzle->chamber.GetCurrent();
    // A current cartridge with ammunition and a value from 0 up to but not including 1 is still
    // good, so no case is thrown for it.
    if (current.ammo == nullptr || current.value < 0.0f || current.value >= 1.0f) {
      EjectCartridgeCase(*man, mode, dynamic_cast<const AmmoType*>(current.ammo.Get()));
    }
  }
  // The caller's done flag is the latch: the load runs once and the flag is then set whatever the
  // load returned. A null flag or an attach phase of 0 or less turns this step off.
  if (done != nullptr && !*done && attachPhase > 0.0f && man != nullptr && previous < attachPhase &&
      attachPhase <= muzzle->reloadActionPhase) {
    if (WeaponsState* const weapons = man->GetWeaponsState()) EntityReloadMuzzle(*man, *weapons, mode, true, chamber);
    *done = true;
  }
  // A finished action goes back to 0, so the crossing tests of the next one start from the
  // beginning.
  if (muzzle->reloadActionPhase >= 1.0f) muzzle->reloadActionPhase = 0.0f;
  return result;
}
