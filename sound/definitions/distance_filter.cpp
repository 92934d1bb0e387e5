/*
 * Loads distance filters from configuration and computes their cutoff from distance and sample
 * rate. The bank's Get creates a filter, Load finds its class, and ReadClass fills and bounds the
 * fields GetCutoff relies on. The bank also supplies a default filter, built without reading
 * configuration.
 */
#include "sound/definitions/distance_filter.h"

#include <algorithm>
#include <cmath>

#include "config/param_entry_ptr.h"
#include "config/readers/float_readers.h"
#include "core/strings/c_string.h"
#include "sound/definitions/sound_config_class.h"
#include "sound/definitions/sound_enums.h"
#include "sound/definitions/sound_variables.h"

namespace Sound {
namespace distance_filter {
namespace {

struct KindName {
  const char* name;
  int32_t kind;
};

constexpr KindName kKinds[] = {{"lowPassFilter", kLowPassFilter},
                               {"bandPassFilter", kBandPassFilter},
                               {"highPassFilter", kHighPassFilter},
                               {"notchFilter", kNotchFilter},
                               {"noneFilter", kNoFilter}};

}  // namespace
}  // namespace distance_filter

bool DistanceFilter::Load(const ParamEntry& entry) {
  // Keeps the found class locked until ReadClass has finished with it.
  ParamEntryPtr holder;
  const ParamEntry* const filterClass =
      SoundConfigClass(entry, "CfgDistanceFilters", name_, holder);
  if (filterClass == nullptr) return false;
  ReadClass(*filterClass);
  return true;
}

void DistanceFilter::ReadClass(const ParamEntry& filterClass) {
  RString type = "none";
  if (const ParamEntryPtr found = filterClass.FindEntry("type"); found && found->IsTextValue()) {
    type = found->GetValueText();
  }
  for (const distance_filter::KindName& row : distance_filter::kKinds) {
    // Matching ignores case; a type not in the table leaves kind_ unchanged.
    if (StrICmp(row.name, type.CStr() != nullptr ? type.CStr() : "") == 0) kind_ = row.kind;
  }
  minCutoff_ = FloatOr(filterClass, "minCutoffFrequency", 44100.0f);
  qFactor_ = FloatOr(filterClass, "qFactor", 1.0f);
  innerRange_ = std::max(FloatOr(filterClass, "innerRange", 100.0f), 0.0f);
  // Never below the inner range, so the width in GetCutoff cannot be negative.
  range_ = std::max(FloatOr(filterClass, "range", 1500.0f), innerRange_);
  // Kept above zero because GetCutoff divides by it.
  powerFactor_ = std::clamp(FloatOr(filterClass, "powerFactor", 2.0f), 0.0001f, 100.0f);
}

float DistanceFilter::GetCutoff(const SoundVariables& variables) const {
  const float distance = variables.Get(DistanceVariableName());
  const float sampleRate = variables.Get(SampleRateVariableName());
  if (distance > range_) return minCutoff_;
  if (distance < innerRange_) return sampleRate;
  // A filter whose range is its inner range has no stretch to fall over: at
  // that very distance it is still open.
  const float width = range_ - innerRange_;
  // With inner range 100, range 1500, power factor 2, minimum 300 and sample rate 48000, distance
  // 450 gives 350 / 1400 = 0.25, t = 0.5 and a cutoff of 24150.
  const float t =
      width > 0.0f ? std::pow((distance - innerRange_) / width, 1.0f / powerFactor_) : 0.0f;
  return sampleRate + (minCutoff_ - sampleRate) * t;
}

SoundDistanceLPFBank& SoundDistanceLPFBank::GetInstance() {
  static SoundDistanceLPFBank bank;
  return bank;
}

Ref<DistanceFilter> SoundDistanceLPFBank::Get(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  if (!entry) return Ref<DistanceFilter>();
  const Ref<DistanceFilter> filter = new DistanceFilter();
  if (!filter->Load(*entry)) return Ref<DistanceFilter>();
  // Reached only after a successful load, so a failed one adds nothing to the bank.
  Insert(filter.Get());
  return filter;
}

DistanceFilter* SoundDistanceLPFBank::DefaultFilter() {
  // Made on first use with the member initialisers: its minimum cutoff is 300, not the 44100 that
  // ReadClass falls back to.
  if (!default_) default_ = new DistanceFilter();
  return default_.Get();
}

}  // namespace Sound
