/*
 * Builds a recoil curve from a configuration array and samples it by time. The constructors read
 * the keys once through Read and AddKey; afterwards the curve does not change, and the queries are
 * const. FindSegment picks the key that Evaluate, IsSegmentDone and Interpolate work from, and it
 * relies on key times that never decrease. A missing curve leaves no keys, which the queries treat
 * as finished and zero.
 */
#include "entities/recoil_function.h"

#include <algorithm>
#include <cmath>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"

namespace recoil_function {

constexpr float kFadeOut = 0.2f;  // a curve fades to 0 this long after its last key
// The length given to a stretch of constant zero, before the first key or after the fade.
constexpr float kNoEnd = 1000.0f;

float Total(const RecoilKey& key) { return key._valueA + key._valueB + key._valueC; }

}  // namespace recoil_function

RecoilFunction::RecoilFunction(const std::string& name) : RecoilFunction(GlobalConfig(), name) {}

RecoilFunction::RecoilFunction(const ParamClass& config, const std::string& name) : _name(name) {
  const ParamEntryPtr recoils = config.FindEntry("CfgRecoils");
  if (!recoils || !recoils->IsClass()) return;
  const ParamEntryPtr curve = recoils->FindEntry(name.c_str());
  if (curve && curve->IsArray()) Read(*curve);
}

void RecoilFunction::Read(const ParamEntry& curve) {
  const int n = curve.GetSize();
  for (int i = 0; i < n; ++i) {
    const IParamArrayValue& item = curve.GetItem(i);
    if (item.IsArrayValue()) {
      // [dt, x, y] or [dt, x, y, z]; a shorter array is ignored.
      const int count = item.GetItemCount();
      if (count <= 2) continue;
      const float y = item.GetItem(2)->GetFloat();
      // A configured z of 0.5 is stored as -0.5; without one, y = 3 gives -0.99.
      const float z = count >= 4 ? -item.GetItem(3)->GetFloat() : -0.33f * y;
      AddKey(item.GetItem(0)->GetFloat(), item.GetItem(1)->GetFloat(), y, z);
    } else if (i < n - 2) {
      const float y = curve.GetItem(i + 2).GetFloat();
      AddKey(item.GetFloat(), curve.GetItem(i + 1).GetFloat(), y, -0.33f * y);
      i += 2;
    }
  }
  _keys.shrink_to_fit();
}

void RecoilFunction::AddKey(float dt, float x, float y, float z) {
  const float time = _keys.empty() ? dt : _keys.back()._time + dt;
  // The order is y, z, x to match _valueA, _valueB and _valueC.
  _keys.push_back(RecoilKey{time, y, z, x});
}

int RecoilFunction::FindSegment(float t) const {
  int found = -1;
  // With keys at 0.1, 0.3 and 0.4, t = 0.35 gives index 1 and t = 0.05 gives -1.
  for (size_t i = 0; i < _keys.size() && _keys[i]._time <= t; ++i) found = static_cast<int>(i);
  return found;
}

bool RecoilFunction::IsSegmentDone(int index, float t) const {
  if (index < 0 || index + 1 >= static_cast<int>(_keys.size())) return true;
  return t >= _keys[index + 1]._time;
}

bool RecoilFunction::Evaluate(float t, RecoilSegment& out) const {
  using recoil_function::Total;
  const int i = FindSegment(t);
  if (i < 0) {
    out = {0, recoil_function::kNoEnd, 0, 0};
    return false;
  }
  const RecoilKey& key = _keys[i];
  if (i + 1 < static_cast<int>(_keys.size())) {
    const RecoilKey& next = _keys[i + 1];
    out = {key._time, next._time - key._time, Total(key), Total(next)};
  } else if (t > key._time + recoil_function::kFadeOut) {
    out = {key._time, recoil_function::kNoEnd, 0, 0};
  } else {
    // A last key at 0.4 with total 3 returns start 0.4, duration 0.2 and totals 3 to 0, so
    // halfway, at 0.5, the line stands at 1.5.
    out = {key._time, recoil_function::kFadeOut, Total(key), 0};
  }
  return true;
}

void RecoilFunction::Interpolate(int index, float t, float& a, float& b, float& c) const {
  a = b = c = 0;
  // The last key starts no segment, so all three values are 0 from there on; only Evaluate adds
  // the fade.
  if (index < 0 || index + 1 >= static_cast<int>(_keys.size())) return;
  const RecoilKey& from = _keys[index];
  const RecoilKey& to = _keys[index + 1];
  float f = (t - from._time) / (to._time - from._time);
  // Two keys at the same time give 0/0: the segment starts at its first key.
  if (std::isnan(f)) f = 0;
  // Also settles a division by zero that gives infinity: a time after two coinciding keys becomes
  // 1, one before them 0.
  f = std::clamp(f, 0.0f, 1.0f);
  a = (1 - f) * from._valueA + f * to._valueA;
  b = (1 - f) * from._valueB + f * to._valueB;
  c = (1 - f) * from._valueC + f * to._valueC;
}

// A single key spans no segment, so such a curve is finished at any time.
bool RecoilFunction::IsFinished(float t) const { return _keys.size() <= 1 || t >= _keys.back()._time; }
