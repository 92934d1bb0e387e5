/*
 * Fills a mission's intel from fixed defaults, from a world's configuration or from an archive.
 * Building from a world starts with the constructor's values and overwrites them, so a missing
 * world still yields a usable record. Saving and loading share one path through the same member
 * calls, with the direction left to the archive. The relation matrix is stored as its two GUER
 * values alone, and a first-pass load derives the other cells from them.
 */
#include "missions/records/arcade_intel.h"

#include <cstdio>
#include <string>

#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "missions/records/template_members.h"

namespace {

void RebuildRelations(ArcadeIntel& intel) {
  // Both GUER values are copied out first because the loop below zeroes the cells they live in.
  // EAST-WEST is not restored, so those two end up hostile after a load.
  const float eastGuer = intel.sideRelations[kIntelEast][kIntelGuer];
  const float westGuer = intel.sideRelations[kIntelWest][kIntelGuer];
  for (auto& row : intel.sideRelations) {
    for (float& relation : row) relation = 0.0f;
  }
  for (int side = 0; side < 3; ++side) intel.sideRelations[side][side] = 1.0f;
  intel.SetRelationMirrored(kIntelEast, eastGuer);
  intel.SetRelationMirrored(kIntelWest, westGuer);
}

float WorldFloat(const ParamEntryPtr& world, const char* key) {
  return world->GetEntry(key)->GetFloat();
}

std::string WorldText(const ParamEntryPtr& world, const char* key) {
  return world->GetEntry(key)->GetValueString().CStr();
}

}  // namespace

ArcadeIntel::ArcadeIntel() {
  for (auto& row : sideRelations) {
    for (float& relation : row) relation = 0.0f;
  }
  for (int side = 0; side < 3; ++side) sideRelations[side][side] = 1.0f;
  // EAST-GUER stays at the 0 set by the loop, which makes that pair hostile.
  SetRelationMirrored(kIntelWest, 1.0f);
}

ArcadeIntel ArcadeIntel::FromWorld(const char* worldName) {
  ArcadeIntel intel;
  if (worldName == nullptr || *worldName == '\0') return intel;
  const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
  const ParamEntryPtr world = worlds && worlds->IsClass() ? worlds->FindEntry(worldName) : ParamEntryPtr();
  if (!world || !world->IsClass()) return intel;
  intel.startWeather = WorldFloat(world, "startWeather");
  intel.forecastWeather = WorldFloat(world, "forecastWeather");
  intel.startFog = WorldFloat(world, "startFog");
  intel.forecastFog = WorldFloat(world, "forecastFog");
  intel.startWind = WorldFloat(world, "startWind");
  intel.forecastWind = WorldFloat(world, "forecastWind");
  const std::string date = WorldText(world, "startDate");
  const std::string time = WorldText(world, "startTime");
  // sscanf stores just the fields it converts, so "11/5" sets day and month and leaves the year at
  // 1985.
  std::sscanf(date.c_str(), "%d/%d/%d", &intel.day, &intel.month, &intel.year);
  // Runs after the parse so that a two-digit year is widened: 44 becomes 1944, while 1985 is left
  // alone.
  if (intel.year < 100) intel.year += 1900;
  std::sscanf(time.c_str(), "%d:%d", &intel.hour, &intel.minute);
  return intel;
}

LSError ArcadeIntel::Serialize(ParamArchive& archive) {
  LSError result = SerializeStringMember(archive, "briefingName", briefingName, 2, "");
  if (result == LSOK) {
    result = SerializeStringMember(archive, "briefingDescription", briefingDescription, 2, "");
  }
  if (result != LSOK) return result;
  // The old layout carries one number for both pairs: a loaded 0.3 gives WEST-GUER 0.3 and
  // EAST-GUER 0.7. It goes through a local, so the matrix changes only in the first loading pass.
  if (archive.GetArVersion() < 10) {
    float resistance = sideRelations[kIntelWest][kIntelGuer];
    result = SerializeFloatMember(archive, "resistance", resistance, 1, 1.0);
    if (result != LSOK) return result;
    if (archive.IsLoading() && archive.GetPass() == 1) {
      sideRelations[kIntelWest][kIntelGuer] = resistance;
      sideRelations[kIntelEast][kIntelGuer] = 1.0f - resistance;
    }
  } else {
    result = SerializeFloatMember(archive, "resistanceWest", sideRelations[kIntelWest][kIntelGuer], 1, 1.0);
    if (result == LSOK) {
      result = SerializeFloatMember(archive, "resistanceEast", sideRelations[kIntelEast][kIntelGuer], 1, 0.0);
    }
    if (result != LSOK) return result;
  }
  // Must follow both version branches, since it reads the two GUER cells they fill. Saving leaves
  // the matrix untouched.
  if (archive.IsLoading() && archive.GetPass() == 1) RebuildRelations(*this);
  struct FloatMember {
    const char* key;
    float* value;
    double defaultValue;
  };
  // These defaults repeat the member initialisers of the header; change both together.
  const FloatMember floats[] = {
      {"startWeather", &startWeather, 0.5},       {"startFog", &startFog, 0.0},
      {"startWind", &startWind, 0.1},             {"forecastWeather", &forecastWeather, 0.5},
      {"forecastFog", &forecastFog, 0.0},         {"forecastWind", &forecastWind, 0.1},
      {"viewDistance", &viewDistance, 0.0},
  };
  for (const FloatMember& member : floats) {
    result = SerializeFloatMember(archive, member.key, *member.value, 1, member.defaultValue);
    if (result != LSOK) return result;
  }
  struct IntMember {
    const char* key;
    int32_t* value;
    int32_t defaultValue;
  };
  const IntMember ints[] = {
      {"year", &year, 1985}, {"month", &month, 5}, {"day", &day, 10}, {"hour", &hour, 7}, {"minute", &minute, 30},
  };
  for (const IntMember& member : ints) {
    result = SerializeIntMember(archive, member.key, *member.value, 1, member.defaultValue);
    if (result != LSOK) return result;
  }
  return LSOK;
}
