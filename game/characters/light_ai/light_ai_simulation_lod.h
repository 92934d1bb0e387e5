#pragma once
// The characters' side of the World's level-of-detail pass: which
// entities it schedules, and a scheduled light AI character's periods and
// sleep by its distance to the nearest observer point.

#include <array>
#include <cstdint>

#include "game/characters/light_ai/light_ai_step_periods.h"

class Entity;
class LightAI;
class Profiler;

// The light AI character the pass schedules: an AI entity whose type is
// not of the "Static" kind and whose agent (if any) does not ask to be
// left alone; null for any other entity, which the pass neither changes
// nor counts.
LightAI* ScheduledLightAI(Entity& entity);

// The periods by the squared distance, then the sleep to match: a
// character the distance leaves awake wakes (its physics controller
// with it), any other falls asleep. True when it is awake.
bool ApplySimulationLOD(LightAI& character, float distance2);

// How many characters one pass left at each band's periods, for the
// profiler: "Z 0.1/0.2 s", "Z 0.2/0.5 s", "Z 0.5/1 s" and "Z 1/2 s", and
// "Z other periods" for a pair of no band (a dead character keeps what it
// had). A sleeping character counts at the periods it keeps.
class LightAIPeriodTally {
 public:
  static constexpr const char* kBandCounters[kLightAIStepBands] = {"Z 0.1/0.2 s", "Z 0.2/0.5 s", "Z 0.5/1 s",
                                                                   "Z 1/2 s"};
  static constexpr const char* kOtherCounter = "Z other periods";

  void Count(const Entity& character);
  int32_t InBand(size_t band) const { return bands_[band]; }
  int32_t Other() const { return other_; }
  // Every counter, zeros included, then the tally starts again.
  void Report(Profiler& profiler);

 private:
  std::array<int32_t, kLightAIStepBands> bands_{};
  int32_t other_ = 0;
};
