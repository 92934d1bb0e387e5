/*
 * Reads, writes and starts a mission held as lists of units and markers with its intel and flags.
 * Load opens the file and runs Serialize on the named class, which settles the addon lists first
 * and then shares one routine with saving for the rest. CreateVehicles later walks the loaded
 * units in file order, queues their init texts for the caller and finishes with the markers and
 * the player. An archive's parameter record carries the id counter and the choice to keep the
 * addon lists, so it has to be set before Serialize runs.
 */
#include "missions/arcade_template.h"

#include <cmath>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "missions/mission_addons.h"
#include "missions/mission_location.h"
#include "exprscript/game_state.h"
#include "missions/mission_vehicle_creation.h"
#include "missions/records/template_members.h"
#include "objects/object_link.h"
#include "world/game_globals.h"
#include "world/mission_markers.h"
#include "world/world.h"
#include "world/world_progress.h"

namespace {

bool VehicleClassExists(const RString& name) {
  const ParamEntryPtr vehicles = GlobalConfig().FindEntry("CfgVehicles");
  // The name must lead to a class; a plain value stored under it counts as missing, as does an
  // empty name.
  if (!vehicles || !vehicles->IsClass() || name.IsEmpty()) return false;
  const ParamEntryPtr found = vehicles->FindEntry(name.CStr());
  return found && found->IsClass();
}

// A draw of 0.5 gives 8388608 + 3 = 8388611. Draws from 0 to 1 stay between 3 and 16777219, well
// inside 32 bits.
int32_t DrawSeed() {
  return static_cast<int32_t>(std::lround(static_cast<double>(RandomFloat()) * 16777216.0)) + 3;
}

}  // namespace

ArcadeTemplate::ArcadeTemplate() : intel_(ArcadeIntel::FromWorld(TheGameGlobals().worldName.CStr())) {}

ArcadeTemplate::ArcadeTemplate(float uniform)
    : MissionWithParams(uniform), intel_(ArcadeIntel::FromWorld(TheGameGlobals().worldName.CStr())) {}

void ArcadeTemplate::Clear() {
  units_.Clear();
  markers_.Clear();
  showHUD = showMap = showWatch = showCompass = showNotepad = true;
  showGPS = false;
  nextUnitId_ = 0;
  // The declared addons go too, which is why Serialize holds a copy of them across its call to
  // Clear.
  Addons().Clear();
  missingAddons_.Clear();
  randomSeed_ = DrawSeed();
}

// The pointer leads into the unit list, so adding or clearing units can leave it dangling. Null
// when no unit is a player.
const MissionUnit* ArcadeTemplate::FindPlayer() const {
  for (const MissionUnit& unit : units_) {
    if (unit.IsPlayer()) return &unit;
  }
  return nullptr;
}

LSError ArcadeTemplate::Serialize(ParamArchive& archive) {
  // The cast is unchecked: parameter 0 must be a TemplateArchiveParams or null.
  auto* const params = static_cast<TemplateArchiveParams*>(archive.GetParam(0));
  if (archive.IsSaving()) {
    // A save without the record would write lists it never brought up to
    // date: refused like a load.
    if (params == nullptr) {
      ErrF("Params needed");
      return LSStructure;
    }
    // Has to run before the two lists are written, or the file would get them as they stood before
    // the last edits. With keepAddonLists set they are written as they are.
    if (!params->keepAddonLists) UpdateAutoAddons(*this, TheGameGlobals().worldName.CStr());
    LSError result = archive.SerializeStringArray("addOns", Addons(), 1);
    if (result == LSOK) result = archive.SerializeStringArray("addOnsAuto", addOnsAuto_, 1);
    if (result != LSOK) return result;
    return SerializeCommon(archive);
  }
  // Later passes skip the addon check and Clear, which would throw away what the first pass has
  // read.
  if (archive.GetPass() != 1) return SerializeCommon(archive);

  Addons().Clear();
  missingAddons_.Clear();
  if (archive.GetArVersion() >= 1 && archive.Exists("addOns")) {
    const LSError result = archive.SerializeStringArray("addOns", Addons(), 1);
    if (result != LSOK) return result;
    const ClassEntry* const current = archive.GetCurrentClass();
    // Runs ahead of the search for missing addons, so that search sees the list as the cap leaves
    // it.
    CapMissionAddons(Addons(), current != nullptr ? current->GetContext("addOns").CStr() : "addOns");
  }
  FindMissingAddons(Addons(), missingAddons_);
  // Leaves before Clear: the units and markers from before the load are still there, while the
  // addon list is already the new file's. missingAddons_ stays filled for the message in Load.
  if (missingAddons_.Size() != 0) return kTemplateAddonsMissing;
  if (params == nullptr) {
    ErrF("Params needed");
    return LSStructure;
  }
  const AutoArray<RString> addons = Addons();
  Clear();
  Addons() = addons;
  // The counter starts from 0 for each load and is copied back even when reading fails part-way.
  params->nextId = 0;
  const LSError result = SerializeCommon(archive);
  nextUnitId_ = params->nextId;
  return result;
}

// Used in both directions, so a key added here is saved and loaded alike. The first failure ends
// it and leaves the members after it untouched.
LSError ArcadeTemplate::SerializeCommon(ParamArchive& archive) {
  struct Flag {
    const char* key;
    bool* value;
    bool defaultValue;
  };
  const Flag flags[] = {
      {"showHUD", &showHUD, true},         {"showMap", &showMap, true},
      {"showWatch", &showWatch, true},     {"showCompass", &showCompass, true},
      {"showNotepad", &showNotepad, true}, {"showGPS", &showGPS, false},
  };
  for (const Flag& flag : flags) {
    const LSError result = SerializeBoolMember(archive, flag.key, *flag.value, 8, flag.defaultValue);
    if (result != LSOK) return result;
  }
  LSError result = SerializeIntMember(archive, "randomSeed", randomSeed_, 1, 1);
  // Files of versions 1 to 6 keep their intel outside the mission class; Load reads it from there.
  if (result == LSOK && archive.GetArVersion() >= 7) {
    result = archive.SerializeObject("Intel", intel_, 7);
  }
  if (result == LSOK) result = SerializeRecordList(archive, "Vehicles", units_, 1);
  if (result == LSOK) result = SerializeRecordList(archive, "Markers", markers_, 1);
  return result;
}

bool ArcadeTemplate::Load(const char* path, const char* className) {
  ParamArchiveLoad archive;
  if (!archive.LoadFile(path, true) && !archive.LoadFile(path, false)) return false;
  TemplateArchiveParams params;
  archive.SetParam(&params, 0);
  LSError result = LSNoEntry;
  {
    ParamArchive mission;
    if (archive.OpenSubclass(className, mission)) {
      result = Serialize(mission);
      archive.CloseSubclass(mission);
    } else {
      result = archive.OnError(LSNoEntry, className);
    }
  }
  if (result == kTemplateAddonsMissing) {
    WarningMessageF("%s", MissingAddonsMessage(missingAddons_).CStr());
  } else if (result != LSOK) {
    WarningMessageF("Cannot load mission");
  }
  // Runs after the mission class is closed, because the old intel sits at the top level. A version
  // 5 file is read here, a version 7 file inside the class, and version 0 in neither place.
  if (archive.GetArVersion() < 7 && archive.GetArVersion() >= 1 &&
      archive.SerializeObject("Intel", intel_, 1) != LSOK) {
    WarningMessageF("Cannot load intel (old mission format)");
  }
  if (result == LSOK) {
    // Comes after both places that read intel, since either would overwrite the name.
    if (!GetMissionDisplayName().empty()) intel_.briefingName = RString(GetMissionDisplayName().c_str());
    LstF("Mission %s: %d units, %d markers, starting %d/%d/%d %d:%02d", path, units_.Size(), markers_.Size(),
         intel_.day, intel_.month, intel_.year, intel_.hour, intel_.minute);
  }
  return true;
}

// Existing entries of `inits` are kept and new ones appended; the init texts are not run here.
void ArcadeTemplate::CreateVehicles(AutoArray<VehicleInit>& inits, int32_t mode) {
  World* const world = GetWorld();
  MissionVehicleCreation& creation = TheMissionVehicleCreation();
  AIBrain* player = nullptr;
  for (const MissionUnit& unit : units_) {
    // 1. A unit of presence 0 is made only by a draw of exactly 0.
    if (RandomFloat() > unit.presence) continue;
    if (!GlobalGameState().EvaluateMultipleBool(unit.presenceCondition.CStr(), nullptr,
                                                world != nullptr ? world->MissionNamespace() : nullptr,
                                                "presenceCondition", "")) {
      continue;
    }
    // 2.
    if (!VehicleClassExists(unit.vehicle)) {
      LstF("Vehicle type %s does not exist", unit.vehicle.CStr());
      // Units made so far and their queued init texts stay, but the markers and the player step
      // are left out too.
      return;
    }
    // 3.
    Entity* const vehicle = creation.CreateVehicle(unit, randomSeed_, mode == 0);
    if (vehicle != nullptr) {
      // 4.
      if (!unit.init.IsEmpty()) inits.Add(VehicleInit{ObjectLink(vehicle), unit.init});
      // 5.
      if (unit.IsPlayer()) {
        // A later player unit with a brain replaces an earlier one; one without a brain leaves the
        // earlier choice in place.
        if (AIBrain* const brain = creation.PlayerBrain(*vehicle, unit.player)) player = brain;
      }
    }
    // 6.
    TheWorldProgress().Refresh();
  }
  // 7.
  AddMarkers();
  // 8.
  if (player != nullptr) creation.MakePlayer(*player, mode);
}

void ArcadeTemplate::PreloadAddons(RString worldName) {
  if (World* const world = GetWorld()) world->PreloadAddons(DeclaredAddons(), worldName);
}

void ArcadeTemplate::SetMode(int32_t mode) {
  World* const world = GetWorld();
  if (world == nullptr) return;
  world->SetMode(mode);
  world->InitFromIntel(intel_);
}

// CreateVehicles already calls this, so a caller using both hands over each marker twice.
void ArcadeTemplate::AddMarkers() {
  MissionMarkers& list = TheMissionMarkers();
  for (const MissionMarker& marker : markers_) list.Add(marker);
}
