/*
 * Turns a configured ratio table into an automatic gearbox. Load fills the table and engages
 * neutral; after that ChooseGear walks the table, files shift requests and engages the wanted gear
 * once the shared shift time has come. Requests touch wantedGear_ and shiftTime_, while
 * currentGear_ changes only in Load, ShiftToNeutral and ChooseGear.
 */
#include "vehicles/ground/gearbox.h"

#include <algorithm>
#include <cmath>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"

namespace gearbox {
namespace {

constexpr float kNeutralMagnitude = 0.001f;
// Keeps the divisor positive when the scale is zero or negative.
constexpr float kMinScale = 0.01f;

RString ArrayContext(const ParamEntryPtr& array) {
  if (array.GetClass() != nullptr) return array.GetClass()->GetContext(array->GetName().CStr());
  return array->GetName();
}

}  // namespace
}  // namespace gearbox

// With a scale of 60 a configured 30 becomes the ratio 0.5.
bool Gearbox::Load(const ParamEntryPtr& array, float scale) {
  const float divisor = std::max(scale, gearbox::kMinScale);
  int count = array && array->IsArray() ? array->GetSize() : 0;
  if (count > kMaxRatios) {
    LstF("%s: %d gears, only the first %d are used", gearbox::ArrayContext(array).CStr(), count,
         kMaxRatios);
    count = kMaxRatios;
  }
  ratios_.assign(static_cast<size_t>(count), 0.0f);
  for (int i = 0; i < count; ++i)
    ratios_[static_cast<size_t>(i)] = array->GetItem(i).GetFloat() / divisor;
  if (count < 3) {
    LstF("Invalid gearbox, only %d entry, at least 3 expected", count);
    ratios_ = {-1.0f / divisor, 0.0f, 1.0f / divisor};
  }
  // A table in another order is reported but stays in use.
  if (!(ratios_[0] < 0.0f) || ratios_[1] != 0.0f || !(ratios_[2] > 0.0f)) {
    LstF("Invalid gearbox, first entries need to be reverse, neutral, forward");
  }
  // Starting from entry 0, normally reverse, gives ShiftToNeutral a ratio that is not 0, so it
  // engages neutral and sets the wanted gear as well.
  currentGear_ = 0;
  FindNeutral();
  return ShiftToNeutral();
}

bool Gearbox::FindNeutral() {
  for (size_t i = 0; i < ratios_.size(); ++i) {
    if (std::fabs(ratios_[i]) < gearbox::kNeutralMagnitude) {
      neutralGear_ = static_cast<int32_t>(i);
      return true;
    }
  }
  neutralGear_ = kNoNeutral;
  return false;
}

bool Gearbox::ShiftToNeutral() {
  if (!(std::fabs(CurrentRatio()) >= gearbox::kNeutralMagnitude)) return false;
  if (neutralGear_ == kNoNeutral && !FindNeutral()) {
    LstF("No neutral");
    return false;
  }
  currentGear_ = neutralGear_;
  wantedGear_ = neutralGear_;
  return true;
}

float Gearbox::CurrentRatio() const {
  if (currentGear_ < 0 || static_cast<size_t>(currentGear_) >= ratios_.size()) return 0.0f;
  return ratios_[static_cast<size_t>(currentGear_)];
}

int32_t Gearbox::ClampGear(int32_t gear) const {
  const int32_t last = static_cast<int32_t>(ratios_.size()) - 1;
  // An empty table has last = -1; the inner max keeps the upper bound from falling below the lower
  // one, which std::clamp does not allow.
  return std::clamp(gear, 0, std::max(last, 0));
}

void Gearbox::RequestUpshift(int32_t gear, float delay, Time now) {
  if (blockUpshiftInGear_ && currentGear_ != 0) return;
  const Time at = now.AddSeconds(delay);
  gear = ClampGear(gear);
  // Repeating a request for the gear already wanted can bring the shift forward but not put it
  // off, so asking every step does not restart the wait.
  if (gear > wantedGear_) {
    wantedGear_ = gear;
    shiftTime_ = at;
  } else if (at < shiftTime_) {
    shiftTime_ = at;
  }
}

void Gearbox::RequestDownshift(int32_t gear, float delay, Time now) {
  const Time at = now.AddSeconds(delay);
  gear = ClampGear(gear);
  if (gear < wantedGear_) {
    wantedGear_ = gear;
    shiftTime_ = at;
  } else if (at < shiftTime_) {
    shiftTime_ = at;
  }
}

// The value compared is speed times a gear's ratio. A gear is left upwards once that reaches the
// load and downwards once it falls to 0.6 of the load; the gap between the two keeps the box from
// shifting back and forth.
bool Gearbox::ChooseGear(float speed, float load, Time now) {
  constexpr int32_t kFirstForward = 2;
  int32_t gear = currentGear_;
  bool shiftBySpeed = true;
  // Here the direction decides: above 0.1 the first forward gear is asked for without delay, below
  // -0.1 reverse. In between nothing new is requested, though a pending shift can still engage at
  // the end.
  if (speed < 0.0f || currentGear_ < kFirstForward) {
    if (speed > 0.1f) {
      if (currentGear_ < kFirstForward) RequestUpshift(kFirstForward, 0.0f, now);
      gear = kFirstForward;
    } else {
      if (speed < -0.1f) RequestDownshift(0, 0.0f, now);
      shiftBySpeed = false;
    }
  }
  if (shiftBySpeed) {
    const int32_t last = static_cast<int32_t>(ratios_.size()) - 1;
    // The table's own ratio at the gear being considered.
    const auto loadAt = [&](int32_t index) { return speed * ratios_[static_cast<size_t>(index)]; };
    while (gear < last) {
      const float d = loadAt(gear);
      if (!(d >= load)) break;
      // Up to d = 1 the shift waits one second, then the wait shrinks: d = 1.5 gives 1 / (0.5 * 4
      // + 1), a third of a second.
      RequestUpshift(gear + 1, d > 1.0f ? 1.0f / ((d - 1.0f) * 4.0f + 1.0f) : 1.0f, now);
      ++gear;
    }
    while (gear > kFirstForward && gear <= last) {
      const float d = loadAt(gear);
      if (!(d <= 0.6f * load)) break;
      const float excess = 1.5f * load - d;
      RequestDownshift(gear - 1, excess > 1.0f ? 1.0f / ((excess - 1.0f) * 4.0f + 1.0f) : 1.0f,
                       now);
      --gear;
    }
  }
  // A request without delay can engage in this same call, and the box goes straight to the wanted
  // gear, skipping those between.
  if (wantedGear_ != currentGear_ && now >= shiftTime_) {
    currentGear_ = wantedGear_;
    return true;
  }
  return false;
}
