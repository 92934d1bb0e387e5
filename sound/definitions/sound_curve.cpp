#include "sound/definitions/sound_curve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "config/param_array.h"
#include "config/param_entry_ptr.h"
#include "sound/definitions/sound_config_class.h"
#include "sound/definitions/sound_error_report.h"

namespace Sound {
namespace sound_curve {
namespace {

const IParamArrayValue* PointItem(const IParamArrayValue& item, int index) {
  return item.IsArrayValue() && item.GetItemCount() > index ? item.GetItem(index) : nullptr;
}

}  // namespace
}  // namespace sound_curve

SoundCurve::SoundCurve(const char* name, std::initializer_list<float> xyPairs) {
  InternString(name_, name != nullptr ? name : "");
  points_.Reserve(static_cast<int>(xyPairs.size()), static_cast<int>(xyPairs.size()));
  for (const float value : xyPairs) points_.Add(value);
}

bool SoundCurve::Load(const ParamEntry& entry) {
  if (!entry.IsTextValue()) return LoadPoints(entry);
  ParamEntryPtr holder;
  const ParamEntry* const curve = SoundConfigClass(entry, "CfgSoundCurves", name_, holder);
  if (curve == nullptr) return false;
  const ParamEntryPtr points = curve->FindEntry("points");
  return points && LoadPoints(*points);
}

bool SoundCurve::LoadPoints(const ParamEntry& points) {
  if (!points.IsArray()) return false;
  points_.Clear();
  const int size = points.GetSize();
  if (size > kMaxSoundCurvePoints) {
    SoundErrorReportF("%s: more than %d curve points, the rest dropped", points.GetContext().CStr(),
                      kMaxSoundCurvePoints);
  }
  for (int i = 0; i < std::min(size, kMaxSoundCurvePoints); ++i) {
    const IParamArrayValue& item = points.GetItem(i);
    const IParamArrayValue* const x = sound_curve::PointItem(item, 0);
    const IParamArrayValue* const y = sound_curve::PointItem(item, 1);
    if (x == nullptr || y == nullptr) continue;
    points_.Add(x->GetFloat());
    points_.Add(y->GetFloat());
  }
  points_.Realloc(points_.Size());
  if (GetPointCount() < 2) return false;
  return NormalizeX();
}

// The search starts from the largest float for the smallest x and from the
// smallest positive normal float for the largest, as the curves were always
// read: a curve of negative x values only is normalized against that floor.
bool SoundCurve::NormalizeX() {
  float low = FLT_MAX;
  float high = FLT_MIN;
  for (int32_t i = 0; i < GetPointCount(); ++i) {
    const float x = X(i);
    if (!std::isfinite(x) || !std::isfinite(Y(i))) return false;
    low = std::min(low, x);
    high = std::max(high, x);
  }
  // All x equal: no width to normalize over.
  if (!(high > low)) return false;
  for (int32_t i = 0; i < GetPointCount(); ++i) {
    float& x = points_[2 * i];
    x = x < low ? 0.0f : x > high ? 1.0f : (x - low) / (high - low);
  }
  return true;
}

float SoundCurve::GetValue(float x, float range) const {
  const int32_t n = GetPointCount();
  if (n < 2) return 0.0f;
  if (x >= range) return Y(n - 1);
  const float t = x / range;
  int32_t i = 0;
  if (!(t < X(1)) && n != 2) {
    int32_t lo = 0;
    int32_t hi = n - 1;
    while (lo < hi) {
      const int32_t mid = (lo + hi) / 2;
      if (t > X(mid)) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    i = std::max(hi, 0);
    if (i > 0 && t < X(i)) --i;
    // Past the last point (a curve not normalized, a negative range) the
    // last segment holds the value.
    i = std::min(i, n - 2);
  }
  const float x0 = X(i);
  const float x1 = X(i + 1);
  if (t < x0) return Y(i);
  // A segment of no width (t on both its ends) gives its right end.
  if (t > x1 || !(x1 > x0)) return Y(i + 1);
  return Y(i) + (t - x0) / (x1 - x0) * (Y(i + 1) - Y(i));
}

SoundCurveBank& TheSoundCurveBank() {
  static SoundCurveBank bank;
  return bank;
}

SoundCurve* DefaultSoundCurve(int32_t kind) {
  // Held for the life of the process.
  static const Ref<SoundCurve> curves[] = {
      new SoundCurve("DefaultCurve",
                     {0.0f,  1.0f,  0.01f,  0.7f,  0.035f, 0.45f, 0.085f, 0.25f, 0.14f, 0.15f,
                      0.22f, 0.09f, 0.325f, 0.05f, 0.45f,  0.02f, 0.7f,   0.01f, 1.0f,  0.0f}),
      new SoundCurve("DefaultWeaponCurve",
                     {0.0f, 1.0f, 0.0025f, 0.7f, 0.00875f, 0.45f, 0.02125f, 0.25f, 0.035f, 0.15f,
                      0.08125f, 0.1f, 0.175f, 0.075f, 0.7f, 0.01f, 1.0f, 0.0f}),
      new SoundCurve("DefaultLFECurve",
                     {0.0f, 0.55f, 0.0625f, 0.25f, 0.125f, 0.1f, 0.25f, 0.05f, 1.0f, 0.0f}),
      new SoundCurve("DefaultCharacterCurve", {0.0f, 1.0f, 1.0f, 0.0f}),
      new SoundCurve("DefaultLinearCurve", {0.0f, 1.0f, 1.0f, 0.0f}),
  };
  const int32_t count = static_cast<int32_t>(sizeof(curves) / sizeof(curves[0]));
  return curves[kind >= 0 && kind < count ? kind : 0].Get();
}

Ref<SoundCurve> GetSoundCurve(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  if (!entry) return Ref<SoundCurve>();
  const Ref<SoundCurve> curve = new SoundCurve();
  if (!curve->Load(*entry)) return Ref<SoundCurve>();
  TheSoundCurveBank().Insert(curve.Get());
  return curve;
}

}  // namespace Sound
