/*
 * Script commands that read, set and skip the game's time. The readers take the global game time
 * or the date clock, while DateToNumber and NumberToDate work on their arguments alone. SetDate
 * hands a checked date to the World and then resets the weather. SkipTime instead advances the two
 * global clocks itself and passes the change on to lighting, landscape weather, street lamps and
 * the World. Both validate their arguments before touching any state, so a rejected call leaves
 * the clocks as they were.
 */
#include "bindings/commands/handlers/time_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/time.h"
#include "bindings/commands/handlers/weather_commands.h"
#include "bindings/commands/handlers/world_object_classes.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "landscape/weather.h"
#include "world/clock.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_scene.h"

namespace time_commands {
namespace {

constexpr int kDateElements = 5;
// 365 days of 24 hours. AdvanceTime takes its change as a fraction of this year, so a skip of 24
// hours is 24 / 8760, about 0.00274.
constexpr float kHoursPerYear = 8760.0f;
constexpr float kSecondsPerHour = 3600.0f;

bool IsNumber(const GameValue& value) { return value.GetType() == GameScalar; }

// The five numbers of a date array, tested by type only.
bool ReadDateQuietly(const GameValue& value, float (&numbers)[kDateElements]) {
  if (value.GetType() != GameArray) return false;
  const GameArrayType& elements = value.GetArray();
  if (elements.Size() != kDateElements) return false;
  for (int i = 0; i < kDateElements; ++i) {
    // Elements before the offending one are already copied by then, so the caller must not use the
    // numbers after a false result.
    if (!IsNumber(elements[i])) return false;
    numbers[i] = elements[i].GetScalar();
  }
  return true;
}

GameValue Numbers(std::initializer_list<float> numbers) {
  GameArrayType elements;
  elements.Resize(static_cast<int>(numbers.size()));
  int i = 0;
  for (const float number : numbers) elements[i++] = GameValue(number);
  return GameValue(elements);
}

// Every entity of the landscape's grid hears of the skip; only street
// lamps act on it.
void TellEntitiesOfSkip() {
  ScriptWorldObjectClasses& classes = TheScriptWorldObjectClasses();
  TheLandscapeWorld().ForEachGridEntity([&classes](Object& object) {
    if (ScriptStreetLamp* const lamp = classes.AsStreetLamp(object)) lamp->OnTimeSkipped();
  });
}

}  // namespace
}  // namespace time_commands

using namespace time_commands;

GameValue GameTimeSeconds(GameState*) {
  // The clamp is done in 64 bits, before the conversion to float, and holds the result to about
  // 2147483 seconds either way. A count of 1500 ms gives 1.5.
  const int64_t ms = std::clamp<int64_t>(GlobalGameTime.Milliseconds(), INT32_MIN, INT32_MAX);
  return GameValue(static_cast<float>(ms) * 0.001f);
}

// The clock keeps the time of day as a fraction of a day: 0.75 becomes 18.0, with the minutes left
// in the fraction.
GameValue DayTime(GameState*) { return GameValue(TheGameGlobals().dateClock.TimeOfDay() * 24.0f); }

GameValue GameDate(GameState*) {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  GetGameDateTime(year, month, day, hour, minute);
  return Numbers({static_cast<float>(year), static_cast<float>(month), static_cast<float>(day),
                  static_cast<float>(hour), static_cast<float>(minute)});
}

GameValue AccTime(GameState*) { return GameValue(1.0f); }

GameValue SetAccTime(GameState*, const GameValue&) { return {}; }

GameValue SetDate(GameState* state, const GameValue& date) {
  const GameArrayType& elements = date.GetArray();
  if (!CheckArraySize(*state, elements, kDateElements)) return {};
  int32_t fields[kDateElements];
  for (int i = 0; i < kDateElements; ++i) {
    if (!CheckType(*state, elements[i], GameScalar)) return {};
  }
  for (int i = 0; i < kDateElements; ++i) {
    // A date every client takes from the server must be a real one.
    const float number = elements[i].GetScalar();
    // Infinity and NaN have no integer to round to, so they are refused before RoundToInt. The
    // rounded fields stay in a local array until all five have passed.
    if (!std::isfinite(number)) {
      state->SetError(EvalGen);
      return {};
    }
    fields[i] = RoundToInt(number);
  }
  World* const world = GetWorld();
  // Without a World the weather is left alone too, so the date and the rain and wind change
  // together or not at all.
  if (world == nullptr) return {};
  world->SetDate(fields[0], fields[1], fields[2], fields[3], fields[4]);
  const Ref<Weather> weather = ScriptWeather();
  weather->ResetRainAndWind();
  return {};
}

GameValue SkipTime(GameState* state, const GameValue& hours) {
  if (!CheckServerRole(*state, "skipTime")) return {};
  const float skipped = hours.GetScalar();
  if (!std::isfinite(skipped)) {
    state->SetError(EvalGen);
    return {};
  }
  const float change = skipped / kHoursPerYear;
  GameGlobals& globals = TheGameGlobals();
  WorldScene& scene = TheWorldScene();
  // The two clocks advance separately, and each result guards only its own followers: the date
  // clock's the sun, moon and lighting, the other clock's the weather, lamps and World.
  if (globals.dateClock.AdvanceTime(change)) {
    scene.UpdateSunMoon();
    scene.RecalculateLighting();
    scene.UpdateSunMoon();
  }
  if (globals.clock.AdvanceTime(change)) {
    // Taken from the hours as given rather than from the tiny year fraction, so no precision is
    // lost: 1.5 hours is 5400 seconds, and a backward skip gives a negative number.
    const float seconds = skipped * kSecondsPerHour;
    if (Landscape* const landscape = CurrentLandscape()) landscape->SimulateWeather(seconds);
    TellEntitiesOfSkip();
    if (World* const world = GetWorld()) world->OnTimeSkipped(seconds);
  }
  return {};
}

GameValue DateToNumber(GameState*, const GameValue& date) {
  float numbers[kDateElements];
  if (!ReadDateQuietly(date, numbers)) return GameValue(-1.0f);
  const auto field = [&numbers](int i, int low, int high) {
    // Rounding comes before clamping, so month 12.6 becomes 13 and then 12. Hour 24 and minute 60
    // are let through as the upper ends of their ranges.
    return std::clamp(RoundToInt(numbers[i]), low, high);
  };
  return GameValue(DateToYearFraction(field(0, 1000, 9999), field(1, 1, 12), field(2, 1, 31),
                                      field(3, 0, 24), field(4, 0, 60)));
}

GameValue NumberToDate(GameState*, const GameValue& yearAndFraction) {
  if (yearAndFraction.GetType() != GameArray) return GameValue(GameArrayType());
  const GameArrayType& elements = yearAndFraction.GetArray();
  if (elements.Size() != 2 || !IsNumber(elements[0]) || !IsNumber(elements[1]))
    return GameValue(GameArrayType());
  const float yearElement = elements[0].GetScalar();
  const int32_t year = RoundToInt(yearElement);
  // In double, so that the day and minute the fraction names come out
  // whole; a fraction of any size stays a number (the month walk is
  // bounded, nothing is converted to an integer).
  const double days = static_cast<double>(elements[1].GetScalar()) * 365.0;
  // For [2023, 0.5] this gives 182.5 days, so 182 whole days and day 183 counted from one. Taking
  // off January to June (181 days) leaves 2 July, and the remaining half day is 12:00.
  const double wholeDays = std::floor(days);
  double dayOfMonth = wholeDays + 1.0;
  int month = 1;
  for (int monthIndex = 0; monthIndex < 12; ++monthIndex) {
    const int length = Clock::DaysInMonth(year, monthIndex);
    // A day equal to the month's length still belongs to that month. The negated comparison also
    // stops the walk at once for a NaN, which compares false with everything.
    if (!(length < dayOfMonth)) break;
    dayOfMonth -= length;
    ++month;
  }
  const double hours = (days - wholeDays) * 24.0;
  const double wholeHours = std::floor(hours);
  // Hours and minutes are cut down rather than rounded, so 0.999 of a day reads 23:58 and does not
  // spill into the next hour.
  return Numbers({yearElement, static_cast<float>(month), static_cast<float>(dayOfMonth),
                  static_cast<float>(wholeHours),
                  static_cast<float>(std::floor((hours - wholeHours) * 60.0))});
}
