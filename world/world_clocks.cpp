// The World's part in the game clocks: setting the date, answering it, the
// sky's time, and the clocks the network sends in ServerTime.

#include <algorithm>
#include <ctime>

#include "landscape/landscape.h"
#include "network/messages/network_object.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_scene.h"
#include "world/world_sky.h"

namespace {

constexpr int64_t kTicksPerMinute = kGameClockTicksPerHour / 60;

}  // namespace

void World::SetDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
  // Counted in whole ticks: the same point as the time of day and the date
  // as year fractions, without the float's rounding, which would put a
  // date late in the year a few ticks before its midnight.
  const int64_t ticks = int64_t{ClockDayIndex(year, month, day)} * kGameClockTicksPerDay +
                        int64_t{std::clamp(hour, 0, 24)} * kGameClockTicksPerHour +
                        int64_t{std::clamp(minute, 0, 60)} * kTicksPerMinute;
  const int32_t clockYear = std::clamp(year, 1000, 9999);
  GameGlobals& globals = TheGameGlobals();
  globals.clock.SetTicks(ticks, clockYear);
  globals.dateClock.SetTicks(ticks, clockYear);
  WorldScene& scene = TheWorldScene();
  scene.UpdateSunMoon();
  scene.ResetShadowCache(1);
}

void World::ApplyDate() {
  // The date clock is the global one: the sun and moon follow it, and the
  // landscape's light is taken again.
  TheWorldScene().UpdateSunMoon();
  if (landscape_ != nullptr) landscape_->MarkCloudCoverStale();
}

void World::UpdateSkyTime(WorldSky* sky, double engineSeconds) const {
  if (sky == nullptr || !sky->HasActiveRenderer()) return;
  const Clock& clock = TheGameGlobals().dateClock;
  Vector3 direction;
  float intensity = 1.0f;
  if (!TheWorldScene().MainLight(direction, intensity)) {
    direction = Vector3();
    intensity = 1.0f;
  }
  sky->SetTime(static_cast<float>(engineSeconds), 1.0f / std::max(clock.TimeMultiplier(), 1.0f),
               clock.TimeOfDay(), direction, intensity);
}

void GetGameDateTime(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute) {
  std::tm tm{};
  TheGameGlobals().dateClock.GetTm(tm);
  year = tm.tm_year + 1900;
  month = tm.tm_mon + 1;
  day = tm.tm_mday;
  hour = tm.tm_hour;
  minute = tm.tm_min;
}
