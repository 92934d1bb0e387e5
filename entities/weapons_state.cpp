#include "entities/weapons_state.h"

#include <atomic>

#include "config/param_archive.h"
#include "config/param_entry.h"
#include "core/strings/c_string.h"
#include "core/strings/rstring.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_links.h"

namespace weapons_state {

WeaponItems standIn;
// Not owned: an installed object must outlive its installation and any reference still in use from
// CurrentWeaponItems.
std::atomic<WeaponItems*> installed{nullptr};
std::atomic<WeaponFireEffectsMaker> effectsMaker{nullptr};

// The archive's keys of a mode and of the state are written from version 1.
constexpr int kFirstVersion = 1;
// The versions of the other archive kind, which the state leaves alone.
constexpr int32_t kOtherArchiveFirst = 65536;
// Inclusive: 65536 to 131071 are exactly the versions whose upper sixteen bits equal 1.
constexpr int32_t kOtherArchiveLast = 131071;
constexpr float kFiringRecentlySeconds = 0.05f;
// A new state reads as having fired its last shot two minutes ago.
constexpr float kLastShotAgeSeconds = 120.0f;

bool OtherArchiveKind(int32_t version) { return version >= kOtherArchiveFirst && version <= kOtherArchiveLast; }

// A time with a default: the default is not written, and a load that finds
// nothing takes it (the relative seconds of a far time would not come back).
LSError SerializeStateTime(ParamArchive& archive, const char* name, Time& time, Time defaultValue) {
  if (archive.IsSaving()) {
    if (time == defaultValue) return LSOK;
    return archive.SerializeTime(name, time, kFirstVersion);
  }
  // Only the first load pass touches the time, so a later pass cannot overwrite it with the
  // default or read it twice.
  if (archive.GetPass() != 1) return LSOK;
  if (!archive.Exists(name)) {
    time = defaultValue;
    return LSOK;
  }
  return archive.SerializeTime(name, time, kFirstVersion);
}

}  // namespace weapons_state

// --- the fire effects' stand-in ---

void WeaponFireEffects::Load(const ParamEntry&) {
  ReportAbsentOnce("A weapons state's gun fire, gun clouds and muzzle light", "none is kept or saved");
}

std::unique_ptr<WeaponFireEffects> MakeWeaponFireEffects() {
  const WeaponFireEffectsMaker maker = weapons_state::effectsMaker.load();
  if (maker != nullptr) {
    if (std::unique_ptr<WeaponFireEffects> made = maker()) return made;
  }
  return std::make_unique<WeaponFireEffects>();
}

void InstallWeaponFireEffectsMaker(WeaponFireEffectsMaker maker) { weapons_state::effectsMaker.store(maker); }

// --- the weapons interface's stand-in ---

bool WeaponItems::IsWeapon(const EntityAI& item) const { return item.IsKindOf(NetworkObjectKind::Weapon); }

bool WeaponItems::IsMagazine(const EntityAI& item) const { return item.IsKindOf(NetworkObjectKind::Magazine); }

WeaponModePtr WeaponItems::GetNextWeaponMode(const WeaponsState&, EntityAIFull*, const WeaponModePtr&) const {
  ReportAbsentOnce("A weapon holder's next weapon mode", "none is chosen");
  return WeaponModePtr();
}

WeaponModePtr WeaponItems::ChooseBestWeaponMode(const WeaponsState&, EntityAIFull*) const {
  ReportAbsentOnce("A weapon holder's best weapon mode", "none is chosen");
  return WeaponModePtr();
}

// The holder is called directly, because state.AddMagazine would lead back here and recurse
// without end. An item that is no magazine is refused before the holder sees it, and `autoLoad`
// has no effect.
bool WeaponItems::AddMagazine(WeaponsState& state, EntityAIFull*, EntityAI& magazine, bool) const {
  return IsMagazine(magazine) && state.Holder().AddMagazine(magazine);
}

bool WeaponItems::AddWeapon(WeaponsState& state, EntityAIFull*, EntityAI& weapon, bool, bool) const {
  return IsWeapon(weapon) && state.Holder().AddWeapon(weapon);
}

bool WeaponItems::AddMagazineByName(WeaponsState&, EntityAIFull*, const char*, std::optional<int32_t>) const {
  ReportAbsentOnce("A magazine made by its class name for a weapon holder", "none is made");
  return false;
}

bool WeaponItems::AddWeaponByName(WeaponsState&, EntityAIFull*, const char*, bool, bool) const {
  ReportAbsentOnce("A weapon made by its class name for a weapon holder", "none is made");
  return false;
}

bool WeaponItems::ReloadInHolder(EntityAI&, const std::vector<MuzzleReloadRequest>&) const {
  // Asked every step while a request waits: the report's lock only once.
  static std::atomic<bool> reported{false};
  // The exchange gives false to exactly one caller even when several ask at once. Relaxed order is
  // enough, since the flag publishes no other data.
  if (!reported.exchange(true, std::memory_order_relaxed)) {
    ReportAbsentOnce("The reload of a carried weapon's muzzles by its holder", "no holder found");
  }
  return false;
}

WeaponItems& CurrentWeaponItems() {
  // Loaded once into a local, so the null test and the dereference use the same pointer even if an
  // install comes in between.
  WeaponItems* const items = weapons_state::installed.load();
  return items != nullptr ? *items : weapons_state::standIn;
}

void InstallWeaponItems(WeaponItems* items) { weapons_state::installed.store(items); }

// --- weapon modes ---

WeaponModePtr::WeaponModePtr(EntityAI* weaponEntity, int32_t muzzleIndex, int32_t modeIndex)
    : weapon(weaponEntity), muzzle(muzzleIndex), mode(modeIndex) {}

EntityAI* WeaponModePtr::GetWeapon() const {
  Object* const object = weapon.Get();
  return object != nullptr ? static_cast<EntityAI*>(CastToEntityAI(object)) : nullptr;
}

// Restores exactly what IsDefault tests for, so a reset mode counts as a default value for an
// archive.
void WeaponModePtr::Reset() {
  weapon = ObjectLink();
  muzzle = -1;
  mode = -1;
}

// Compares what the links point at now: two modes whose weapons are both gone are equal when their
// indices match, while a dead mode with muzzle 0 still differs from the empty mode.
bool WeaponModePtr::operator==(const WeaponModePtr& other) const {
  return weapon.Get() == other.weapon.Get() && muzzle == other.muzzle && mode == other.mode;
}

// Stops at the first error, so the fields after it keep the values they had.
LSError WeaponModePtr::Serialize(ParamArchive& archive) {
  if (const LSError error = SerializeLink(archive, "weapon", weapon); error != LSOK) return error;
  if (const LSError error = ParamArchive::SerializeTemplate(archive, "muzzle", muzzle, weapons_state::kFirstVersion, -1);
      error != LSOK) {
    return error;
  }
  return ParamArchive::SerializeTemplate(archive, "mode", mode, weapons_state::kFirstVersion, -1);
}

bool WeaponModePtr::IsShownToPlayer() const { return CurrentWeaponItems().IsShownToPlayer(*this); }

bool WeaponModePtr::CannotFire() const { return CurrentWeaponItems().CannotFire(*this); }

int32_t WeaponModePtr::TakeRounds() const { return CurrentWeaponItems().TakeRounds(*this); }

int32_t WeaponModePtr::GetDiscreteDistanceIndex() const {
  return muzzle < 0 ? 0 : CurrentWeaponItems().GetDiscreteDistanceIndex(*this);
}

void WeaponModePtr::SetBowDraw(float value) const {
  // The mode index is not tested, so this is weaker than IsValid: muzzle 0 with mode -1 still goes
  // through.
  if (muzzle < 0 || GetWeapon() == nullptr) return;
  CurrentWeaponItems().SetBowDraw(*this, value);
}

float WeaponModePtr::UpdateReloadPhase(float phase, EntityAIFull* man, bool* done, float attachPhase, bool chamber,
                                       int32_t slot) const {
  // `done` is not written on this path, so the caller has to initialise it.
  if (muzzle < 0 || GetWeapon() == nullptr) return -1.0f;
  return CurrentWeaponItems().UpdateReloadPhase(*this, phase, man, done, attachPhase, chamber, slot);
}

// --- the weapons state ---

WeaponsState::WeaponsState(IWeaponsHolder& holder)
    : holder_(holder),
      fireEffects(MakeWeaponFireEffects()),
      lastShotTime(GlobalGameTime.SubSeconds(weapons_state::kLastShotAgeSeconds)) {}

// The sounds and effects go through their own destructors, with no Stop() call from here. The
// holder is only referenced and is left alone; it must outlive the state.
WeaponsState::~WeaponsState() = default;

WeaponModePtr WeaponsState::CurrentWeapon() const {
  WeaponModePtr current;
  holder_.GetCurrentWeapon(current);
  return current;
}

void WeaponsState::SelectWeapon(const WeaponModePtr& mode, bool force) {
  const WeaponModePtr current = CurrentWeapon();
  // Selecting the current mode again leaves its burst running; `force` ends the burst even then.
  if (!force && current == mode) return;
  // The old burst ends while that mode is still the holder's current one. A mode whose weapon is
  // gone has no burst to end and is skipped.
  if (current.IsValid()) CurrentWeaponItems().EndBurst(current);
  holder_.SetCurrentWeapon(mode);
}

void WeaponsState::SelectCounterMeasures(const WeaponModePtr& mode, bool force) {
  // The stored mode is checked against the holder's weapons first: if its weapon was removed or
  // destroyed it counts as empty, and no burst is ended on a weapon the holder no longer has.
  const WeaponModePtr current = FindOwnedWeaponMode(currentCounterMeasures);
  if (!force && current == mode) return;
  if (current.IsValid()) CurrentWeaponItems().EndBurst(current);
  currentCounterMeasures = mode;
}

bool WeaponsState::ForEachWeaponWithFunctor(WeaponModeVisit visit) const {
  return CurrentWeaponItems().ForEachWeaponWithFunctor(*this, visit);
}

bool WeaponsState::ForEachWeaponMode(WeaponModeVisit visit) const {
  return CurrentWeaponItems().ForEachWeaponMode(*this, visit);
}

bool WeaponsState::HasAnyWeapon() const { return CurrentWeaponItems().HasAnyWeapon(*this); }

WeaponModePtr WeaponsState::FindOwnedWeaponMode(const WeaponModePtr& mode) const {
  if (!mode.IsValid()) return WeaponModePtr();
  const EntityAI* const wanted = mode.GetWeapon();
  WeaponModePtr found;
  holder_.ForEachWeapon([&](EntityAI& weapon) {
    // Identity, not type: another weapon of the same type is no match.
    if (&weapon != wanted) return false;
    // The indices are copied as they are; only the weapon's ownership is checked here, not whether
    // it has such a muzzle or mode.
    found = mode;
    return true;
  });
  return found;
}

// Types are compared by address, so only the exact type counts, not one derived from it.
bool WeaponsState::HoldsWeaponOfType(const EntityType& type) const {
  return holder_.ForEachWeapon([&](EntityAI& weapon) { return weapon.GetEntityType() == &type; });
}

WeaponModePtr WeaponsState::GetNextWeaponMode(EntityAIFull* owner, const WeaponModePtr& mode) const {
  return CurrentWeaponItems().GetNextWeaponMode(*this, owner, mode);
}

WeaponModePtr WeaponsState::ChooseBestWeaponMode(EntityAIFull* owner) const {
  return CurrentWeaponItems().ChooseBestWeaponMode(*this, owner);
}

bool WeaponsState::IsOutOfAmmo(const WeaponModePtr& mode) const { return CurrentWeaponItems().IsOutOfAmmo(*this, mode); }

WeaponModePtr WeaponsState::ValidOrFirstMode(const WeaponModePtr& mode) const {
  return CurrentWeaponItems().ValidOrFirstMode(*this, mode);
}

WeaponModePtr WeaponsState::SelectFirstCounterMeasures(EntityAIFull* owner) {
  return CurrentWeaponItems().SelectFirstCounterMeasures(*this, owner);
}

bool WeaponsState::IsFiringRecently(int32_t frame) const {
  // Either test is enough. The frame limit is inclusive, so frame 100 still counts with
  // mGunFireUntilFrame at 100; the time limit is strict, so the answer turns false once the added
  // 0.05 seconds are reached.
  return frame <= mGunFireUntilFrame || GlobalGameTime < mGunFireTime.AddSeconds(weapons_state::kFiringRecentlySeconds);
}

void WeaponsState::CycleOpticsMode(EntityAIFull* owner) { CurrentWeaponItems().CycleOpticsMode(*this, owner); }

bool WeaponsState::CycleVisionMode() { return CurrentWeaponItems().CycleVisionMode(*this); }

bool WeaponsState::HasVisionModes() const { return CurrentWeaponItems().HasVisionModes(*this); }

int32_t WeaponsState::GetVisionModeCount() const { return CurrentWeaponItems().GetVisionModeCount(*this); }

bool WeaponsState::GetVisionModeState(int32_t& visionMode, int32_t& flirIndex) const {
  return CurrentWeaponItems().GetVisionModeState(*this, visionMode, flirIndex);
}

bool WeaponsState::AddMagazine(EntityAIFull* owner, EntityAI& magazine, bool autoLoad) {
  return CurrentWeaponItems().AddMagazine(*this, owner, magazine, autoLoad);
}

bool WeaponsState::AddWeapon(EntityAIFull* owner, EntityAI& weapon, bool loadMagazines, bool notify) {
  return CurrentWeaponItems().AddWeapon(*this, owner, weapon, loadMagazines, notify);
}

bool WeaponsState::AddMagazineByName(EntityAIFull* owner, const char* className, std::optional<int32_t> count) {
  return CurrentWeaponItems().AddMagazineByName(*this, owner, className, count);
}

bool WeaponsState::AddWeaponByName(EntityAIFull* owner, const char* className, bool loadMagazines, bool notify) {
  return CurrentWeaponItems().AddWeaponByName(*this, owner, className, loadMagazines, notify);
}

void WeaponsState::RemoveAllWeapons(EntityAIFull* owner, bool quietly) {
  if (quietly) {
    // No filter is passed on the quiet path, so RemovedWithAllWeapons is not consulted here.
    holder_.RemoveAllWeaponsQuietly();
  } else {
    const WeaponItems& items = CurrentWeaponItems();
    // WeaponVisit keeps just the lambda's address, and the lambda dies at the end of this
    // statement, so a holder must not store the visitor.
    holder_.RemoveAllWeapons([&](EntityAI& item) { return items.RemovedWithAllWeapons(item); });
  }
  // The owner is told after the removal but before the selection is cleared, so a current mode
  // read inside OnWeaponsChanged may still name a removed weapon.
  if (owner != nullptr) owner->OnWeaponsChanged();
  // Forced, so the holder is given the empty mode even when it already reports one.
  SelectWeapon(WeaponModePtr(), true);
  forceFireWeapon.Reset();
}

bool WeaponsState::RemoveMagazinesByName(const char* className) {
  const RString name(className != nullptr ? className : "");
  return holder_.RemoveMagazines([&](EntityAI& item) {
    const EntityType* const type = item.GetEntityType();
    // An item without a type is accepted whatever name was asked for; the null test also has to
    // come before the type is dereferenced.
    return type == nullptr || StrICmp(type->GetClassName().CStr(), name.CStr()) == 0;
  });
}

bool WeaponsState::RemoveWeaponByName(EntityAIFull* owner, const char* className, bool reselect) {
  if (!holder_.RemoveWeaponByName(className)) return false;
  // Without `reselect` the owner is not told and the mode is not changed, so the current mode may
  // still name the removed weapon.
  if (reselect) {
    if (owner != nullptr) owner->OnWeaponsChanged();
    SelectWeapon(ChooseBestWeaponMode(owner), true);
  }
  return true;
}

void WeaponsState::LoadEmptyMuzzles(EntityAIFull* owner, WeaponModePtr& loaded, bool instant) {
  loaded.Reset();
  CurrentWeaponItems().LoadEmptyMuzzles(*this, owner, loaded, instant);
}

void WeaponsState::LoadFireEffects(const EntityType& ownerType, EntityAIFull* owner, bool create) {
  if (create) CurrentWeaponItems().CreateDefaultWeapons(*this, ownerType, owner);
  // Runs with or without `create`, and after the default weapons are added, so that it finds them
  // in the holder.
  holder_.PrepareWeapons();
  // An owner type without a config class leaves the effects as they were made.
  if (const ParamEntryPtr& config = ownerType.GetConfigClass(); config) fireEffects->Load(*config);
}

// One path both saves and loads. The first error returns at once, leaving the later fields
// untouched and skipping the mode repair at the end. The two sounds are not archived.
LSError WeaponsState::Serialize(EntityAIFull* owner, ParamArchive& archive) {
  const int32_t version = archive.GetArVersion();
  // For the other archive kind none of these fields is read or written, but the repair of the
  // current mode below still runs.
  if (!weapons_state::OtherArchiveKind(version)) {
    if (const LSError error = archive.SerializeObjectDef("forceFireWeapon", forceFireWeapon, weapons_state::kFirstVersion);
        error != LSOK) {
      return error;
    }
    if (const LSError error = fireEffects->Serialize(archive); error != LSOK) return error;
    if (const LSError error =
            ParamArchive::SerializeTemplate(archive, "mGunFireUntilFrame", mGunFireUntilFrame, weapons_state::kFirstVersion, 0);
        error != LSOK) {
      return error;
    }
    // The default equals the member's initial value, so a state that never fired writes no key and
    // loads back unchanged.
    if (const LSError error = weapons_state::SerializeStateTime(archive, "mGunFireTime", mGunFireTime, Time(-2147483647));
        error != LSOK) {
      return error;
    }
    if (const LSError error =
            ParamArchive::SerializeTemplate(archive, "mGunFirePhase", mGunFirePhase, weapons_state::kFirstVersion, 0);
        error != LSOK) {
      return error;
    }
    // The default is Time(), not the constructor's two-minute-old stamp, so a load that finds no
    // key replaces that stamp.
    if (const LSError error = weapons_state::SerializeStateTime(archive, "lastShotTime", lastShotTime, Time());
        error != LSOK) {
      return error;
    }
    if (const LSError error = SerializeLink(archive, "lastShot", lastShot); error != LSOK) return error;
    constexpr int32_t kCounterMeasuresVersion = 6;
    // Strictly greater: version 6 skips the key and 7 is the first to carry it. On an older load
    // the member keeps the value it had.
    if (version > kCounterMeasuresVersion) {
      if (const LSError error =
              archive.SerializeObjectDef("currentCounterMeasures", currentCounterMeasures, weapons_state::kFirstVersion);
          error != LSOK) {
        return error;
      }
    }
  }
  // The weapons are linked again in the second pass: a holder that lost
  // its current mode takes the best it has.
  if (archive.IsLoading() && archive.GetPass() == 2 && !CurrentWeapon().IsValid()) {
    // Set directly rather than through SelectWeapon, since without a valid old mode there is no
    // burst to end. If nothing can be chosen, the holder is given the empty mode.
    SetCurrentWeapon(ChooseBestWeaponMode(owner));
  }
  return LSOK;
}
