/*
 * Keeps a horizon height per screen column and answers whether points, segments and top faces lie
 * below it. Edges are clipped, projected and spread over the columns by AddEdge: a fully crossed
 * column is raised at once, a partly crossed one stores a span that NextRow tries to join with
 * others. Three rows rotate, one being built while the hidden tests read the oldest, so NextRow
 * has to follow each row of land cells. Raising takes the lower height in a column and testing the
 * higher one, so the coarse columns err towards visible.
 */
#include "world/horizon_buffer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "models/shape_occluder.h"

namespace horizon_buffer {

int64_t segmentTests = 0;

constexpr float kHalfColumns = HorizonBuffer::kColumns * 0.5f;
constexpr float kWidening = 0.0001f;
constexpr unsigned kNear = 1;
constexpr unsigned kRight = 2;
constexpr unsigned kLeft = 4;

// The integer nearest to v, ties to the even one.
int Nearest(float v) { return static_cast<int>(std::lrint(v)); }

// Column 0 is never raised directly and never hides anything, though it still collects spans.
bool Covers(int column) { return column >= 1 && column < HorizonBuffer::kColumns; }

// A point on a plane counts as outside it, as in ClipAgainst. Two codes sharing a bit put the
// whole edge outside that plane; 0 is strictly inside all three.
unsigned ClipCode(const Vector3& p) {
  unsigned code = 0;
  if (p.z <= 1.0f) code |= kNear;
  if (p.x >= p.z) code |= kRight;
  if (-p.x >= p.z) code |= kLeft;
  return code;
}

// Moves the end on the outer side (distance <= 0) of a plane onto it;
// false when both are outside.
template <class Distance>
bool ClipAgainst(Vector3& a, Vector3& b, Distance distance) {
  const float da = distance(a);
  const float db = distance(b);
  if (da <= 0.0f && db <= 0.0f) return false;
  if (da >= 0.0f && db >= 0.0f) return true;
  // The signs differ strictly here, so the divisor is not zero. With da = 3 and db = -1 the cut
  // lies 3/4 of the way from a to b.
  const Vector3 cut = a + (b - a) * (da / (da - db));
  (da < 0.0f ? a : b) = cut;
  return true;
}

}  // namespace horizon_buffer

int64_t HorizonSegmentTests() { return horizon_buffer::segmentTests; }

HorizonBuffer::HorizonBuffer(const Vector3& direction, const Vector3& position, float widening) {
  horizon_buffer::segmentTests = 0;
  for (auto& row : rows_) row.fill(kNone);
  // Looking straight up or down, the world's up gives no side: north does.
  const Vector3 forward = direction.Normalized();
  const Vector3 up = std::abs(forward.y) > 0.9999f ? Vector3{0.0f, 0.0f, 1.0f} : Vector3{0.0f, 1.0f, 0.0f};
  Matrix3 frame;
  frame.SetDirectionAndUp(forward, up);
  const float f = widening > 0.0f ? widening : 1.0f;
  // A widening of 0.5 takes x = 5 at z = 10 to x = 10 in horizon space, just on the side plane.
  Matrix3 scaled = frame;
  scaled.SetColumn(0, frame.Column(0) * f);
  toWorld_ = Matrix4{scaled, position};
  Matrix3 inverse;
  inverse.SetTransposed(frame);
  for (int c = 0; c < 3; ++c) inverse(0, c) /= f;
  toHorizon_ = Matrix4{inverse, (inverse * position) * -1.0f};
}

void HorizonBuffer::AddSpan(int column, float from, float to, float height) {
  if (column < 0 || column >= kColumns) return;
  if (horizon_buffer::Covers(column) && Current(column) >= height) return;
  if (!(from < to)) return;
  std::vector<Span>& spans = spans_[static_cast<size_t>(column)];
  if (static_cast<int>(spans.size()) > kSpanLimit) return;
  spans.push_back({from, to, height, stamp_});
}

void HorizonBuffer::AddEdge(HorizonPoint a, HorizonPoint b) {
  using horizon_buffer::Nearest;
  // 1.
  if (lowest_ > std::max(a.y, b.y)) return;
  // 2.
  float c = a.x * horizon_buffer::kHalfColumns + horizon_buffer::kHalfColumns;
  float d = b.x * horizon_buffer::kHalfColumns + horizon_buffer::kHalfColumns;
  if (c > d) {
    std::swap(c, d);
    std::swap(a, b);
  }
  if (!(d - c > 0.0f)) return;
  // The small overlap lets spans of edges that meet at one point join in MergeColumn, where
  // rounding could otherwise leave a gap.
  d += horizon_buffer::kWidening;
  c -= horizon_buffer::kWidening;
  // Columns e to last - 1 are crossed fully, e - 1 and last in part. From 10.25 to 12.5, e is 11
  // and last is 12: column 10 gets the span 0.25 to 1, column 11 is raised, column 12 gets 0 to
  // 0.5.
  const int last = Nearest(d - 0.5f);
  const int e = Nearest(c + 0.5f);
  const float from = c - static_cast<float>(e - 1);
  // 4.
  if (last < e) {
    AddSpan(e - 1, from, d - static_cast<float>(e - 1), std::min(a.y, b.y));
    return;
  }
  // 5.
  const float slope = (b.y - a.y) / (d - c);
  float m = a.y + (static_cast<float>(e) - c) * slope;
  AddSpan(e - 1, from, 1.0f, std::min(a.y, m));
  for (int i = e; i < last; ++i) {
    if (horizon_buffer::Covers(i)) Current(i) = std::max(Current(i), std::min(m, m + slope));
    m += slope;
  }
  AddSpan(last, 0.0f, d - static_cast<float>(last), std::min(m, b.y));
}

bool HorizonBuffer::ClipEdge(Vector3& a, Vector3& b) {
  using horizon_buffer::ClipAgainst;
  // An end may already have been moved when a later plane returns false.
  return ClipAgainst(a, b, [](const Vector3& p) { return p.z - 1.0f; }) &&
         ClipAgainst(a, b, [](const Vector3& p) { return p.z - p.x; }) &&
         ClipAgainst(a, b, [](const Vector3& p) { return p.z + p.x; });
}

void HorizonBuffer::AddClipped(Vector3 a, Vector3 b, unsigned codeA, unsigned codeB) {
  if ((codeA & codeB) != 0) return;
  // Clipping has to come before Project, which divides by z.
  if ((codeA | codeB) != 0 && !ClipEdge(a, b)) return;
  AddEdge(Project(a), Project(b));
}

void HorizonBuffer::AddPolyline(const Vector3* points, int count) {
  if (points == nullptr || count < 2) return;
  unsigned shared = ~0u;
  for (int i = 0; i < count; ++i) shared &= horizon_buffer::ClipCode(points[i]);
  if (shared != 0) return;
  unsigned previous = horizon_buffer::ClipCode(points[0]);
  for (int i = 1; i < count; ++i) {
    const unsigned code = horizon_buffer::ClipCode(points[i]);
    AddClipped(points[i - 1], points[i], previous, code);
    previous = code;
  }
}

void HorizonBuffer::AddModelEdges(const Matrix4& modelToHorizon, const Vector3* points, int pointCount,
                                  const OccluderEdge* edges, int edgeCount) {
  if (points == nullptr || edges == nullptr) return;
  for (int i = 0; i < edgeCount; ++i) {
    const OccluderEdge& edge = edges[i];
    if (edge.first < 0 || edge.first >= pointCount || edge.second < 0 || edge.second >= pointCount) continue;
    const Vector3 a = TransformPoint(modelToHorizon, points[edge.first]);
    const Vector3 b = TransformPoint(modelToHorizon, points[edge.second]);
    AddClipped(a, b, horizon_buffer::ClipCode(a), horizon_buffer::ClipCode(b));
  }
}

float HorizonBuffer::MergeColumn(int column, float height, int32_t ageLimit) {
  std::vector<Span>& spans = spans_[static_cast<size_t>(column)];
  float reached = 0.0f;
  float chain = FLT_MAX;
  for (;;) {
    const Span* highest = nullptr;
    for (const Span& span : spans) {
      if (span.from <= reached && span.to > reached && (highest == nullptr || span.height > highest->height)) {
        highest = &span;
      }
    }
    if (highest == nullptr) break;
    reached = highest->to;
    chain = std::min(chain, highest->height);
  }
  if (reached >= 1.0f && chain > height) height = chain;
  // Pruning comes after the walk, so a span past the age limit still counts in this merge.
  // Dropping spans the column has outgrown makes room under kSpanLimit.
  std::erase_if(spans, [&](const Span& span) { return !(span.height > height) || span.stamp < ageLimit; });
  return height;
}

void HorizonBuffer::NextRow() {
  // 1.
  rowIndex_ = (rowIndex_ + 1) % kRows;
  // The row just finished. After the second step rowIndex_ is 2, this is row 1, and the tests read
  // row 0.
  const size_t previous = static_cast<size_t>((rowIndex_ + 2) % kRows);
  // 2.
  float minimum = FLT_MAX;
  for (int i = 0; i < kColumns; ++i) {
    const float merged = MergeColumn(i, rows_[previous][static_cast<size_t>(i)], stamp_ - 2);
    rows_[previous][static_cast<size_t>(i)] = merged;
    Current(i) = merged;
    minimum = std::min(minimum, merged);
  }
  // 3.
  previousLowest_ = lowest_;
  ++stamp_;
  // previousLowest_ took the old value first, because it has to match the row Oldest reads, not
  // the one just merged.
  lowest_ = std::max(minimum, lowest_);
}

bool HorizonBuffer::IsPointHidden(HorizonPoint point) const {
  const int k = horizon_buffer::Nearest(point.x * horizon_buffer::kHalfColumns + horizon_buffer::kHalfColumns - 0.5f);
  return horizon_buffer::Covers(k) && !(point.y > Oldest(k));
}

bool HorizonBuffer::IsSegmentHidden(HorizonPoint a, HorizonPoint b) const {
  using horizon_buffer::Covers;
  using horizon_buffer::Nearest;
  ++horizon_buffer::segmentTests;
  // A segment in view and below the lowest column of the oldest row needs no look at single
  // columns.
  if (std::max(a.y, b.y) < previousLowest_) return true;
  float c = a.x * horizon_buffer::kHalfColumns + horizon_buffer::kHalfColumns;
  float d = b.x * horizon_buffer::kHalfColumns + horizon_buffer::kHalfColumns;
  if (c > d) {
    std::swap(c, d);
    std::swap(a, b);
  }
  if (!(d - c > 0.0f)) return true;
  const int first = Nearest(c - 0.5f);
  const int last = Nearest(d - 0.5f);
  const float slope = (b.y - a.y) / (d - c);
  const auto heightAt = [&](int border) { return a.y + (static_cast<float>(border) - c) * slope; };
  if (first == last) return Covers(first) && !(Oldest(first) < std::max(a.y, b.y));
  // A straight segment is highest within a column at a border or at its own end, so comparing
  // those heights is enough.
  if (!Covers(first) || Oldest(first) < std::max(a.y, heightAt(first + 1))) return false;
  for (int i = first + 1; i < last; ++i) {
    if (!Covers(i) || Oldest(i) < std::max(heightAt(i), heightAt(i + 1))) return false;
  }
  return Covers(last) && !(Oldest(last) < std::max(b.y, heightAt(last)));
}

bool HorizonBuffer::IsFaceHidden(const std::array<Vector3, 4>& corners) const {
  for (const Vector3& corner : corners) {
    if (!InView(corner)) return false;
  }
  for (size_t i = 0; i < corners.size(); ++i) {
    if (!IsSegmentHidden(Project(corners[i]), Project(corners[(i + 1) % corners.size()]))) return false;
  }
  return true;
}

bool HorizonBuffer::IsBoxHidden(const Vector3& min, const Vector3& max) const {
  return IsFaceHidden({ToHorizon({min.x, max.y, min.z}), ToHorizon({max.x, max.y, min.z}),
                       ToHorizon({max.x, max.y, max.z}), ToHorizon({min.x, max.y, max.z})});
}

bool HorizonBuffer::IsObjectHidden(const Vector3& objectPosition, const Matrix4& modelToHorizon,
                                   const Vector3& modelMin, const Vector3& modelMax) const {
  const Vector3 position = ToHorizon(objectPosition);
  // The single point is the cheap test: when it shows, the four corners need no transform.
  if (!InView(position) || !IsPointHidden(Project(position))) return false;
  return IsFaceHidden({TransformPoint(modelToHorizon, {modelMin.x, modelMax.y, modelMin.z}),
                       TransformPoint(modelToHorizon, {modelMax.x, modelMax.y, modelMin.z}),
                       TransformPoint(modelToHorizon, {modelMax.x, modelMax.y, modelMax.z}),
                       TransformPoint(modelToHorizon, {modelMin.x, modelMax.y, modelMax.z})});
}
