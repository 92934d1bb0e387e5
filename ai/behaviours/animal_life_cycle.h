#pragma once
// The daily life cycle of an animal group: its template's schedule of
// activities over the time of day, each naming the need (graze, rest,
// drink, food) the group satisfies in a zone of the matching kind, and the
// cursor a group keeps over that schedule. Schedules are mod data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ParamEntry;

namespace zrn {

// 0 graze, 1 rest, 2 drink, 3 food.
using AnimalNeed = int32_t;
inline constexpr AnimalNeed kNeedGraze = 0;
inline constexpr AnimalNeed kNeedRest = 1;
inline constexpr AnimalNeed kNeedDrink = 2;
inline constexpr AnimalNeed kNeedFood = 3;

// The debug name of a need: "Graze", "Rest", "Drink", "Food", "Invalid
// need" for 4, "No string" otherwise.
const char* AnimalNeedName(AnimalNeed need);
// The need a zone kind serves ("Graze", "Rest", "Water", "HuntingGround"),
// compared by name id; graze for any other kind.
AnimalNeed AnimalNeedOfZoneKind(const std::string& kindName);

// The most activities a schedule keeps; entries beyond it are dropped with
// a report line.
inline constexpr size_t kMaxLifeCycleActivities = 64;

struct LifeCycleActivity {
  // Whether the group stays in its zone until the next activity.
  bool stayInZone = false;
  // Times of day as fractions of a day.
  float endTimeMin = 0.0f;
  float endTimeMax = 0.0f;
  AnimalNeed need = kNeedGraze;
};

// The activities of the template class's "LifeCycleDayTime" class, in
// order: its entries whose names begin, in any letter case, with "Activi"
// (the first six letters of "Activity"). None without the class.
std::vector<LifeCycleActivity> LoadLifeCycleSchedule(const ParamEntry& templateClass);

// A group's cursor over its template's schedule; every call takes the
// current time of day as a fraction of a day. The schedule must not be
// empty (the group templates refuse an empty one at load).
class LifeCycleSchedule {
 public:
  // The first activity that ends (at its earliest) later than now, else
  // the first; its need.
  AnimalNeed Start(const std::vector<LifeCycleActivity>& schedule, float dayTime);
  // Whether the current activity ended and the next began (its need then
  // in `need`). An activity that ends earlier in the day than the time it
  // began waits for midnight.
  bool Advance(const std::vector<LifeCycleActivity>& schedule, float dayTime, AnimalNeed& need);
  void AddDebugLines(std::vector<std::string>& lines, const std::vector<LifeCycleActivity>& schedule,
                     float dayTime) const;

  int32_t Index() const { return index_; }
  float NextTravel() const { return nextTravel_; }
  bool WaitingForMidnight() const { return waitForMidnight_; }

 private:
  void DrawNextTravel(const LifeCycleActivity& activity);

  int32_t index_ = 0;
  float nextTravel_ = 0.0f;
  float lastDayTime_ = 0.0f;
  bool waitForMidnight_ = false;
};

}  // namespace zrn
