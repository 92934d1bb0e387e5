#pragma once
// Response curves: shape an input value before the game uses it. A binding,
// a mouse action or an analog curve definition holds one; the configuration
// defines them as arrays whose first item names the kind ("Gamma",
// "LinRamp", "LinRampZoom").
//
// Curves are immutable, shared and reference counted. The identity curve is
// one process-wide instance, the default of every binding. Apply and Invert
// answer a finite number for every finite input, whatever the definition.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ref_count.h"

class IParamArrayValue;
class ParamEntry;

class IActionResponseCurve : public RefCount {
 public:
  // Zoom is ignored by every kind but the zoom ramps.
  virtual float Apply(float x, float zoom) const = 0;
  virtual float Invert(float y, float zoom) const = 0;
};

class ActionResponseCurveIdentity final : public IActionResponseCurve {
 public:
  float Apply(float x, float) const override { return x; }
  float Invert(float y, float) const override { return y; }
};

// min(m, m × x^p), and its inverse (y / m)^(1 / p).
class ActionResponseCurveGamma final : public IActionResponseCurve {
 public:
  ActionResponseCurveGamma(float multiplier, float exponent)
      : multiplier_(multiplier), exponent_(exponent) {}
  float Apply(float x, float zoom) const override;
  float Invert(float y, float zoom) const override;

 private:
  float multiplier_;
  float exponent_;
};

struct CurvePoint {
  float x;
  float y;
};

// Piecewise linear through (0, 0) and the points in definition order; the
// last point's y beyond it. A segment whose two ends share their x reads
// its upper y there.
class ActionResponseCurveLinRamp final : public IActionResponseCurve {
 public:
  explicit ActionResponseCurveLinRamp(std::vector<CurvePoint> points)
      : points_(std::move(points)) {}
  float Apply(float x, float zoom) const override;
  float Invert(float y, float zoom) const override;

 private:
  std::vector<CurvePoint> points_;
};

// One ramp per zoom value: the ramp of the nearest zoom value up to the
// first at or above the zoom given. Without ramps it is the identity.
class ActionResponseCurveLinRampZoom final : public IActionResponseCurve {
 public:
  struct Ramp {
    float zoom;
    Ref<ActionResponseCurveLinRamp> curve;
  };
  explicit ActionResponseCurveLinRampZoom(std::vector<Ramp> ramps) : ramps_(std::move(ramps)) {}
  float Apply(float x, float zoom) const override;
  // The chosen ramp's Apply, as the configuration's zoom curves expect.
  float Invert(float y, float zoom) const override;
  // The index of the ramp chosen for a zoom; -1 without ramps.
  int32_t ChooseRamp(float zoom) const;

 private:
  std::vector<Ramp> ramps_;
};

class ActionResponseCurve {
 public:
  // The most points a ramp keeps and the most ramps a zoom curve keeps; the
  // rest are ignored with one report line.
  static constexpr size_t kMaxRampPoints = 256;
  static constexpr size_t kMaxZoomRamps = 16;

  // From an item of a configuration array (the array form of a binding).
  static Ref<IActionResponseCurve> Create(const IParamArrayValue& value);
  // From an array member of a configuration class ("curve", "curveLow"...).
  static Ref<IActionResponseCurve> CreateFromEntry(const ParamEntry& entry);
};

// The shared identity curve; it lives for the whole process.
IActionResponseCurve* GetIdentityResponseCurve();

// v × scale without a curve; else the curve's Apply of |v|, with v's sign,
// times scale.
float ApplyResponseCurve(float value, const IActionResponseCurve* curve, float scale, float zoom);
