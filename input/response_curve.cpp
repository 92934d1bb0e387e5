/*
 * Builds response curves from configuration arrays and evaluates them. Both Create functions
 * collect the array's items and hand them to a new CurveReader, whose first item picks the kind of
 * curve; an unknown kind or a number that isn't finite ends in the identity curve.
 * ApplyResponseCurve is the way to use a curve on a signed value: it gives the curve the magnitude
 * and puts the sign back afterwards.
 */
#include "input/response_curve.h"

#include <cfloat>
#include <cmath>
#include <span>
#include <string>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"

namespace {

// Overflowing and undefined results (a huge exponent, a zero multiplier in
// the inverse) read as the nearest finite number, NaN as 0.
float Finite(float value) {
  // Must come first: NaN fails both comparisons below and would be returned unchanged.
  if (std::isnan(value)) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return value;
}

// The value at `at` of the segment from (fromAt, fromValue) to (toAt,
// toValue); a segment without width gives its upper end.
float Segment(float at, float fromAt, float fromValue, float toAt, float toValue) {
  const float width = toAt - fromAt;
  // Avoids a division by zero where two points share a position, as in a vertical step.
  if (width == 0.0f) return toValue;
  // At 0.75 between (0.5, 0.2) and (1, 1) this gives 0.2 + 0.5 * 0.8 = 0.6.
  return fromValue + (at - fromAt) / width * (toValue - fromValue);
}

// Why a definition was not read as its kind.
enum class Refusal { None, NotFinite };

// Serves one definition: both flags are only ever raised, so a reader used twice would carry them
// over to the next curve.
struct CurveReader {
  std::string kind;
  bool capped = false;
  Refusal refusal = Refusal::None;

  // Raises the flag but still returns the number; Read looks at the flag once the curve is built
  // and then discards the curve.
  float Number(const IParamArrayValue& item) {
    const float value = item.GetFloat();
    if (!std::isfinite(value)) refusal = Refusal::NotFinite;
    return value;
  }

  // Items from `first` on as (x, y) pairs; a last unpaired item is ignored.
  std::vector<CurvePoint> Points(std::span<const IParamArrayValue* const> items, size_t first) {
    std::vector<CurvePoint> points;
    CurvePoint previous{0.0f, 0.0f};
    for (size_t i = first; i + 1 < items.size(); i += 2) {
      // Tested only when another full pair follows, so a ramp of exactly the maximum length isn't
      // reported as cut.
      if (points.size() == ActionResponseCurve::kMaxRampPoints) {
        capped = true;
        break;
      }
      const CurvePoint point{Number(*items[i]), Number(*items[i + 1])};
      // Reports without rejecting: the point is still added. As the comparison starts at the
      // origin, a first point at x = 0 is reported too.
      if (point.x <= previous.x || point.y < previous.y) {
        LstF("Function not monotone, %g,%g..%g,%g", previous.x, previous.y, point.x, point.y);
      }
      points.push_back(point);
      previous = point;
    }
    return points;
  }

  // Missing numbers read as 0 and items after the third are ignored.
  Ref<IActionResponseCurve> Gamma(std::span<const IParamArrayValue* const> items) {
    const float multiplier = items.size() > 1 ? Number(*items[1]) : 0.0f;
    const float exponent = items.size() > 2 ? Number(*items[2]) : 0.0f;
    return Ref<IActionResponseCurve>(new ActionResponseCurveGamma(multiplier, exponent));
  }

  Ref<IActionResponseCurve> LinRamp(std::span<const IParamArrayValue* const> items) {
    return Ref<IActionResponseCurve>(new ActionResponseCurveLinRamp(Points(items, 1)));
  }

  // Each array item is one ramp, its zoom first and its points after it; items that aren't arrays
  // are skipped. Ramps stay in the order given, which ChooseRamp depends on.
  Ref<IActionResponseCurve> LinRampZoom(std::span<const IParamArrayValue* const> items) {
    std::vector<ActionResponseCurveLinRampZoom::Ramp> ramps;
    for (size_t i = 1; i < items.size(); ++i) {
      const IParamArrayValue& item = *items[i];
      if (!item.IsArrayValue()) continue;
      if (ramps.size() == ActionResponseCurve::kMaxZoomRamps) {
        capped = true;
        break;
      }
      std::vector<const IParamArrayValue*> rampItems;
      for (int j = 0; j < item.GetItemCount(); ++j) rampItems.push_back(item.GetItem(j));
      // An empty array still takes a place, as a ramp at zoom 0 without points, which answers 0.
      const float zoom = rampItems.empty() ? 0.0f : Number(*rampItems[0]);
      ramps.push_back({zoom, Ref<ActionResponseCurveLinRamp>(
                                 new ActionResponseCurveLinRamp(Points(rampItems, 1)))});
    }
    return Ref<IActionResponseCurve>(new ActionResponseCurveLinRampZoom(std::move(ramps)));
  }

  Ref<IActionResponseCurve> Identity() {
    LstF("Unknown response curve %s - using identity", kind.c_str());
    return Ref<IActionResponseCurve>(new ActionResponseCurveIdentity);
  }

  Ref<IActionResponseCurve> Read(std::span<const IParamArrayValue* const> items) {
    kind = items.empty() ? std::string() : std::string(items[0]->GetValue().CStr());
    Ref<IActionResponseCurve> curve;
    if (StrICmp(kind.c_str(), "Gamma") == 0) {
      curve = Gamma(items);
    } else if (StrICmp(kind.c_str(), "LinRamp") == 0) {
      curve = LinRamp(items);
    } else if (StrICmp(kind.c_str(), "LinRampZoom") == 0) {
      curve = LinRampZoom(items);
    } else {
      return Identity();
    }
    if (refusal == Refusal::NotFinite) return Identity();
    if (capped) {
      LstF("Response curve %s: only the first %zu points of a ramp and %zu ramps are kept",
           kind.c_str(), ActionResponseCurve::kMaxRampPoints, ActionResponseCurve::kMaxZoomRamps);
    }
    return curve;
  }
};

}  // namespace

float ActionResponseCurveGamma::Apply(float x, float) const {
  // For a positive multiplier the result stops there: with 2 and exponent 2, x = 0.5 gives 0.5,
  // and x = 2 gives 2 instead of 8.
  return Finite(std::fmin(multiplier_, multiplier_ * std::pow(x, exponent_)));
}

float ActionResponseCurveGamma::Invert(float y, float) const {
  return Finite(std::pow(y / multiplier_, 1.0f / exponent_));
}

// The first segment starts at the origin, and past the last point its y is held. With points (0.2,
// 0) and (1, 1), x = 0.6 gives 0.5 and x = 3 gives 1.
float ActionResponseCurveLinRamp::Apply(float x, float) const {
  if (points_.empty()) return 0.0f;
  CurvePoint previous{0.0f, 0.0f};
  for (const CurvePoint& point : points_) {
    if (x <= point.x) return Finite(Segment(x, previous.x, previous.y, point.x, point.y));
    previous = point;
  }
  return points_.back().y;
}

float ActionResponseCurveLinRamp::Invert(float y, float) const {
  if (points_.empty()) return 0.0f;
  CurvePoint previous{0.0f, 0.0f};
  for (const CurvePoint& point : points_) {
    // The walk of Apply with the axes swapped. On a flat stretch the zero width gives its far end:
    // with a first point (0.2, 0), y = 0 gives 0.2.
    if (y <= point.y) return Finite(Segment(y, previous.y, previous.x, point.y, point.x));
    previous = point;
  }
  return points_.back().x;
}

int32_t ActionResponseCurveLinRampZoom::ChooseRamp(float zoom) const {
  int32_t chosen = -1;
  float nearest = 0.0f;
  for (size_t i = 0; i < ramps_.size(); ++i) {
    const float distance = std::fabs(ramps_[i].zoom - zoom);
    if (chosen < 0 || distance < nearest) {
      chosen = static_cast<int32_t>(i);
      nearest = distance;
    }
    // Stops at the first ramp not below the zoom, which finds the nearest only if zooms ascend.
    // For zooms 1, 2 and 4, asking for 1.6 picks the ramp at 2 and never looks at 4.
    if (zoom <= ramps_[i].zoom) break;
  }
  return chosen;
}

// With no ramps the input passes through unchanged.
float ActionResponseCurveLinRampZoom::Apply(float x, float zoom) const {
  const int32_t ramp = ChooseRamp(zoom);
  return ramp < 0 ? x : ramps_[static_cast<size_t>(ramp)].curve->Apply(x, zoom);
}

float ActionResponseCurveLinRampZoom::Invert(float y, float zoom) const {
  const int32_t ramp = ChooseRamp(zoom);
  return ramp < 0 ? y : ramps_[static_cast<size_t>(ramp)].curve->Apply(y, zoom);
}

// A value that is no array leaves the items empty, which Read turns into the identity curve. The
// pointers are needed only during this call.
Ref<IActionResponseCurve> ActionResponseCurve::Create(const IParamArrayValue& value) {
  std::vector<const IParamArrayValue*> items;
  if (value.IsArrayValue()) {
    for (int i = 0; i < value.GetItemCount(); ++i) items.push_back(value.GetItem(i));
  }
  return CurveReader().Read(items);
}

Ref<IActionResponseCurve> ActionResponseCurve::CreateFromEntry(const ParamEntry& entry) {
  std::vector<const IParamArrayValue*> items;
  if (entry.IsArray()) {
    for (int i = 0; i < entry.GetSize(); ++i) items.push_back(&entry.GetItem(i));
  }
  return CurveReader().Read(items);
}

IActionResponseCurve* GetIdentityResponseCurve() {
  // One reference that is never given back keeps it for the whole process.
  static IActionResponseCurve* const identity = [] {
    auto* const curve = new ActionResponseCurveIdentity;
    curve->AddRef();
    return curve;
  }();
  return identity;
}

float ApplyResponseCurve(float value, const IActionResponseCurve* curve, float scale, float zoom) {
  if (curve == nullptr) return value * scale;
  // Curves get the magnitude because std::pow of a negative base with a fractional exponent is
  // NaN, which Finite would turn into 0.
  const float shaped = curve->Apply(std::fabs(value), zoom);
  // The scale is applied after the curve, so a shaped 0.5 from an input of -0.5 with scale 3 gives
  // -1.5.
  return (value < 0.0f ? -shaped : shaped) * scale;
}
