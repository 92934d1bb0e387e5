/*
 * Loads a list of points and interpolates linearly between them. Load leaves at least one point,
 * with xs_ and ys_ equally long and x not falling, and Evaluate's binary search relies on that
 * order.
 */
#include "vehicles/ground/lin_curve_1d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numeric>
#include <utility>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"

namespace lin_curve_1d {
namespace {

// Integers count as numbers; NaN and infinities do not.
bool IsFiniteNumber(const IParamArrayValue& value) {
  return (value.IsFloatValue() || value.IsIntValue() || value.IsInt64Value()) &&
         std::isfinite(value.GetFloat());
}

RString ArrayContext(const ParamEntryPtr& array) {
  if (array.GetClass() != nullptr) return array.GetClass()->GetContext(array->GetName().CStr());
  return array->GetName();
}

}  // namespace
}  // namespace lin_curve_1d

void LinCurve1D::Load(const ParamEntryPtr& array, float yScale) {
  xs_.clear();
  ys_.clear();
  const int items = array && array->IsArray() ? array->GetSize() : 0;
  // Integer division drops a last x without its y: five items make two pairs.
  const int pairs = items / 2;
  if (pairs > kMaxPoints) {
    LstF("%s: %d points, only the first %d are used", lin_curve_1d::ArrayContext(array).CStr(),
         pairs, kMaxPoints);
  }
  for (int pair = 0; pair < std::min(pairs, kMaxPoints); ++pair) {
    const IParamArrayValue& x = array->GetItem(2 * pair);
    const IParamArrayValue& y = array->GetItem(2 * pair + 1);
    if (!lin_curve_1d::IsFiniteNumber(x) || !lin_curve_1d::IsFiniteNumber(y)) continue;
    xs_.push_back(x.GetFloat());
    ys_.push_back(y.GetFloat() * yScale);
  }
  if (xs_.empty()) {
    xs_.push_back(0.0f);
    // The default y is stored as it is, without yScale.
    ys_.push_back(defaultY_);
    return;
  }
  // Equal neighbours count as not rising too, so they also cause the report and the sort.
  if (std::adjacent_find(xs_.begin(), xs_.end(), std::greater_equal<float>()) == xs_.end()) return;
  // Interpolation needs rising x; points of equal x keep their order, and
  // Evaluate never divides by their zero difference.
  LstF("%s: the x of the points do not rise, the points are sorted by x",
       lin_curve_1d::ArrayContext(array).CStr());
  // Sorting indices instead of values keeps each y with its x: x of 3, 1, 2 give the order 1, 2,
  // 0, which is then applied to both lists.
  std::vector<size_t> order(xs_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return xs_[a] < xs_[b]; });
  std::vector<float> xs;
  std::vector<float> ys;
  xs.reserve(order.size());
  ys.reserve(order.size());
  for (const size_t index : order) {
    xs.push_back(xs_[index]);
    ys.push_back(ys_[index]);
  }
  xs_ = std::move(xs);
  ys_ = std::move(ys);
}

float LinCurve1D::Evaluate(float x) const {
  if (xs_.empty()) return defaultY_;
  // The negated test also sends a NaN x to the first y, so it does not reach the search.
  if (!(x > xs_.front())) return ys_.front();
  if (x > xs_.back()) return ys_.back();
  // The first point at or beyond x; the one before it lies strictly below x.
  const size_t upper =
      static_cast<size_t>(std::lower_bound(xs_.begin(), xs_.end(), x) - xs_.begin());
  // x lies above the first point here, so upper is at least 1 and this cannot wrap around. With
  // points (0, 10) and (4, 30), x = 1 gives t = 0.25 and y = 15.
  const size_t lower = upper - 1;
  const float t = (x - xs_[lower]) / (xs_[upper] - xs_[lower]);
  return ys_[lower] + t * (ys_[upper] - ys_[lower]);
}

// The x stay put, so the slopes beside a changed point alter too: (0, -1), (2, 1) gave 0 at x = 1
// and gives 0.5 afterwards.
bool LinCurve1D::ZeroNegativeYs() {
  bool changed = false;
  for (float& y : ys_) {
    if (y < 0.0f) {
      y = 0.0f;
      changed = true;
    }
  }
  return changed;
}
