#pragma once
// The automatic gearbox of tanks and motorcycles: a table of ratios (reverse,
// neutral, then the forward gears) that the vehicle step shifts by speed and
// load. A requested gear is engaged once its shift time has come.

#include <cstdint>
#include <limits>
#include <vector>

#include "config/param_entry_ptr.h"
#include "core/time.h"

class Gearbox {
 public:
  static constexpr int32_t kNoNeutral = std::numeric_limits<int32_t>::max();
  // A mod's array longer than this is cut here: no vehicle has more gears,
  // and the shifting walks the whole table every step.
  static constexpr int kMaxRatios = 16;

  // Reads the ratio table from a configuration array (`array` may be null or
  // no array), each value divided by max(scale, 0.01); a table of fewer than
  // three entries becomes (reverse, neutral, first gear) of magnitude 1.
  // Answers ShiftToNeutral's answer.
  bool Load(const ParamEntryPtr& array, float scale);

  // The first gear whose ratio's magnitude is below 0.001 becomes the
  // neutral; false when there is none.
  bool FindNeutral();
  // Engages the neutral unless the engaged ratio is already (almost) 0;
  // true when it engaged it.
  bool ShiftToNeutral();

  void RequestUpshift(int32_t gear, float delay, Time now);
  void RequestDownshift(int32_t gear, float delay, Time now);
  // The automatic choice at a speed (a fraction of the engine's full speed
  // per unit of ratio) and a load; true when a new gear was engaged now.
  bool ChooseGear(float speed, float load, Time now);

  const std::vector<float>& Ratios() const { return ratios_; }
  int32_t CurrentGear() const { return currentGear_; }
  int32_t WantedGear() const { return wantedGear_; }
  int32_t NeutralGear() const { return neutralGear_; }
  Time ShiftTime() const { return shiftTime_; }
  // The engaged ratio; 0 for an empty table.
  float CurrentRatio() const;
  void SetBlockUpshiftInGear(bool block) { blockUpshiftInGear_ = block; }
  bool BlockUpshiftInGear() const { return blockUpshiftInGear_; }

 private:
  int32_t ClampGear(int32_t gear) const;

  std::vector<float> ratios_;
  int32_t currentGear_ = 0;
  int32_t wantedGear_ = 0;
  int32_t neutralGear_ = kNoNeutral;
  Time shiftTime_{Time::kMax};
  bool blockUpshiftInGear_ = false;
};
