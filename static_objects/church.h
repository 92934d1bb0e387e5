#pragma once
// A church whose bells strike the world clock: four small strokes and then
// the hour on the large bell from minute 4 of every hour, and the quarters
// (one to three small strokes) from minutes 20, 35 and 50, one stroke every
// 2 s, never once destroyed. And a fountain, which only plays its sound.

#include <cstdint>
#include <memory>
#include <vector>

#include "config/readers/sound_pars.h"
#include "objects/sound_scene.h"
#include "static_objects/building.h"
#include "static_objects/building_type.h"

class Church final : public Building {
 public:
  static constexpr float kSimulationPeriod = 1.0f;
  static constexpr float kStrokeSeconds = 2.0f;
  // Bell sounds still ringing are kept at most this many.
  static constexpr size_t kMaxRinging = 8;

  Church(ChurchType* type, const CreationRecord& record, bool flag);
  ~Church() override;
  size_t MemorySize() const override { return sizeof(Church); }

  void Reset() override;
  // The bells, then the building's step.
  void Simulate(float deltaT, int32_t listIndex) override;
  // One step of the bells at a time of day (a fraction of a day, the
  // church's own offset not yet added).
  void SoundStep(float deltaT, double timeOfDay);

  int32_t SmallStrokes() const { return smallStrokes_; }
  int32_t LargeStrokes() const { return largeStrokes_; }
  float ClockOffset() const { return clockOffset_; }
  void SetClockOffset(float offset) { clockOffset_ = offset; }

 private:
  void Strike(const SoundPars& bell);

  const ChurchType* churchType_;
  int32_t smallStrokes_ = 0;
  int32_t largeStrokes_ = 0;
  float strokeTimer_ = 0.0f;
  float clockOffset_ = 0.0f;
  std::vector<std::unique_ptr<PlayingSound>> ringing_;
};

class Fountain final : public Building {
 public:
  Fountain(FountainType* type, const CreationRecord& record, bool flag);
  ~Fountain() override;
  size_t MemorySize() const override { return sizeof(Fountain); }
  // Only its sound: no wind socks, lights or entity step.
  void Simulate(float deltaT, int32_t listIndex) override;
  const PlayingSound* Sound() const { return sound_.get(); }

 private:
  const FountainType* fountainType_;
  std::unique_ptr<PlayingSound> sound_;
};
