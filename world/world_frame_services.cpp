// The smaller passes of the World frame: the clocks and the weather, the
// temperature model, the displays, the post-process fades and the change
// of the entity played.

#include <array>
#include <cmath>
#include <numbers>

#include "core/clock.h"
#include "core/profiler/profiler.h"
#include "core/time.h"
#include "engine/engine.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_chat.h"
#include "world/world_input.h"
#include "world/world_landscape.h"
#include "world/world_scene.h"

namespace {

// A year of 365 days in seconds.
constexpr double kSecondsPerYear = 31'536'000.0;
// One second of a 365.25-day year, and the jump (about 60 s) beyond which
// the temperature table is rebuilt.
constexpr float kTemperatureSecond = 3.168809e-8f;
constexpr float kTemperatureJump = 1.9012853e-6f;
// The rebuild walks the last ten days in steps of six minutes.
constexpr int kRebuildSteps = 2400;
constexpr double kRebuildStepDays = 1.0 / 240.0;
constexpr float kRebuildStepSeconds = 360.0f;
constexpr int kScales = 13;

using Factors = float[kScales];

// The share of the distance to the target left after `step` seconds at
// each scale: half every e^i seconds.
void SmoothingFactors(float step, Factors& factors) {
  double scale = 1.0;
  for (int i = 0; i < kScales; ++i) {
    factors[i] = static_cast<float>(std::pow(0.5, static_cast<double>(step) / scale));
    scale *= std::numbers::e;
  }
}

void Smooth(World::TemperatureTableType& table, const Factors& factors, float first, float second,
            float third) {
  const float targets[2][2] = {{first, second}, {first, third}};
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 2; ++j) {
      const float target = targets[k][j];
      float* const row = table[k][j];
      for (int i = 0; i < kScales; ++i) row[i] = (row[i] - target) * factors[i] + target;
    }
  }
}

}  // namespace

void World::SimulateLandscape(float deltaT) {
  // 1.
  const float step =
      (IsSimulationEnabled() ? deltaT * kClockOneSecond : 0.0f) + pendingTimeSkip_;
  pendingTimeSkip_ = 0.0f;
  // 2.
  GameGlobals& globals = TheGameGlobals();
  globals.clock.AdvanceTime(step);
  const bool sunMoved = globals.dateClock.AdvanceTime(step);
  WorldScene& scene = TheWorldScene();
  if (sunMoved) scene.UpdateSunMoon();
  // 3.
  {
    const ProfilerScope scope("sLand", "World::SimulateLandscape");
    WorldLandscape& landscape = TheWorldLandscape();
    if (landscape.Exists()) {
      landscape.SimulateWeather(static_cast<float>(static_cast<double>(step) * kSecondsPerYear));
    }
  }
  if (sunMoved) scene.UpdateSunMoon();
}

void World::UpdateTemperatureTable(float first, float second, float third, float step) {
  Factors factors;
  SmoothingFactors(step, factors);
  Smooth(temperatureTable_, factors, first, second, third);
}

void World::SimulateTemperature(float deltaT, bool pass) {
  const ProfilerScope scope("oTemp", "World::SimulateTemperature");
  WorldLandscape& landscape = TheWorldLandscape();
  const float now = TheGameGlobals().dateClock.TimeInYear();
  if (std::fabs(deltaT * kTemperatureSecond + temperatureTimeInYear_ - now) >= kTemperatureJump) {
    // The clock jumped (a date change, a load, the first pass): the table
    // is made again over the last ten days. The step is the same each
    // time, so its factors are computed once.
    Factors factors;
    SmoothingFactors(kRebuildStepSeconds, factors);
    for (int k = 1; k <= kRebuildSteps; ++k) {
      const auto offsetDays = static_cast<float>(-10.0 + k * kRebuildStepDays);
      const std::array<float, 3> t = landscape.Temperatures(offsetDays);
      Smooth(temperatureTable_, factors, t[0], t[1], t[2]);
    }
  } else {
    const std::array<float, 3> t = landscape.Temperatures(0.0f);
    UpdateTemperatureTable(t[0], t[1], t[2], deltaT);
  }
  temperatureTimeInYear_ = now;
  // The drawing engine takes the table for its thermal view.
  if (pass && engine_ != nullptr) engine_->SetTemperatureTable(&temperatureTable_[0][0][0], 2, 2, kScales);
}

void World::ShowTimedMessage(int64_t endMs) {
  timedMessageEndMs_ = endMs;
  timedMessageUIOff_ = true;
}

void World::SimulateDisplays(float) {
  const uint32_t nowMs = static_cast<uint32_t>(GetPerformanceTime(1000.0));
  // 1. Nothing is preloaded on the server, so a timed message ends at once.
  if (timedMessageEndMs_ != 0) {
    timedMessageUIOff_ = false;
    timedMessageEndMs_ = 0;
    SetDisplay(nullptr);
  }
  // 2.
  if (modal_ != nullptr) return;
  // 3. and 4. The held actions and the chat and voice keys belong to a
  // player at this machine: the server has none.
  // 5.
  if (display_ != nullptr) display_->Simulate(nowMs);
}

void World::UpdatePostProcessFade(PostProcessFade& fade) const {
  if (fade.finished || fade.paused) return;
  const double span = static_cast<double>(fade.endMs - fade.startMs);
  const double elapsed = static_cast<double>(GlobalGameTime.Milliseconds() - fade.startMs);
  double x = span > 0.0 ? elapsed / span : 1.0;
  if (span <= 0.0 || x > 1.0) {
    fade.finished = true;
    x = 1.0;
  }
  fade.parameter = static_cast<float>(x);
}

void World::UpdatePostProcessFades() {
  for (PostProcessFade& fade : fades_) UpdatePostProcessFade(fade);
}

void World::SetPlayerOn(Entity* entity) {
  // Until the entity layer answers an entity's own input flag, an entity
  // played takes the player's input.
  TheWorldInput().SetPlayerInput(entity != nullptr);
  playerOn_ = entity;
  // Last to first; the index is the World's, so a callback may remove
  // entries behind it.
  for (playerChangeIndex_ = playerChangeCallbacks_.Size() - 1; playerChangeIndex_ >= 0;
       --playerChangeIndex_) {
    const PlayerChangeEntry entry = playerChangeCallbacks_[playerChangeIndex_];
    entry.callback(entry.user, entity);
  }
  TheWorldChat().RebuildPlayerChannels(entity);
}

void World::AddPlayerChangeCallback(PlayerChangeCallback callback, void* user) {
  if (callback != nullptr) playerChangeCallbacks_.Add({callback, user});
}
