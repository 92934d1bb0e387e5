// A crewed vehicle in a save, after the weapons-capable entity's members:
// its turrets, crew, locks, move mode, radio, fuel, engine, hiding and own
// weapons. Values are read on the first pass; the crew and the weapons are
// links to the World's entities, seated or held on the second pass, once
// every entity exists. The World saves each person itself: the vehicle
// keeps only who sits where.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "entities/archive_defaults.h"
#include "entities/entity.h"
#include "entities/person.h"
#include "vehicles/held_items_archive.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/vehicle_radio.h"

namespace transport_archive {
namespace {

// Archives of these versions keep only the vehicle's state from the fuel on.
bool ReducedArchive(const ParamArchive& archive) { return (archive.GetArVersion() & ~0xFFFF) == 0x10000; }
// The first version that keeps the lock state rather than the old flag.
constexpr int32_t kLockStateVersion = 10;
// The old flag shut the players out.
constexpr int32_t kLockedState = 2;

// A link that resolves to nothing, or to something other than a person, reads as an empty seat, so
// the callers below need only a null test.
Person* PersonOf(const ObjectLink& link) {
  Object* const object = link.Get();
  return object != nullptr && object->IsKindOf(NetworkObjectKind::Person) ? static_cast<Person*>(object) : nullptr;
}

}  // namespace
}  // namespace transport_archive

// Handles turrets, seats, locks and controls for saving and for both loading passes, so every
// block states the passes it runs in. The first error ends the call and is returned as it is. The
// seats are filled only after all crew links have been read.
LSError Transport::SerializeCrew(ParamArchive& archive) {
  using namespace transport_archive;
  const bool loading = archive.IsLoading();
  // True when saving or on the second loading pass; together with loading, it picks out the second
  // pass alone.
  const bool links = !loading || archive.GetPass() == 2;
  if (const LSError error = SerializeRecordArray(
          archive, "Turrets", turrets_.Size(), "A vehicle's turrets", [](int32_t) {},
          [this](ParamArchive& item, int32_t index) {
            // Turrets come from the vehicle, not from the archive: an entry beyond the present
            // count is skipped without an error.
            return index < turrets_.Size() ? turrets_[index]->Serialize(item) : LSOK;
          });
      error != LSOK) {
    return error;
  }
  // The links are local copies made from the present crew. Loading changes only the copies, so the
  // seats themselves change through the boarding calls further down.
  ObjectLink driver(static_cast<Object*>(driver_.Get()));
  if (const LSError error = SerializeLink(archive, "Driver", driver); error != LSOK) return error;
  ObjectLink copilot(static_cast<Object*>(copilot_.Get()));
  if (const LSError error = SerializeLink(archive, "SecondaryDriver", copilot); error != LSOK) return error;
  // Plain values are read once, on the first pass. When saving, everything is written in the same
  // call.
  if (!loading || archive.GetPass() == 1) {
    if (const LSError error = SerializeWithDefault(archive, "unLockedControls", unLockedControls, false);
        error != LSOK) {
      return error;
    }
    if (const LSError error = SerializeWithDefault(archive, "enableCopilots", enableCopilots, false); error != LSOK) {
      return error;
    }
  }
  ObjectLink commander(static_cast<Object*>(EffectiveCommander()));
  if (const LSError error = SerializeLink(archive, "EffCommander", commander); error != LSOK) return error;
  if (!loading || archive.GetPass() == 1) {
    if (const LSError error = SerializeWithDefault(archive, "driverLocked", driverLocked, false); error != LSOK) {
      return error;
    }
  }
  // The type gives the seats: a save of more keeps the type's.
  std::vector<ObjectLink> seated(static_cast<size_t>(manCargo_.Size()));
  // One link per seat at the same index, kept outside the callback because the seating loop needs
  // the links after the whole array has been read.
  for (int32_t i = 0; i < manCargo_.Size(); ++i) seated[static_cast<size_t>(i)] = ObjectLink(manCargo_[i].man.Get());
  if (const LSError error = SerializeRecordArray(
          archive, "ManCargo", manCargo_.Size(), "A vehicle's cargo seats", [](int32_t) {},
          [&](ParamArchive& item, int32_t index) {
            if (index >= manCargo_.Size()) return LSOK;
            if (const LSError linked = SerializeLink(item, "Man", seated[static_cast<size_t>(index)]); linked != LSOK) {
              return linked;
            }
            // The seat's link is handled on every pass, its lock only when saving or on the first
            // pass.
            if (loading && item.GetPass() != 1) return LSOK;
            return item.SerializeBool("locked", manCargo_[index].locked, 1);
          });
      error != LSOK) {
    return error;
  }
  if (loading && links) {
    // Getting in sets the hiding and the move mode for a new crew; the
    // save's own values, read on the first pass, stand.
    const MoveMode savedMode = moveMode;
    const float savedHidden = TransportState().driverHidden;
    const float savedHiddenWanted = driverHiddenWanted;
    // Someone already in the seat is left there, so boarding does not run again for them. The same
    // holds for the cargo seats below.
    if (Person* const person = PersonOf(driver); person != nullptr && person != driver_.Get()) {
      GetInDriver(*person, false, true);
    }
    for (int32_t i = 0; i < manCargo_.Size(); ++i) {
      Person* const person = PersonOf(seated[static_cast<size_t>(i)]);
      if (person != nullptr && person != manCargo_[i].man.Get()) GetInCargo(*person, i, false, true);
    }
    // Only one of the crew other than the driver takes the controls.
    Person* const secondary = PersonOf(copilot);
    // Must follow the seating above, since a person counts only once SeatedVehicleOf names this
    // vehicle. A link to the driver, or to someone seated elsewhere, clears the copilot.
    SetCopilot(secondary != nullptr && secondary != driver_.Get() && SeatedVehicleOf(*secondary) == this ? secondary
                                                                                                         : nullptr);
    Person* const effective = PersonOf(commander);
    // Also depends on the finished seating: a linked commander who is not a crew member by now is
    // dropped.
    effCommander_.Set(effective != nullptr && IsCrewMember(*effective) ? effective : nullptr);
    moveMode = savedMode;
    TransportState().driverHidden = savedHidden;
    ForgetSettledHiding();
    driverHiddenWanted = savedHiddenWanted;
  }
  if (!loading || archive.GetPass() == 1) {
    if (const LSError error = SerializeWithDefault(archive, "slingloadForce", slingloadForce, Vector3(0.0f, 0.0f, 0.0f));
        error != LSOK) {
      return error;
    }
    if (archive.IsSaving()) {
      // Formation is left out of the save because loading starts from it; a save without the entry
      // therefore restores the same mode.
      if (moveMode != MoveMode::Formation) {
        RString name(MoveModeName(moveMode));
        if (const LSError error = archive.SerializeString("moveMode", name, 1); error != LSOK) return error;
      }
    } else {
      RString name;
      moveMode = MoveMode::Formation;
      // A missing or unknown mode is the formation, and no error.
      if (archive.Exists("moveMode") && archive.SerializeString("moveMode", name, 1) == LSOK) {
        MoveModeFromName(name.CStr(), moveMode);
      }
    }
  }
  // A save without a radio entry is accepted and leaves the present radio as it is. An entry that
  // exists but cannot be opened is a structure error.
  if (radio_ != nullptr && (!loading || archive.Exists("Radio"))) {
    ParamArchiveMember member(archive, "Radio");
    if (!member.IsOpen()) return LSStructure;
    if (const LSError error = radio_->Serialize(member.Child()); error != LSOK) return error;
  }
  if (!loading || archive.GetPass() == 1) {
    // From version 10 on the number itself is read and kept within 0 to 3, so 7 becomes 3. A
    // version 9 save with its flag set gives 2, and with the flag clear or absent gives the
    // default.
    if (!loading || archive.GetArVersion() >= kLockStateVersion) {
      if (const LSError error = SerializeWithDefault(archive, "lock", lock, kLockDefault); error != LSOK) return error;
      lock = std::clamp(lock, 0, 3);
    } else {
      bool locked = false;
      if (const LSError error = SerializeWithDefault(archive, "locked", locked, false); error != LSOK) return error;
      lock = locked ? kLockedState : kLockDefault;
    }
    if (const LSError error = SerializeWithDefault(archive, "manualFire", manualFire, false); error != LSOK) {
      return error;
    }
  }
  return LSOK;
}

// The base entity goes first, then the crew, the vehicle's own values, the held items and finally
// the weapons' state. The hiding values read here on the first pass are the ones SerializeCrew
// keeps across boarding on the second.
LSError Transport::Serialize(ParamArchive& archive) {
  using namespace transport_archive;
  if (const LSError error = EntityAIFull::Serialize(archive); error != LSOK) return error;
  // The mask drops the low 16 bits: version 0x10005 becomes 0x10000 and skips the crew, while
  // version 12 becomes 0 and includes it.
  if (!ReducedArchive(archive)) {
    if (const LSError error = SerializeCrew(archive); error != LSOK) return error;
  }
  const bool loading = archive.IsLoading();
  if (!loading || archive.GetPass() == 1) {
    TransportVisualState& state = TransportState();
    const float capacity = Type().Values().fuelCapacity;
    // The default is a full tank. After loading, NaN is tested separately because std::clamp would
    // let it through, and it also gives a full tank. With a capacity of 60, a stored 70 becomes 60
    // and -5 becomes 0.
    if (const LSError error = SerializeWithDefault(archive, "fuel", state.fuel, capacity); error != LSOK) return error;
    // A tank holds what fits in it.
    if (loading) state.fuel = std::isnan(state.fuel) ? capacity : std::clamp(state.fuel, 0.0f, capacity);
    if (const LSError error = SerializeWithDefault(archive, "engineOff", engineOff, false); error != LSOK) return error;
    if (loading) ForgetSettledHiding();
    // Both hiding values default to 1, the hidden end of the scale, so a save without them brings
    // the driver back inside.
    if (const LSError error = SerializeWithDefault(archive, "driverHidden", state.driverHidden, 1.0f); error != LSOK) {
      return error;
    }
    if (const LSError error = SerializeWithDefault(archive, "driverHiddenWanted", driverHiddenWanted, 1.0f);
        error != LSOK) {
      return error;
    }
    if (const LSError error = SerializeWithDefault(archive, "allowCrewInImmobile", allowCrewInImmobile, false);
        error != LSOK) {
      return error;
    }
  }
  // The callbacks let the loader change the list through driverItems_, which is given this vehicle
  // as the holder of each added weapon. Magazines follow the same pattern.
  if (const LSError error = SerializeHeldItems(
          archive, "Weapons", NetworkObjectKind::Weapon, driverItems_.Weapons(),
          [this](EntityAI& item) { driverItems_.AddWeapon(*this, item); }, [this] { driverItems_.RemoveAllWeapons(); });
      error != LSOK) {
    return error;
  }
  if (const LSError error = SerializeHeldItems(
          archive, "Magazines", NetworkObjectKind::Magazine, driverItems_.Magazines(),
          [this](EntityAI& item) { driverItems_.AddMagazine(*this, item); },
          [this] { driverItems_.RemoveAllMagazines(); });
      error != LSOK) {
    return error;
  }
  // Only the weapon object is linked. Its muzzle and mode are not taken from this entry, and an
  // empty selection gives an empty link.
  WeaponModePtr current;
  driverItems_.GetCurrentWeapon(current);
  ObjectLink link(current.GetWeapon());
  if (const LSError error = SerializeLink(archive, "currentWeapon", link); error != LSOK) return error;
  // Selected after the weapons and magazines have been handled, so the choice is made on the
  // restored set. A link that is empty or names no weapon clears the selection.
  if (loading && archive.GetPass() == 2) {
    Object* const weapon = link.Get();
    driverItems_.SetCurrentWeapon(WeaponModePtr(
        weapon != nullptr && weapon->IsKindOf(NetworkObjectKind::Weapon) ? static_cast<EntityAI*>(weapon) : nullptr,
        -1, -1));
  }
  // Runs for saving and for both loading passes, after the held items and the selection; its
  // result is the result of the whole call.
  return weaponsState_.Serialize(this, archive);
}
