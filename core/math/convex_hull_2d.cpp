#include "core/math/convex_hull_2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Above zero when p lies right of the directed line from a to b (x east,
// y north), below zero when left.
float Side(const GroundPoint& p, const GroundPoint& a, const GroundPoint& b) {
  return (a.x - p.x) * (b.y - a.y) - (a.y - p.y) * (b.x - a.x);
}

// A NaN sorts last, so that the order stays a strict weak one.
float SortKey(float x) {
  return std::isnan(x) ? -std::numeric_limits<float>::infinity() : x;
}

class QuickHull {
 public:
  explicit QuickHull(const GroundPoint* points) : points_(points) {}

  // The hull of the whole list.
  int Run(int count, int32_t* indices) const {
    std::sort(indices, indices + count, [this](int32_t a, int32_t b) {
      return SortKey(points_[a].x) > SortKey(points_[b].x);
    });
    const int32_t a = indices[0];
    const int32_t b = indices[count - 1];
    int32_t* const backBegin = Partition(indices + 1, indices + count - 1, a, b);
    std::swap(*backBegin, indices[count - 1]);
    const int front = static_cast<int>(backBegin - indices);
    const int first = Part(indices, front, a, b);
    const int second = Part(backBegin, count - front, b, a);
    return Join(indices, first, backBegin, second);
  }

 private:
  // Moves the indices with a side of 0 or more against start->end behind
  // the others; returns the first of those.
  int32_t* Partition(int32_t* begin, int32_t* end, int32_t start, int32_t stop) const {
    const GroundPoint& s = points_[start];
    const GroundPoint& e = points_[stop];
    return std::partition(begin, end, [&](int32_t i) { return Side(points_[i], s, e) < 0.0f; });
  }

  // Moves the second result directly behind the first; the count of both.
  static int Join(int32_t* first, int firstCount, int32_t* second, int secondCount) {
    for (int k = 0; k < secondCount; ++k) std::swap(first[firstCount + k], second[k]);
    return firstCount + secondCount;
  }

  // The hull of a part whose first index is the start, between the start
  // and the end (which is not in the part).
  int Part(int32_t* part, int count, int32_t start, int32_t stop) const {
    if (count <= 2) return count;
    const GroundPoint& s = points_[start];
    const GroundPoint& e = points_[stop];
    int farthest = 1;
    float greatest = -1.0f;
    for (int i = 1; i < count; ++i) {
      const float distance = std::fabs(Side(points_[part[i]], s, e));
      // On equal values the later one wins; a NaN never does.
      if (distance >= greatest) {
        greatest = distance;
        farthest = i;
      }
    }
    const int32_t c = part[farthest];
    part[farthest] = part[count - 1];
    int32_t* const last = part + count - 1;
    int32_t* const group = Partition(part + 1, last, start, c);
    *last = *group;
    *group = c;
    int32_t* const dropped = Partition(group + 1, part + count, c, stop);
    const int first = Part(part, static_cast<int>(group - part), start, c);
    const int second = Part(group, static_cast<int>(dropped - group), c, stop);
    return Join(part, first, group, second);
  }

  const GroundPoint* points_;
};

}  // namespace

int ConvexHull2D(int count, const GroundPoint* points, int32_t* indices) {
  if (count <= 2) return std::max(count, 0);
  return QuickHull(points).Run(count, indices);
}
