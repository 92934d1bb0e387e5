/*
 * Reads a world's place on the globe and its map grid levels from configuration, and turns start
 * date and time texts into numbers. Read fills and sorts the levels, and FindGridInfo relies on
 * that order. Angles are stored in radians although the configuration gives degrees.
 */
#include "world/world_settings.h"

#include <algorithm>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "world/clock.h"

namespace {

// The configuration gives degrees.
constexpr float kDegreesToRadians = 0.017453292f;

float DegreesToRadians(float degrees) { return degrees * kDegreesToRadians; }

// A missing entry and a class under that key both give the fallback.
float ReadFloat(const ParamEntry& owner, const char* key, float fallback) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry && !entry->IsClass() ? entry->GetFloat() : fallback;
}

RString ReadText(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry && !entry->IsClass() ? entry->GetValueString() : RString();
}

// A step of 100 gives 0.01; a missing step reads as 0 and gives 0 instead of a division by zero.
float InverseStep(float step) { return step != 0.0f ? 1.0f / step : 0.0f; }

// The default start: day index 130 of 365 at 08:00 of 1985.
constexpr float kDefaultTimeOfDay = 8.0f / 8760.0f;
// A fraction of the year like the time of day: 130 / 365.
constexpr float kDefaultDate = 0.3561644f;
constexpr int32_t kDefaultYear = 1985;

}  // namespace

WorldGeography::WorldGeography()
    : latitude(DegreesToRadians(-40.0f)), longitude(DegreesToRadians(15.0f)) {}

void WorldGeography::Read(const ParamEntry& worldClass) {
  latitude = DegreesToRadians(ReadFloat(worldClass, "latitude", -40.0f));
  longitude = DegreesToRadians(ReadFloat(worldClass, "longitude", 15.0f));
  elevationOffset = ReadFloat(worldClass, "elevationOffset", 0.0f);
  grids.clear();
  const ParamEntryPtr grid = worldClass.FindEntry("Grid");
  RString gridPath = worldClass.GetContext("Grid");
  if (grid && grid->IsClass()) {
    gridPath = grid->GetContext();
    gridOffsetX = ReadFloat(*grid, "offsetX", 0.0f);
    gridOffsetY = ReadFloat(*grid, "offsetY", 0.0f);
    for (int i = 0; i < grid->GetEntryCount(); ++i) {
      const ParamEntryPtr level = grid->GetEntryByIndex(i);
      // Plain values such as offsetX sit in the same class as the levels, so entries that are not
      // classes are passed over.
      if (!level || !level->IsClass()) continue;
      GridInfo info;
      info.zoomMax = ReadFloat(*level, "zoomMax", 0.0f);
      info.format = ReadText(*level, "format");
      info.formatX = ReadText(*level, "formatX");
      info.formatY = ReadText(*level, "formatY");
      info.stepX = ReadFloat(*level, "stepX", 0.0f);
      info.stepY = ReadFloat(*level, "stepY", 0.0f);
      info.inverseStepX = InverseStep(info.stepX);
      info.inverseStepY = InverseStep(info.stepY);
      grids.push_back(std::move(info));
    }
  }
  if (grids.empty()) {
    LstF("No grid info given in %s", gridPath.CStr());
    return;
  }
  std::sort(grids.begin(), grids.end(),
            [](const GridInfo& a, const GridInfo& b) { return a.zoomMax < b.zoomMax; });
}

const GridInfo* WorldGeography::FindGridInfo(float zoom) const {
  for (const GridInfo& info : grids) {
    // With limits 0.1, 0.5 and 1, a zoom of 0.3 takes the 0.5 level; above 1 the answer is null.
    // The pointer goes into grids and does not survive another Read.
    if (info.zoomMax >= zoom) return &info;
  }
  return nullptr;
}

WorldStartDate ReadStartDate(const char* startDate, const char* startTime) {
  WorldStartDate result;
  // Takes the year from parsing the time and is then dropped, so that result.year comes from the
  // date text's parse.
  int32_t timeYear = 2000;
  result.timeOfDay = ParseDateTime("1/1/2000", startTime != nullptr ? startTime : "", timeYear);
  result.year = 2000;
  result.date = ParseDateTime(startDate != nullptr ? startDate : "", "0:00", result.year);
  return result;
}

WorldStartDate DefaultStartDate() {
  WorldStartDate result;
  result.timeOfDay = kDefaultTimeOfDay;
  result.date = kDefaultDate;
  result.year = kDefaultYear;
  return result;
}
