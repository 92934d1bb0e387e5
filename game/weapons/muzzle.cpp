/*
 * Carries one muzzle's changing state through setup, saving, portable chamber forms, reload steps
 * and magazine swaps. Init binds it to a weapon and a type: without a type the chamber accepts no
 * cartridge and the reload does not run, and without a weapon no magazine is found. SimulateReload
 * takes the reload value from at most 1 down to 0 and there fills the chamber from the magazine it
 * is given. The wanted-item setters record an intention and mark the weapon for its update;
 * MoveWantedMagazineToSlot later carries it out, using the location kept on the item.
 */
#include "game/weapons/muzzle.h"

#include <algorithm>
#include <atomic>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/view_pars.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/magazine.h"
#include "game/weapons/ammunition/transfer_ammo.h"
#include "game/weapons/weapon.h"
#include "objects/object_link.h"
#include "objects/object_network.h"

namespace muzzle_state {
namespace {

constexpr const char* kVisionModeNames[] = {"Normal", "NVG", "Ti"};

// Plain tallies that order no other data, so relaxed access is enough.
std::atomic<int64_t> gRefusedChamberForms{0};
std::atomic<int64_t> gCutChamberForms{0};

// A float with a default: a load that finds nothing sets the default.
LSError MuzzleFloatWithDefault(ParamArchive& archive, const char* name, float& value, float fallback) {
  if (archive.IsLoading() && !archive.Exists(name)) {
    value = fallback;
    return LSOK;
  }
  return archive.SerializeFloat(name, value, 1);
}

// A wanted item as an object link: written when set, resolved on the
// second load pass to a magazine (anything else gives none).
LSError MuzzleWantedItem(ParamArchive& archive, const char* name, Ref<EntityAI>& item) {
  if (archive.IsSaving()) {
    ObjectLink link(item.Get());
    return SerializeLink(archive, name, link);
  }
  // The first load pass leaves the item as it was.
  if (archive.GetPass() != 2) return LSOK;
  ObjectLink link;
  if (const LSError error = SerializeLink(archive, name, link); error != LSOK) return error;
  Object* const found = link.Get();
  // The kind is checked before the static cast, so an object of another kind becomes null instead
  // of being misread as an entity.
  item = Ref<EntityAI>(found != nullptr && found->IsKindOf(NetworkObjectKind::Magazine) ? static_cast<EntityAI*>(found)
                                                                                        : nullptr);
  return LSOK;
}

}  // namespace
}  // namespace muzzle_state

int32_t MuzzleMessageType(int32_t messageClass) {
  if (messageClass == 0) return kMessageUpdateMuzzle;
  if (messageClass == 2) return kMessageUpdatePositionMuzzle;
  ErrF("unknown NMC type (in Muzzle::GetNMType)");
  return kMessageUpdateMuzzle;
}

LSError VisionModePars::Serialize(ParamArchive& archive) {
  using namespace muzzle_state;
  if (archive.IsSaving()) {
    // A mode outside 0 to 2 is saved under the first name, which keeps the table index in range.
    RString name(kVisionModeNames[visionMode >= 0 && visionMode <= 2 ? visionMode : 0]);
    if (const LSError error = archive.SerializeString("visionMode", name, 1); error != LSOK) return error;
  } else if (archive.GetPass() == 1) {
    // An unknown or missing name is the plain view.
    RString name;
    if (archive.Exists("visionMode")) {
      if (const LSError error = archive.SerializeString("visionMode", name, 1); error != LSOK) return error;
    }
    visionMode = VisionModeFromName(name.CStr());
  }
  return ParamArchive::SerializeTemplate(archive, "flirIndex", flirIndex, 1, -1);
}

Muzzle::Muzzle() = default;
Muzzle::~Muzzle() = default;

// The optics mode is read here but not reset, so a selection already made decides the starting
// vision and steps. An index outside the type's list leaves them at the zeros set first. With a
// null type the chamber is left untouched.
void Muzzle::Init(Weapon* owner, int32_t index, MuzzleType* muzzleType) {
  weapon = owner;
  muzzleIndex = index;
  type = Ref<MuzzleType>(muzzleType);
  discreteIndex = 0;
  discreteDistanceIndex = 0;
  visionPars.visionMode = 0;
  visionPars.flirIndex = 0;
  if (muzzleType == nullptr) return;
  if (opticsMode >= 0 && static_cast<size_t>(opticsMode) < muzzleType->opticsModes.size()) {
    const OpticsModeRecord& optics = muzzleType->opticsModes[static_cast<size_t>(opticsMode)];
    if (optics.visionMode.Size() > 0) {
      muzzleType->GetInitialVisionPars(opticsMode, visionPars.visionMode, visionPars.flirIndex);
    }
    discreteIndex = optics.discreteInitIndex;
    discreteDistanceIndex = optics.discreteDistanceInitIndex;
  }
  const ChamberRules rules = Rules();
  chamber.Reset(rules.flags, rules.chamberSize);
}

// Without a type the rules stay as constructed. Init, ApplyToMuzzle and SimulateReload all take
// their rules from here, so a drum is treated alike in each.
ChamberRules Muzzle::Rules() const {
  ChamberRules rules;
  if (type == nullptr) return rules;
  // The chamber keeps its own flag for a drum.
  rules.flags = Revolving() ? ChamberRules::kRevolvingFlag : 0u;
  rules.chamberSize = type->chamberSize;
  return rules;
}

bool Muzzle::IsDefaultValue(ParamArchive&) const {
  return magazineWanted == nullptr && chamberWanted == nullptr && opticsMode == 0 && discreteIndex == 0 &&
         discreteDistanceIndex == 0 && visionPars.IsDefault() && currentMode == -1;
}

void Muzzle::LoadDefaultValues(ParamArchive&) {
  magazineWanted = Ref<EntityAI>();
  chamberWanted = Ref<EntityAI>();
  opticsMode = 0;
  discreteIndex = 0;
  discreteDistanceIndex = 0;
  visionPars.Reset();
  currentMode = -1;
}

LSError Muzzle::Serialize(ParamArchive& archive) {
  using namespace muzzle_state;
  // Both links must be read in the same order and passes as the rest of the muzzle; the first
  // error ends the whole call, leaving later fields unread.
  if (const LSError error = MuzzleWantedItem(archive, "MagazineWanted", magazineWanted); error != LSOK) return error;
  if (const LSError error = MuzzleWantedItem(archive, "ChamberWanted", chamberWanted); error != LSOK) return error;
  for (const auto& [name, value] : {std::pair<const char*, int32_t*>{"opticsMode", &opticsMode},
                                    {"discreteIndex", &discreteIndex},
                                    {"discreteDistanceIndex", &discreteDistanceIndex}}) {
    if (const LSError error = ParamArchive::SerializeTemplate(archive, name, *value, 1, 0); error != LSOK) return error;
  }
  if (const LSError error = archive.SerializeObjectDef("VisionPars", visionPars, 1); error != LSOK) return error;
  if (const LSError error = ParamArchive::SerializeTemplate(archive, "currentMode", currentMode, 1, -1); error != LSOK) {
    return error;
  }
  if (const LSError error = ParamArchive::SerializeTemplate(archive, "burstLeft", burstLeft, 1, 0); error != LSOK) {
    return error;
  }
  if (const LSError error = MuzzleFloatWithDefault(archive, "reload", reload, 0.0f); error != LSOK) return error;
  return MuzzleFloatWithDefault(archive, "reloadDuration", reloadDuration, 1.0f);
}

TransferAmmo Muzzle::ToTransferAmmo() const {
  return TransferAmmo(type != nullptr ? type->GetDefaultAmmo() : nullptr, chamber.items);
}

// The form is checked and decoded into a local list before the chamber changes, so a refused form
// leaves the old cartridges in place.
bool Muzzle::ApplyToMuzzle(const TransferAmmo& form, VehicleTypeBank* bank) {
  using namespace muzzle_state;
  const char* why = nullptr;
  if (!form.IsAcceptable(&why)) {
    gRefusedChamberForms.fetch_add(1, std::memory_order_relaxed);
    LstFThrottled(10.0f, "muzzle %d: chamber list refused: %s", muzzleIndex, why);
    return false;
  }
  AutoArray<Cartridge> decoded;
  form.Decode(type != nullptr ? type->GetDefaultAmmo() : nullptr, decoded, bank);
  // A missing type or a negative size counts as 0, so every decoded cartridge is then cut. With a
  // chamber of 1 and 3 cartridges decoded, the first stays.
  const int32_t size = type != nullptr ? std::max(type->chamberSize, 0) : 0;
  if (decoded.Size() > size) {
    gCutChamberForms.fetch_add(1, std::memory_order_relaxed);
    LstFThrottled(10.0f, "muzzle %d: %d cartridges given for a chamber of %d, cut", muzzleIndex, decoded.Size(),
                  size);
    decoded.Resize(size);
  }
  chamber.items = decoded;
  // A drum keeps all its positions.
  const ChamberRules rules = Rules();
  if (rules.Revolving()) {
    // The drum's position and turning state are held aside and written back, so that Reset cannot
    // lose them.
    const int16_t cycle = chamber.cycle;
    const bool turning = chamber.revolving;
    chamber.Reset(rules.flags, rules.chamberSize);
    chamber.cycle = cycle;
    chamber.revolving = turning;
  }
  return true;
}

int64_t Muzzle::RefusedForms() { return muzzle_state::gRefusedChamberForms.load(std::memory_order_relaxed); }
int64_t Muzzle::CutForms() { return muzzle_state::gCutChamberForms.load(std::memory_order_relaxed); }

// A chamber of size 1 that already counts one cartridge refuses a second, as does a muzzle without
// a type.
bool Muzzle::AddToChamber(const Cartridge& cartridge) {
  if (type == nullptr || chamber.Count() >= type->chamberSize) return false;
  chamber.Add(cartridge);
  return true;
}

int32_t Muzzle::GetAmmoCount(const Magazine* magazine) const {
  return chamber.Count() + (magazine != nullptr ? magazine->GetAmmoCount() : 0);
}

// Takes one step through a chain of early exits: a spinning drum, then the magazine's own timer,
// then the muzzle's countdown. It answers true on the step where the countdown ends and the
// chamber is filled, false on the others.
bool Muzzle::SimulateReload(Magazine* magazine, const WeaponModeType* mode, float dt, Time now) {
  if (type == nullptr) return false;
  // The drum turns before anything is loaded.
  if (Revolving() && now < drumSpinUntil) return false;
  if (magazine != nullptr && magazine->reloadMagazine > 0.0f) {
    magazine->reloadMagazine -= dt;
    // The server plays no reload sound, so its length is 0.
    if (magazine->reloadMagazine <= type->reloadMagazineSoundLength) {
      // An overshoot is brought back to 0: 0.03 left minus a step of 0.05 gives -0.02, stored as
      // 0. The muzzle's own countdown starts no earlier than the next step.
      magazine->reloadMagazine = std::max(magazine->reloadMagazine, 0.0f);
    }
    return false;
  }
  // Values above 1 do not count down, which is how a muzzle waits for a manual re-chamber; 0 means
  // that no countdown runs. A reload action in progress holds the value where it is.
  if (!(reload > 0.0f && reload <= 1.0f) || reloadActionPhase > 0.0f) return false;
  const float previous = reload;
  const float ejectAt = type->cartridgeCreateTime[0];
  const bool drumTurning = Revolving() && chamber.revolving;
  // The exact float comparison works because the waiting branch below stores this very value. A
  // drum still turning on the following step ends its countdown here without a fill.
  if (drumTurning && previous == ejectAt) {
    reload = 0.0f;
    return false;
  }
  // With a reload time of 0.1 s, a duration factor of 1 and a step of 0.02 s, the value drops by
  // 0.2, from 1.0 to 0.8. No mode or a zero span ends the countdown in this step and avoids a
  // division by zero.
  const float span = mode != nullptr ? mode->reloadTime * reloadDuration : 0.0f;
  const float next = span > 0.0f ? previous - dt / span : 0.0f;
  // Catches the step that would pass the eject point: with that point at 0.5, going from 0.55 to
  // 0.45 stops at 0.5.
  if (drumTurning && previous >= ejectAt && ejectAt > next) {
    // The drum waits at the point where the case leaves.
    reload = ejectAt;
    return false;
  }
  bool changed = false;
  if (next <= 0.0f) {
    // A drum is not compacted, since its cartridges belong to fixed positions.
    if (!Revolving()) chamber.Compact();
    const ChamberRules rules = Rules();
    chamber.Fill(magazine, &rules, false, -1);
    changed = true;
  }
  // Clamped so that the finished value is exactly 0 and the range test above stops further steps.
  reload = std::max(next, 0.0f);
  return changed;
}

// --- the wanted items ---

Magazine* Muzzle::GetMagazine() const { return weapon != nullptr ? weapon->GetMagazineOfMuzzle(muzzleIndex) : nullptr; }

namespace muzzle_state {
namespace {

// Accepts null, so wanted items can be changed on a muzzle not yet bound to a weapon.
void MarkWeaponForUpdate(Weapon* weapon) {
  if (weapon != nullptr) weapon->MarkNetworkDirty(NMCUpdateGeneric);
}

}  // namespace
}  // namespace muzzle_state

// With no magazine in the slot this leaves nothing wanted at all.
void Muzzle::SetWantedMagazineToCurrent() {
  chamberWanted = Ref<EntityAI>();
  magazineWanted = Ref<EntityAI>(GetMagazine());
  muzzle_state::MarkWeaponForUpdate(weapon);
}

void Muzzle::ClearWantedMagazine() {
  magazineWanted = Ref<EntityAI>();
  muzzle_state::MarkWeaponForUpdate(weapon);
}

void Muzzle::SetWanted(EntityAI* item) {
  chamberWanted = Ref<EntityAI>(item);
  magazineWanted = Ref<EntityAI>(item);
  muzzle_state::MarkWeaponForUpdate(weapon);
}

// The wanted cartridge stays as it was, unlike in SetWanted. A null item still clears the wanted
// magazine and marks the weapon, but there is no location to record.
void Muzzle::AttachWantedMagazine(EntityAI* item) {
  magazineWanted = Ref<EntityAI>(item);
  muzzle_state::MarkWeaponForUpdate(weapon);
  if (item == nullptr || weapon == nullptr) return;
  InventoryLocation slot;
  // This describes the slot on the item without moving it; MoveWantedMagazineToSlot reads it back
  // as the target.
  slot.SetAttachment(weapon, item, weapon->MagazineSlotOf(muzzleIndex));
  item->SetInventoryLocationCopy(slot);
}

void Muzzle::MoveWantedMagazineToSlot() {
  // A reference of its own keeps the item alive during the move, even if the wanted magazine
  // changes meanwhile.
  const Ref<EntityAI> item = magazineWanted;
  if (item == nullptr) return;
  // Copies: clearing the record and the move itself change the item's own.
  const InventoryLocation target = item->NetworkLocation();
  const InventoryLocation current = item->CurrentLocation();
  // Leaving before the record is cleared keeps the target for a later call.
  if (!target.IsValid() || !current.IsValid()) return;
  item->ClearInventoryLocation();
  if (CurrentObjectNetwork().IsServer()) {
    InventoryLocationMove(current, target, true);
    return;
  }
  // An item already at its target is not taken out first. Each direct change is made only if the
  // location allows it.
  if (!(current == target) && LocationCanRemoveEntity(current)) LocationRemoveEntity(current);
  if (LocationCanAddEntity(target)) LocationAddEntity(target);
}
