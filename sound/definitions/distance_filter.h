#pragma once
// A distance filter: the filter a sound passes through whose cutoff falls
// from the sample rate (unfiltered) at its inner range to its minimum
// cutoff at its range. Sound sets name the classes of "CfgDistanceFilters"
// or give one inline; the filter bank keeps the loaded ones by name and owns
// the default filter that sets without the key use.

#include <cstdint>

#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "sound/definitions/sound_name_bank.h"

class ParamEntry;
class SoundVariables;

namespace Sound {

enum DistanceFilterKind : int32_t {
  kLowPassFilter = 1,
  kBandPassFilter = 2,
  kHighPassFilter = 4,
  kNotchFilter = 8,
  kNoFilter = 16,
};

class DistanceFilter : public RefCount {
 public:
  DistanceFilter() = default;
  DistanceFilter(const DistanceFilter&) = delete;
  DistanceFilter& operator=(const DistanceFilter&) = delete;

  // A text names a class of "CfgDistanceFilters" (false when there is no
  // such class); a class entry is read itself.
  bool Load(const ParamEntry& entry);
  // The cutoff in Hz for the "distance" and "sampleRate" variables.
  float GetCutoff(const SoundVariables& variables) const;

  const InternedString& GetName() const { return name_; }
  int32_t Kind() const { return kind_; }
  float MinCutoffFrequency() const { return minCutoff_; }
  float QFactor() const { return qFactor_; }
  float InnerRange() const { return innerRange_; }
  float Range() const { return range_; }
  float PowerFactor() const { return powerFactor_; }

 private:
  void ReadClass(const ParamEntry& filterClass);

  InternedString name_;
  int32_t kind_ = kLowPassFilter;
  float minCutoff_ = 300.0f;
  float qFactor_ = 1.0f;
  float innerRange_ = 100.0f;
  float range_ = 1500.0f;
  float powerFactor_ = 2.0f;
};

class SoundDistanceLPFBank : public BaseBank<DistanceFilter> {
 public:
  static SoundDistanceLPFBank& GetInstance();
  // A new filter loaded from the owner's key and kept under its name; null
  // when the key is absent or the load fails.
  Ref<DistanceFilter> Get(const ParamEntry& owner, const char* key);
  // The filter of default values that sets without the key take.
  DistanceFilter* DefaultFilter();

 private:
  Ref<DistanceFilter> default_;
};

}  // namespace Sound
