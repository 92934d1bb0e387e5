/*
 * Rings a church's bells by the world clock and keeps a fountain's sound playing. A church step
 * turns the time of day into an hour and minute on the bells' own clock. Minutes just before a
 * peal load two stroke counters, and later steps spend them one stroke at a time, so a peal is
 * spread over many steps. A church that takes no step inside a loading window leaves that peal
 * out.
 */
#include "static_objects/church.h"

#include <algorithm>
#include <cmath>

#include "core/random/random_generator.h"
#include "entities/animation_links.h"

namespace church_bells {
namespace {

constexpr double kMinutesPerDay = 1440.0;
// The bells' clock runs 4 minutes (1/360 of a day) ahead of the world's.
constexpr double kBellLead = 1.0 / 360.0;

// Wraps an hour onto 1 to 12: 13 gives 1, 24 and 0 give 12, and -1 gives 11.
int32_t TwelveHour(int32_t hour) {
  if (hour > 12) return ((hour - 13) % 12) + 1;
  if (hour <= 0) return 12 - ((-hour) % 12);
  return hour;
}

}  // namespace
}  // namespace church_bells

Church::Church(ChurchType* type, const CreationRecord& record, bool flag)
    : Building(type, record, flag), churchType_(type) {
  SetSimulationPrecision(kSimulationPeriod);
  RandomizeSimulationTime();
  SetSecondaryPrecisions(0.0f);
  ObjectFlagsRef() |= kRefreshesGridCell;
  SetDestructType(DestructType::Building);
  // Dividing by the minutes in a day makes the draw a part of a minute: 0.5 puts this church's
  // bells 30 s further ahead.
  clockOffset_ = static_cast<float>(RandomFloat() / church_bells::kMinutesPerDay);
}

Church::~Church() = default;

void Church::Reset() {
  smallStrokes_ = 0;
  largeStrokes_ = 0;
  Building::Reset();
}

void Church::Simulate(float deltaT, int32_t listIndex) {
  SoundStep(deltaT, CurrentAnimationClock().TimeOfDay());
  Building::Simulate(deltaT, listIndex);
}

void Church::SoundStep(float deltaT, double timeOfDay) {
  if (IsDestroyed()) return;
  const float t = static_cast<float>(static_cast<double>(clockOffset_) + church_bells::kBellLead + timeOfDay);
  // Taking off 0.5 before rounding acts as rounding down, but a tie can go the other way. With 24t
  // exactly 1 the hour is 0 and the minute 59.5 rounds to 60, which the carry below turns into
  // hour 1, minute 0.
  int32_t hour = static_cast<int32_t>(std::rint(24.0f * t - 0.5f));
  int32_t minute = static_cast<int32_t>(std::rint(1440.0f * t - 60.0f * static_cast<float>(hour) - 0.5f));
  if (minute >= 60) {
    hour += 1;
    minute -= 60;
  }
  if (minute >= 0) {
    if (minute <= 3) {
      // Loaded afresh by every step in minutes 0 to 3, and the return holds the strokes back until
      // minute 4. Bell time 15:02 loads four small strokes and three large.
      smallStrokes_ = 4;
      largeStrokes_ = church_bells::TwelveHour(hour);
      return;
    }
    const int32_t quarter = minute == 18 || minute == 19 ? 1 : minute == 33 || minute == 34 ? 2
                            : minute == 48 || minute == 49                                 ? 3
                                                                                           : 0;
    if (quarter > 0) {
      // Hour strokes still waiting keep their counters, so a quarter never replaces an unfinished
      // hour.
      if (largeStrokes_ == 0) smallStrokes_ = quarter;
      return;
    }
  }
  if (smallStrokes_ == 0 && largeStrokes_ == 0) return;
  // The timer runs only while strokes wait, so what the last stroke left on it delays the next
  // peal's first one.
  strokeTimer_ -= deltaT;
  if (strokeTimer_ > 0.0f) return;
  if (smallStrokes_ > 0) {
    if (churchType_ != nullptr) Strike(churchType_->SmallBell());
    --smallStrokes_;
  } else {
    if (churchType_ != nullptr) Strike(churchType_->LargeBell());
    --largeStrokes_;
  }
  strokeTimer_ = kStrokeSeconds;
}

void Church::Strike(const SoundPars& bell) {
  std::erase_if(ringing_, [](const std::unique_ptr<PlayingSound>& sound) { return sound->IsFinished(); });
  SoundStart start;
  start.name = bell.name.CStr();
  start.owner = this;
  start.position = GetVisualState().Position();
  start.velocity = Vector3(0.0f, 0.0f, 0.0f);
  start.volume = bell.volume;
  start.frequency = bell.frequency;
  start.distance = bell.distance;
  start.playback = SoundPlayback::kOnce;
  std::unique_ptr<PlayingSound> sound = CurrentSoundScene().Play(start);
  if (sound == nullptr) return;
  // The oldest sound gives way, and only once the new one has really started.
  if (ringing_.size() >= kMaxRinging) ringing_.erase(ringing_.begin());
  ringing_.push_back(std::move(sound));
}

Fountain::Fountain(FountainType* type, const CreationRecord& record, bool flag)
    : Building(type, record, flag), fountainType_(type) {}

Fountain::~Fountain() { sound_.reset(); }

void Fountain::Simulate(float, int32_t) {
  if (sound_ != nullptr) {
    sound_->MoveTo(GetVisualState().Position(), Vector3(0.0f, 0.0f, 0.0f));
    return;
  }
  // A sound that failed to start leaves sound_ null, so the next step tries again.
  if (fountainType_ == nullptr || fountainType_->Sound().empty()) return;
  SoundStart start;
  start.name = fountainType_->Sound();
  start.owner = this;
  start.position = GetVisualState().Position();
  start.volume = 1.0f;
  start.frequency = 1.0f;
  start.distance = 100.0f;
  start.playback = SoundPlayback::kLooped;
  sound_ = CurrentSoundScene().Play(start);
}
