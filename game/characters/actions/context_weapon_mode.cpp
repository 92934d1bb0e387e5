/*
 * Holds a context's weapon, muzzle and mode as a link and two indices, writes them to an archive
 * as one nested class, and keeps the weapon steps that contexts call. Until other steps are
 * installed, calls reach defaults that change nothing, and the first reload, draw or release among
 * them is logged.
 */
#include "game/characters/actions/context_weapon_mode.h"

#include <atomic>

#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "core/diagnostics.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "game/characters/man/man.h"

ContextWeaponMode::ContextWeaponMode(const WeaponMode& mode)
    : weapon_(static_cast<Object*>(mode.weapon)), muzzle_(mode.muzzle), mode_(mode.mode) {}

EntityAI* ContextWeaponMode::Weapon() const {
  Object* const object = weapon_.Get();
  return object != nullptr ? static_cast<EntityAI*>(CastToEntityAI(object)) : nullptr;
}

// A link whose weapon is gone counts as no weapon, but a muzzle of 0 with no weapon is not the
// default and is still saved.
bool ContextWeaponMode::IsDefault() const { return weapon_.Get() == nullptr && muzzle_ == -1 && mode_ == -1; }

LSError ContextWeaponMode::Serialize(ParamArchive& archive, const char* name) {
  if (archive.GetArVersion() < 1) return LSOK;
  if (archive.IsSaving()) {
    if (IsDefault()) return LSOK;
  } else if (!archive.Exists(name)) {
    // The reset belongs to the first pass; the second leaves the values as they are.
    if (archive.GetPass() == 1) Reset();
    return LSOK;
  }
  ParamArchiveMember member(archive, name);
  // A class that can't be opened is an error when saving; when loading, the present values stay.
  if (!member.IsOpen()) return archive.IsSaving() ? LSStructure : LSOK;
  ParamArchive& child = member.Child();
  if (const LSError result = SerializeLink(child, "weapon", weapon_); result != LSOK) return result;
  // The link may resolve to an object that is no EntityAI. It is dropped, so that Weapon and
  // IsDefault agree that there is no weapon.
  if (archive.IsLoading() && weapon_.Get() != nullptr && CastToEntityAI(weapon_.Get()) == nullptr) {
    weapon_ = ObjectLink();
  }
  if (const LSError result = ParamArchive::SerializeTemplate(child, "muzzle", muzzle_, 1, -1); result != LSOK) {
    return result;
  }
  return ParamArchive::SerializeTemplate(child, "mode", mode_, 1, -1);
}

namespace {

std::atomic<bool> gWeaponStepsReported{false};

void ReportWeaponStandIn(const char* what) {
  // One flag serves all the messages, so only the first call of any kind is logged. The exchange
  // keeps that true when threads call at the same time.
  if (!gWeaponStepsReported.exchange(true)) LstF("Weapon steps of action contexts not present: %s does nothing", what);
}

ContextWeaponSteps& WeaponStepsStandIn() {
  static ContextWeaponSteps standIn;
  return standIn;
}

std::atomic<ContextWeaponSteps*> gWeaponSteps{nullptr};

}  // namespace

void ContextWeaponSteps::ReloadMuzzle(Man&, const WeaponMode&, bool, int32_t) { ReportWeaponStandIn("a reload"); }
void ContextWeaponSteps::StartReload(Man&, const WeaponMode&) { ReportWeaponStandIn("a reload"); }
float ContextWeaponSteps::ReloadPhase(Man&, const WeaponMode&, float, bool&, float, bool, int32_t) { return -1.0f; }
bool ContextWeaponSteps::IsBow(const WeaponMode&) const { return false; }
WeaponMode ContextWeaponSteps::CurrentMode(const Man& character) const { return character.FiringWeapon(); }
void ContextWeaponSteps::SetDrawing(Man&, const WeaponMode&, bool) { ReportWeaponStandIn("a bow draw"); }
bool ContextWeaponSteps::FiresWhileHeld(const WeaponMode&) const { return false; }
bool ContextWeaponSteps::HasCartridge(const WeaponMode&) const { return false; }
bool ContextWeaponSteps::HasMuzzleType(const WeaponMode& mode) const { return mode.IsValid(); }
void ContextWeaponSteps::Fire(Man&, const WeaponMode&) { ReportWeaponStandIn("a bow release"); }

ContextWeaponSteps& CurrentContextWeaponSteps() {
  ContextWeaponSteps* const steps = gWeaponSteps.load(std::memory_order_acquire);
  return steps != nullptr ? *steps : WeaponStepsStandIn();
}

// The steps are not owned here: the caller keeps them alive while installed and can hand the
// returned pointer back to restore the previous ones.
ContextWeaponSteps* InstallContextWeaponSteps(ContextWeaponSteps* steps) {
  return gWeaponSteps.exchange(steps, std::memory_order_acq_rel);
}
