#pragma once
// A piecewise-linear function of (x, y) points read from a configuration
// array x0, y0, x1, y1, ...; outside its x range it keeps its first and last
// y. A curve with no points answers its default y.

#include <vector>

#include "config/param_entry_ptr.h"

class LinCurve1D {
 public:
  // Mods write the curves: longer arrays are cut here.
  static constexpr int kMaxPoints = 64;

  explicit LinCurve1D(float defaultY = 0.0f) : defaultY_(defaultY) {}

  // Reads the array (null or no array: no points). Pairs that are not two
  // finite numbers are skipped; each y is multiplied by `yScale`. With no
  // usable pair the curve holds the single point (0, default y). Points
  // whose x do not rise are reported once and sorted by x.
  void Load(const ParamEntryPtr& array, float yScale = 1.0f);

  float Evaluate(float x) const;
  // Every negative y becomes 0; true when one was.
  bool ZeroNegativeYs();

  const std::vector<float>& Xs() const { return xs_; }
  const std::vector<float>& Ys() const { return ys_; }
  float DefaultY() const { return defaultY_; }

 private:
  std::vector<float> xs_;
  std::vector<float> ys_;
  float defaultY_;
};
