// A turret in its vehicle's save: its nested turrets, weapons, angles and
// hiding (the last two partly in the vehicle's state), lock, optics modes,
// gunner and search light. Values are read on the first pass, the links
// to entities (weapons, gunner) on the second, once every entity exists.

#include <functional>
#include <utility>
#include <vector>

#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "core/strings/c_string.h"
#include "entities/archive_defaults.h"
#include "entities/entity.h"
#include "entities/person.h"
#include "vehicles/held_items_archive.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_visual_state.h"

namespace turret_archive {
namespace {

// The position in this list is the visionMode number, so the order must agree with the numbers
// used elsewhere: "Ti" is 2.
constexpr const char* kVisionModeNames[] = {"Normal", "NVG", "Ti"};
constexpr int32_t kVisionModeCount = 3;

LSError SerializeModes(ParamArchive& archive, const char* name, AutoArray<RememberedViewMode>& modes) {
  // The records are plain values, so the second loading pass leaves them as the first one read
  // them.
  if (archive.IsLoading() && archive.GetPass() != 1) return LSOK;
  return SerializeRecordArray(
      archive, name, modes.Size(), name, [&modes](int32_t count) { modes.Resize(count); },
      [&modes](ParamArchive& item, int32_t index) {
        RememberedViewMode& mode = modes[index];
        if (const LSError error = SerializeWithDefault(item, "tiIndex", mode.tiIndex, 0); error != LSOK) return error;
        // The default here is 0, whereas a new RememberedViewMode has 4 for none remembered; the
        // two must not be taken for the same state.
        return SerializeWithDefault(item, "visionMode", mode.visionMode, 0);
      });
}

LSError SerializeVisionMode(ParamArchive& archive, int32_t& mode) {
  // A mode outside the list is saved as "Normal", so 4 would come back as 0. The name also gives
  // the loading branch a valid string to start from.
  RString name(mode >= 0 && mode < kVisionModeCount ? kVisionModeNames[mode] : kVisionModeNames[0]);
  if (archive.IsSaving()) return SerializeWithDefault(archive, "visionMode", name, kVisionModeNames[0]);
  if (const LSError error = SerializeWithDefault(archive, "visionMode", name, kVisionModeNames[0]); error != LSOK) {
    return error;
  }
  for (int32_t i = 0; i < kVisionModeCount; ++i) {
    // Case does not matter when matching. A name that is not in the list fails the load with
    // LSStructure and leaves the mode as it was.
    if (StrICmp(name.CStr(), kVisionModeNames[i]) == 0) {
      mode = i;
      return LSOK;
    }
  }
  return archive.OnError(LSStructure, "visionMode");
}

}  // namespace
}  // namespace turret_archive

LSError Turret::Serialize(ParamArchive& archive) {
  using namespace turret_archive;
  const bool loading = archive.IsLoading();
  // Loading calls this method once for each pass. Plain values are handled when saving and on pass
  // 1, so pass 2 cannot overwrite what has been set since.
  const bool values = !loading || archive.GetPass() == 1;
  // A save of more nested turrets than the type has keeps the type's.
  if (const LSError error = SerializeRecordArray(
          archive, "Turrets", turrets_.Size(), "A turret's nested turrets", [](int32_t) {},
          [this](ParamArchive& item, int32_t index) {
            // The nested turrets already exist from the constructor, so the count callback does
            // nothing, and a surplus record is passed over without failing the load. The recursion
            // runs on both passes because nested turrets have links too.
            return index < turrets_.Size() ? turrets_[index]->Serialize(item) : LSOK;
          });
      error != LSOK) {
    return error;
  }
  // Weapons and magazines come before the current weapon, so that the selection below is made from
  // a filled list.
  if (const LSError error = SerializeHeldItems(
          archive, "Weapons", NetworkObjectKind::Weapon, items_.Weapons(),
          [this](EntityAI& item) { items_.AddWeapon(vehicle_, item); }, [this] { items_.RemoveAllWeapons(); });
      error != LSOK) {
    return error;
  }
  if (const LSError error = SerializeHeldItems(
          archive, "Magazines", NetworkObjectKind::Magazine, items_.Magazines(),
          [this](EntityAI& item) { items_.AddMagazine(vehicle_, item); }, [this] { items_.RemoveAllMagazines(); });
      error != LSOK) {
    return error;
  }
  {
    WeaponModePtr current;
    items_.GetCurrentWeapon(current);
    ObjectLink link(current.GetWeapon());
    // Only the weapon itself is saved. The other two parts of the selection are not, and come back
    // as -1.
    if (const LSError error = SerializeLink(archive, "currentWeapon", link); error != LSOK) return error;
    if (loading && archive.GetPass() == 2) {
      Object* const weapon = link.Get();
      // A link that leads nowhere, or to something that is not a weapon, selects no weapon instead
      // of failing the load.
      items_.SetCurrentWeapon(WeaponModePtr(weapon != nullptr && weapon->IsKindOf(NetworkObjectKind::Weapon)
                                                ? static_cast<EntityAI*>(weapon)
                                                : nullptr,
                                            -1, -1));
    }
  }
  if (const LSError error = weaponsState_.Serialize(&vehicle_, archive); error != LSOK) return error;

  TurretContextV context;
  // The current angles and hiding live in the vehicle's state, not in the turret, so the turret's
  // own part of that state has to be found first.
  TurretVisualState* const state = vehicle_.FindTurretContext(vehicle_.TransportState(), *this, context)
                                       ? context.turretState
                                       : nullptr;
  // A turret without its state in the vehicle's keeps the values to itself.
  float scratchY = 0.0f;
  float scratchX = 0.0f;
  float scratchHidden = 1.0f;
  // The references let one piece of code serve both cases. Without a state, saving hands on 0, 0
  // and 1, the same as the defaults below, and loaded values are dropped.
  float& stateY = state != nullptr ? state->yRot : scratchY;
  float& stateX = state != nullptr ? state->xRot : scratchX;
  float& stateHidden = state != nullptr ? state->crewHidden : scratchHidden;
  if (values) {
    if (const LSError error = SerializeWithDefault(archive, "gunStabilized", gunStabilized, false); error != LSOK) {
      return error;
    }
    const std::pair<const char*, float*> angles[] = {{"yRot", &stateY},           {"xRot", &stateX},
                                                     {"yRotWanted", &yRotWanted}, {"xRotWanted", &xRotWanted},
                                                     {"xSpeed", &xSpeed},         {"ySpeed", &ySpeed}};
    // The default is 0 for all six, so an angle absent from the save does not fall back to the
    // type's initElev or initTurn.
    for (const auto& [name, value] : angles) {
      if (const LSError error = SerializeWithDefault(archive, name, *value, 0.0f); error != LSOK) return error;
    }
    if (const LSError error = SerializeWithDefault(archive, "locked", locked, false); error != LSOK) return error;
    if (const LSError error = SerializeWithDefault(archive, "crewHidden", stateHidden, 1.0f); error != LSOK) {
      return error;
    }
    if (const LSError error = SerializeWithDefault(archive, "crewHiddenWanted", crewHiddenWanted, 1.0f);
        error != LSOK) {
      return error;
    }
    // The index is required: a save without it is no turret's.
    if (const LSError error = archive.SerializeInt("distanceIndex", distanceIndex, 1); error != LSOK) return error;
  }
  {
    ObjectLink link(static_cast<Object*>(gunner_.Get()));
    if (const LSError error = SerializeLink(archive, "Gunner", link); error != LSOK) return error;
    if (loading && archive.GetPass() == 2) {
      Object* const person = link.Get();
      // A gunner already in this seat is not seated again, and a link that is null or not a person
      // leaves the seat as it is.
      if (person != nullptr && person->IsKindOf(NetworkObjectKind::Person) && person != gunner_.Get()) {
        // Getting in sets a new gunner's hiding; the save's stands.
        const float savedHidden = stateHidden;
        const float savedHiddenWanted = crewHiddenWanted;
        // Runs on pass 2, after pass 1 has read both hiding values. That is why they are copied
        // before this call and written back after it.
        vehicle_.GetInTurret(*this, static_cast<Person&>(*person), false, true);
        stateHidden = savedHidden;
        crewHiddenWanted = savedHiddenWanted;
      }
    }
  }
  {
    NetworkObject* const assignedObject = gunnerAssigned.Get();
    // The tracker can refer to any network object, so the kind is checked before the cast;
    // anything but a person is saved as no assignment.
    auto* const assignedPerson = assignedObject != nullptr && assignedObject->IsKindOf(NetworkObjectKind::Person)
                                     ? static_cast<Person*>(assignedObject)
                                     : nullptr;
    ObjectLink assigned(static_cast<Object*>(assignedPerson));
    if (const LSError error = SerializeLink(archive, "GunnerAssigned", assigned); error != LSOK) return error;
    if (loading && archive.GetPass() == 2) {
      Object* const person = assigned.Get();
      // Unlike the gunner above, a link that does not lead to a person clears the assignment.
      gunnerAssigned.Set(person != nullptr && person->IsKindOf(NetworkObjectKind::Person) ? person : nullptr);
    }
  }
  if (values) {
    if (const LSError error = SerializeVisionMode(archive, visionMode); error != LSOK) return error;
    if (const LSError error = SerializeWithDefault(archive, "tiIndex", tiIndex, 0); error != LSOK) return error;
    if (const LSError error = SerializeWithDefault(archive, "heatFactor", heatFactor, 0.0f); error != LSOK) return error;
  }
  // The two lists stand outside the values blocks because SerializeModes checks the pass itself.
  if (const LSError error = SerializeModes(archive, "oldviewModes", oldviewModes); error != LSOK) return error;
  if (const LSError error = SerializeModes(archive, "oldGunnerModes", oldGunnerModes); error != LSOK) return error;
  if (values) {
    // Saving always writes the frame. When a save lacks it, the present one stays; in a newly
    // built turret that is the unset frame, which UpdateStabilization replaces on first use.
    if (!loading || archive.Exists("stabilizeTo")) {
      if (const LSError error = archive.SerializeOrientation("stabilizeTo", stabilizeTo, 1); error != LSOK) return error;
    }
    if (const LSError error = SerializeWithDefault(archive, "searchLightOn", searchLightOn, false); error != LSOK) {
      return error;
    }
  }
  return LSOK;
}
