#pragma once
// A sound curve maps a position inside a range (mostly the listener's
// distance inside a sound's audible range) to a value (mostly a gain) by
// straight lines between points. Sound sets, shaders, distance filters and
// 3D processors name the classes of "CfgSoundCurves" or give points inline;
// curves loaded from configuration are kept by name in the curve bank.
//
// A loaded curve has at least two and at most kMaxSoundCurvePoints points
// whose x values are normalized to 0 .. 1 (ascending order is expected, not
// enforced); a curve whose x values are all equal does not load.

#include <cstdint>
#include <initializer_list>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "sound/definitions/sound_name_bank.h"

class ParamEntry;

inline constexpr int32_t kMaxSoundCurvePoints = 256;

namespace Sound {

class SoundCurve : public RefCount {
 public:
  SoundCurve() = default;
  // x0, y0, x1, y1, ... as given (not normalized).
  SoundCurve(const char* name, std::initializer_list<float> xyPairs);
  SoundCurve(const SoundCurve&) = delete;
  SoundCurve& operator=(const SoundCurve&) = delete;

  // A text entry names a class of "CfgSoundCurves" whose "points" are read;
  // any other entry is the points array itself.
  bool Load(const ParamEntry& entry);
  // Each item an array [x, y]; false for no array, fewer than two points,
  // or x values that are all equal (the points read stay).
  bool LoadPoints(const ParamEntry& points);

  int32_t GetPointCount() const { return points_.Size() / 2; }
  float X(int32_t point) const { return points_[2 * point]; }
  float Y(int32_t point) const { return points_[2 * point + 1]; }
  // The value at x of a range that maps onto 0 .. 1; the last y at or
  // beyond the range, 0 for fewer than two points.
  float GetValue(float x, float range) const;
  float GetValueInRange(float x, float low, float high) const {
    return GetValue(x - low, high - low);
  }

  const InternedString& GetName() const { return name_; }

 private:
  bool NormalizeX();

  InternedString name_;
  AutoArray<float> points_;
};

using SoundCurveBank = BaseBank<SoundCurve>;
SoundCurveBank& TheSoundCurveBank();

// The built-in curves by kind: 0 "DefaultCurve", 1 "DefaultWeaponCurve",
// 2 "DefaultLFECurve", 3 "DefaultCharacterCurve", 4 "DefaultLinearCurve";
// any other kind the first.
SoundCurve* DefaultSoundCurve(int32_t kind);

// A new curve loaded from the owner's key and kept in the curve bank under
// its name (an inline curve under the empty name); null when the key is
// absent or the curve does not load.
Ref<SoundCurve> GetSoundCurve(const ParamEntry& owner, const char* key);

}  // namespace Sound
