/*
 * Turns the configured day of an animal group into a list of activities and steps through it as
 * the time of day passes. Times are kept as fractions of a day, and hours appear only in the
 * configuration and the debug text. The schedule object stores its position, the drawn time of the
 * next change and a midnight flag, but not the list, so the caller passes the same list to each
 * call. Start comes first, since it sets the position and draws the first change time that Advance
 * compares against.
 */
#include "ai/behaviours/animal_life_cycle.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "ai/agent/ai_class_registry.h"
#include "ai/agent/ai_config_reads.h"
#include "ai/agent/ai_random.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/float_readers.h"
#include "core/diagnostics.h"

namespace zrn {
namespace animal_life_cycle {

constexpr size_t kActivityPrefixLength = 6;
constexpr float kHoursPerDay = 24.0f;

// Only the first six letters count, in either case: "activity2" and "ACTIVI" match, while "Activ"
// ends too early.
bool NamesAnActivity(const char* name) {
  constexpr const char* kActivity = "Activity";
  for (size_t i = 0; i < kActivityPrefixLength; ++i) {
    if (name[i] == '\0') return false;
    if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(kActivity[i])))
      return false;
  }
  return true;
}

// Hours of a day as a fraction of it; a value that is not finite reads 0.
float DayFraction(const ParamEntry& activity, const char* key) {
  // Nothing is wrapped or clamped: 6 hours reads 0.25 and 30 hours reads 1.25.
  const float hours = FloatOr(activity, key, 0.0f);
  return std::isfinite(hours) ? hours / kHoursPerDay : 0.0f;
}

}  // namespace animal_life_cycle

const char* AnimalNeedName(AnimalNeed need) {
  switch (need) {
    case kNeedGraze: return "Graze";
    case kNeedRest: return "Rest";
    case kNeedDrink: return "Drink";
    case kNeedFood: return "Food";
    case 4: return "Invalid need";
    default: return "No string";
  }
}

AnimalNeed AnimalNeedOfZoneKind(const std::string& kindName) {
  const int32_t id = AINameId(kindName.c_str());
  if (id == AINameId("Rest")) return kNeedRest;
  if (id == AINameId("Water")) return kNeedDrink;
  if (id == AINameId("HuntingGround")) return kNeedFood;
  // A missing or unknown zone type also ends here, as grazing.
  return kNeedGraze;
}

std::vector<LifeCycleActivity> LoadLifeCycleSchedule(const ParamEntry& templateClass) {
  std::vector<LifeCycleActivity> schedule;
  const ParamEntryPtr dayTime = AIClassMember(templateClass, "LifeCycleDayTime");
  if (!dayTime) return schedule;
  size_t dropped = 0;
  for (int i = 0; i < dayTime->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = dayTime->GetEntryByIndex(i);
    // Other entries are passed over and do not count toward the limit; activities keep the order
    // they have in the configuration.
    if (!entry || !animal_life_cycle::NamesAnActivity(entry->GetName().CStr())) continue;
    if (schedule.size() >= kMaxLifeCycleActivities) {
      ++dropped;
      continue;
    }
    LifeCycleActivity& activity = schedule.emplace_back();
    activity.endTimeMin = animal_life_cycle::DayFraction(*entry, "endTimeMin");
    activity.endTimeMax = animal_life_cycle::DayFraction(*entry, "endTimeMax");
    activity.stayInZone = AIBoolOr(*entry, "stayInZone", true);
    activity.need = AnimalNeedOfZoneKind(AITextOf(entry->FindEntry("zoneType")));
  }
  if (dropped > 0) {
    LstF("%s: %zu life-cycle activities beyond the first %zu ignored", dayTime->GetContext().CStr(), dropped,
         kMaxLifeCycleActivities);
  }
  return schedule;
}

void LifeCycleSchedule::DrawNextTravel(const LifeCycleActivity& activity) {
  nextTravel_ = AIRandomBetween(activity.endTimeMin, activity.endTimeMax);
}

AnimalNeed LifeCycleSchedule::Start(const std::vector<LifeCycleActivity>& schedule, float dayTime) {
  lastDayTime_ = dayTime;
  index_ = 0;
  if (schedule.empty()) return kNeedGraze;
  for (size_t i = 0; i < schedule.size(); ++i) {
    // With earliest ends of 0.25, 0.5 and 0.9, a time of 0.3 picks the second activity. When every
    // earliest end has passed, the first activity is taken.
    if (schedule[i].endTimeMin > dayTime) {
      index_ = static_cast<int32_t>(i);
      break;
    }
  }
  const LifeCycleActivity& current = schedule[static_cast<size_t>(index_)];
  DrawNextTravel(current);
  return current.need;
}

bool LifeCycleSchedule::Advance(const std::vector<LifeCycleActivity>& schedule, float dayTime, AnimalNeed& need) {
  // A time lower than the last one means a new day has begun. This runs before the early return,
  // which would otherwise keep the flag set for good.
  if (dayTime < lastDayTime_) waitForMidnight_ = false;
  lastDayTime_ = dayTime;
  if (schedule.empty() || waitForMidnight_ || !(dayTime > nextTravel_)) return false;
  // The last activity is followed by the first; the check for an empty list above also keeps this
  // from dividing by zero.
  index_ = static_cast<int32_t>((static_cast<size_t>(index_) + 1) % schedule.size());
  const LifeCycleActivity& current = schedule[static_cast<size_t>(index_)];
  need = current.need;
  DrawNextTravel(current);
  // Suppose activities end at 0.3 and 0.8: at 0.85 the second gives way to the first, whose end at
  // 0.3 already lies behind. Without the flag the next call would move on again at once; with it
  // the first activity lasts past midnight until 0.3.
  if (dayTime > nextTravel_) waitForMidnight_ = true;
  return true;
}

void LifeCycleSchedule::AddDebugLines(std::vector<std::string>& lines, const std::vector<LifeCycleActivity>& schedule,
                                      float dayTime) const {
  char line[128];
  std::snprintf(line, sizeof line, "LifeCycleSchedule - DayTime: %.3f",
                static_cast<double>(dayTime * animal_life_cycle::kHoursPerDay));
  lines.emplace_back(line);
  const size_t count = schedule.size();
  // The remainder keeps the index inside the list passed in, and the check on count covers an
  // empty one.
  const size_t current = count > 0 ? static_cast<size_t>(index_) % count : 0;
  std::snprintf(line, sizeof line, "LifeCycleSchedule - Current activity: %s",
                count > 0 ? AnimalNeedName(schedule[current].need) : AnimalNeedName(-1));
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "LifeCycleSchedule - Next activity: %s",
                count > 0 ? AnimalNeedName(schedule[(current + 1) % count].need) : AnimalNeedName(-1));
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "LifeCycleSchedule - Next travel: %.3f",
                static_cast<double>(nextTravel_ * animal_life_cycle::kHoursPerDay));
  lines.emplace_back(line);
}

}  // namespace zrn
