/*
 * Implements the script value that links to a location: its type record, text, equality, saving
 * and loading, and conversion from and to a plain pointer. Text, equality and saving ask the link
 * afresh and handle null, since the location may be deleted while the value lives on. Loading
 * resolves the saved reference through the world's locations and the index that the installed
 * ScriptLocationIndex supplies.
 */
#include "bindings/commands/values/location_value.h"

#include <cmath>
#include <cstdio>

#include "config/param_archive.h"
#include "bindings/commands/values/handler_conventions.h"
#include "bindings/commands/values/seam_slot.h"
#include "exprscript/game_type_table.h"
#include "landscape/landscape.h"
#include "missions/locations/location_refs.h"
#include "missions/locations/world_locations.h"
#include "world/world.h"

namespace location_value {

SeamSlot<ScriptLocationIndex>& IndexSlot() {
  static SeamSlot<ScriptLocationIndex> slot;
  return slot;
}

}  // namespace location_value

const GameTypeInfo& LocationTypeInfo() {
  // Built once, on the first call, so ReserveTypeOrder() runs once and a static initializer in
  // another source file can call this before GameLocation exists.
  static const GameTypeInfo info = [] {
    GameTypeInfo record("LOCATION", CreateGameDataLocation, "Location", "Location", "Location.", "Location");
    record.order = ReserveTypeOrder();
    return record;
  }();
  return info;
}

const GameType GameLocation(&LocationTypeInfo());

RString GameDataLocation::GetText() const {
  const Location* const location = link_.Get();
  if (location == nullptr) return "No location";
  // A named location shows just its name. Otherwise x 1200.5 and z 300.4 print as "at 1200, 300",
  // since ties go to the even integer.
  if (!location->varName.IsEmpty()) return location->varName;
  char text[512];
  // Far or broken coordinates saturate rather than overflow.
  std::snprintf(text, sizeof text, "Location %s at %d, %d", location->type ? location->type->name.CStr() : "",
                static_cast<int>(RoundToInt(location->position.x)), static_cast<int>(RoundToInt(location->position.z)));
  return text;
}

bool GameDataLocation::IsEqualTo(const GameData& other) const {
  if (other.GetType() != GameLocation) return false;
  // Compares identity, not content: two locations with equal fields differ, while a deleted one
  // equals the null location.
  return link_.Get() == static_cast<const GameDataLocation&>(other).link_.Get();
}

LSError GameDataLocation::Serialize(ParamArchive& archive) {
  if (const LSError result = GameData::Serialize(archive); result != LSOK) return result;
  if (archive.GetArVersion() < 1) return LSOK;
  if (archive.IsSaving()) {
    Location* const location = link_.Get();
    // Null writes no "value" entry, which loading turns back into the null location.
    if (location == nullptr) return LSOK;
    ParamArchive child;
    if (!archive.OpenSubclass("value", child)) return LSNoEntry;
    const LSError result = SaveLocationRef(child, *location);
    archive.CloseSubclass(child);
    return result;
  }
  // The link stays untouched until the second pass resolves it.
  if (archive.GetPass() == 1) return LSOK;
  ParamArchive child;
  if (!archive.OpenSubclass("value", child)) {
    link_ = nullptr;
    return LSOK;
  }
  // The reference's members are plain values, read as on the first pass.
  child.SetPass(1);
  link_ = LoadLocationRef(child, TheWorldLocations(), CurrentLocationIndex());
  return LSOK;
}

GameData* CreateGameDataLocation(ParamArchive*) {
  return new GameDataLocation();
}

GameValue CreateLocationValue(Location* location) {
  return GameValue(new GameDataLocation(location));
}

Location* GetLocationFromValue(const GameValue& value) {
  if (value.GetType() != GameLocation) return nullptr;
  // The cast is valid only because the type was checked first.
  return static_cast<const GameDataLocation*>(value.GetData())->GetLocation();
}

// Walks from world to landscape on each call, so a replaced landscape is picked up and a missing
// one gives null.
const LocationQuadTree* ScriptLocationIndex::Index() const {
  World* const world = GetWorld();
  const Landscape* const landscape = world != nullptr ? world->ObjectLandscape() : nullptr;
  return landscape != nullptr ? &landscape->LocationIndex() : nullptr;
}

ScriptLocationIndex* InstallScriptLocationIndex(ScriptLocationIndex* index) {
  return location_value::IndexSlot().Install(index);
}

const LocationQuadTree* CurrentLocationIndex() {
  return location_value::IndexSlot().Get().Index();
}
