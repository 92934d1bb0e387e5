// The smaller passes of the World frame: the clocks and the weather, the
// temperature model, the displays, the post-process fades and the change
// of the entity played.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/clock.h"
#include "core/profiler/profiler.h"
#include "core/time.h"
#include "engine/engine.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "world/custom_radio_channels.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_chat.h"
#include "world/world_frame_handler.h"
#include "world/world_input.h"
#include "world/world_network.h"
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

// The 13 scales padded to 16 lanes, so that a step is whole vectors.
constexpr int kLanes = 16;

// The share of the distance to the target left after `step` seconds at
// each scale (half every e^i seconds), and the share taken of the target.
struct Factors {
  alignas(16) float keep[kLanes] = {};
  alignas(16) float take[kLanes] = {};

  explicit Factors(float step) {
    double scale = 1.0;
    for (int i = 0; i < kScales; ++i) {
      keep[i] = static_cast<float>(std::pow(0.5, static_cast<double>(step) / scale));
      take[i] = 1.0f - keep[i];
      scale *= std::numbers::e;
    }
  }
};

// The table's four rows in a local block while they are smoothed: the
// first temperature, the second, the first again and the third.
struct Rows {
  alignas(16) float values[4][kLanes] = {};

  explicit Rows(const World::TemperatureTableType& table) {
    for (int k = 0; k < 2; ++k) {
      for (int j = 0; j < 2; ++j) std::copy_n(table[k][j], kScales, values[k * 2 + j]);
    }
  }
  void CopyTo(World::TemperatureTableType& table) const {
    for (int k = 0; k < 2; ++k) {
      for (int j = 0; j < 2; ++j) std::copy_n(values[k * 2 + j], kScales, table[k][j]);
    }
  }
  void Smooth(const Factors& factors, float first, float second, float third) {
    const float targets[4] = {first, second, first, third};
    for (int row = 0; row < 4; ++row) {
      const float target = targets[row];
      float* const value = values[row];
      for (int i = 0; i < kLanes; ++i) value[i] = value[i] * factors.keep[i] + target * factors.take[i];
    }
  }
};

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
    if (landscape_ != nullptr) {
      landscape_->SimulateWeather(static_cast<float>(static_cast<double>(step) * kSecondsPerYear));
    }
  }
  if (sunMoved) scene.UpdateSunMoon();
}

void World::UpdateTemperatureTable(float first, float second, float third, float step) {
  Rows rows(temperatureTable_);
  rows.Smooth(Factors(step), first, second, third);
  rows.CopyTo(temperatureTable_);
}

void World::SimulateTemperature(float deltaT, bool pass) {
  const ProfilerScope scope("oTemp", "World::SimulateTemperature");
  // Without a landscape there is no weather: every temperature is 0.
  const Landscape* const landscape = landscape_;
  const auto temperatures = [landscape](float offsetDays) {
    return landscape != nullptr ? landscape->GetWeather().GetTemperature(offsetDays) : std::array<float, 3>{0, 0, 0};
  };
  const float now = TheGameGlobals().dateClock.TimeInYear();
  if (std::fabs(deltaT * kTemperatureSecond + temperatureTimeInYear_ - now) >= kTemperatureJump) {
    // The clock jumped (a date change, a load, the first pass): the table
    // is made again over the last ten days. The step is the same each
    // time, so its factors are computed once.
    const Factors factors(kRebuildStepSeconds);
    Rows rows(temperatureTable_);
    for (int k = 1; k <= kRebuildSteps; ++k) {
      const auto offsetDays = static_cast<float>(-10.0 + k * kRebuildStepDays);
      const std::array<float, 3> t = temperatures(offsetDays);
      rows.Smooth(factors, t[0], t[1], t[2]);
    }
    rows.CopyTo(temperatureTable_);
  } else {
    const std::array<float, 3> t = temperatures(0.0f);
    UpdateTemperatureTable(t[0], t[1], t[2], deltaT);
  }
  temperatureTimeInYear_ = now;
  // The drawing engine takes the table for its thermal view.
  if (pass && engine_ != nullptr) engine_->SetTemperatureTable(&temperatureTable_[0][0][0], 2, 2, kScales);
}

void World::ShowTimedMessage(int64_t endMs, bool runsClosingHandler) {
  timedMessageEndMs_ = endMs;
  timedMessageUIOff_ = true;
  timedMessageRunsClosingHandler_ = runsClosingHandler;
}

bool World::RealPlayerReadyForChat() const {
  int32_t lifeState = 0;
  return realPlayer_ != nullptr && TheWorldRadio().RealPlayerUnit(realPlayer_, lifeState) &&
         lifeState == 0 && TheWorldNetwork().ClientState() > 2;
}

void World::SimulateDisplays(float) {
  const uint32_t nowMs = static_cast<uint32_t>(GetPerformanceTime(1000.0));
  // 1. The server preloads nothing, so there a timed message ends at once.
  if (timedMessageEndMs_ != 0 && (IsPreloadDone(0.045f) || nowMs >= timedMessageEndMs_)) {
    timedMessageUIOff_ = false;
    timedMessageEndMs_ = 0;
    SetDisplay(nullptr);
    if (timedMessageRunsClosingHandler_) {
      timedMessageRunsClosingHandler_ = false;
      // A copy: the handler may replace itself while it runs.
      const GameValue handler = MissionClosingHandler();
      RunMissionHandler(handler, missionNamespace_.Get(), "onMissionClose");
    }
  }
  // 2.
  if (modal_ != nullptr) return;
  // 3. The held actions' repeats belong to the input, which keeps its own.
  // 4. The chat and voice keys of a player at this machine: the server has
  // none, so there only a running transmission could end.
  TheWorldChat().SimulatePlayerKeys(RealPlayerReadyForChat());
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
  UpdateRadioChannels();
  TheWorldNetwork().PlayerChanged();
}

void World::AddPlayerChangeCallback(PlayerChangeCallback callback, void* user) {
  if (callback != nullptr) playerChangeCallbacks_.Add({callback, user});
}
