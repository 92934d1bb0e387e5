// The visible terrain area of a camera, in five steps: the frustum's corners,
// the outline of its up-facing faces seen from above, that outline grown
// outwards, the row axis and range, and the rows' spans scan-converted from
// the outline's two sides.

#include "scene/scene_draw_area.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/camera.h"
#include "scene/scene.h"

void CellSpanList::Clear() {
  spans.clear();
  startRow = 0;
  stopRow = 0;
  firstRow = 0;
  step = 0;
  rowAxis = 0;
}

namespace {

constexpr float kMaxDistance = 100'000.0f;
constexpr double kMaxReachCells = 100'000.0;
// Beyond this the frustum is too wide for its footprint to mean anything.
constexpr float kMaxTangent = 10.0f;
constexpr float kFacesUp = 0.005f;

// The nearest integer, ties to even, kept within the 32-bit range.
int32_t Nearest(double value) {
  constexpr double kLimit = 2.0e9;
  return static_cast<int32_t>(std::nearbyint(std::clamp(value, -kLimit, kLimit)));
}

struct GroundPoint {
  double x = 0.0;
  double z = 0.0;
};

// P, then the far corners Q0..Q3: left bottom, right bottom, right top,
// left top.
struct Frustum {
  std::array<Vector3, 5> points;
  Vector3 centre;
};

Frustum FrustumOf(const Camera& camera, float distance) {
  const Matrix3& axes = camera.Orientation();
  const Vector3& p = camera.Position();
  const Vector3 far = p + axes.Direction() * distance;
  const Vector3 side = axes.Aside() * (distance * camera.Left());
  const Vector3 up = axes.Up() * (distance * camera.Top());
  return {{p, far - side - up, far + side - up, far + side + up, far - side + up}, far};
}

bool ValidInputs(const Camera& camera, float distance, float cellSize) {
  if (!std::isfinite(distance) || distance < 0.0f || distance > kMaxDistance) return false;
  if (!std::isfinite(cellSize) || cellSize <= 0.0f) return false;
  if (static_cast<double>(distance) / cellSize > kMaxReachCells) return false;
  const float left = camera.Left();
  const float top = camera.Top();
  return left > 0.0f && left <= kMaxTangent && top > 0.0f && top <= kMaxTangent;
}

CellBounds GridRectOf(const Frustum& frustum, float distance, float cellSize) {
  const double inverse = 1.0 / cellSize;
  double xMin = frustum.centre.x;
  double xMax = xMin;
  double zMin = frustum.centre.z;
  double zMax = zMin;
  for (const Vector3& point : frustum.points) {
    xMin = std::min<double>(xMin, point.x);
    xMax = std::max<double>(xMax, point.x);
    zMin = std::min<double>(zMin, point.z);
    zMax = std::max<double>(zMax, point.z);
  }
  const Vector3& p = frustum.points[0];
  CellBounds rect{Nearest(xMin * inverse - 0.5) - 1, Nearest(zMin * inverse - 0.5) - 1,
                  Nearest(xMax * inverse + 0.5) + 1, Nearest(zMax * inverse + 0.5) + 1};
  rect.xMin = std::max(rect.xMin, Nearest((p.x - distance) * inverse - 0.5));
  rect.zMin = std::max(rect.zMin, Nearest((p.z - distance) * inverse - 0.5));
  rect.xMax = std::min(rect.xMax, Nearest((p.x + distance) * inverse + 0.5));
  rect.zMax = std::min(rect.zMax, Nearest((p.z + distance) * inverse + 0.5));
  return rect;
}

// The outline loop of the faces whose clip-plane normal points up against
// those whose does not, as indices into the frustum's points; fewer than
// three points when there is none.
std::vector<int32_t> OutlineLoop(const Camera& camera) {
  // Faces 0..3 are bottom, right, top, left: (P, Q[i+1], Q[i]); face 4 is
  // the far face (Q0, Q1, Q2, Q3). Each edge runs one way in one face and
  // the other way in its neighbour.
  const std::array<bool, 5> up = {
      camera.BottomPlane().normal.y > kFacesUp, camera.RightPlane().normal.y > kFacesUp,
      camera.TopPlane().normal.y > kFacesUp, camera.LeftPlane().normal.y > kFacesUp,
      camera.FarPlane().normal.y > kFacesUp};
  std::vector<std::pair<int32_t, int32_t>> edges;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t q = 1 + i;
    const int32_t next = 1 + (i + 1) % 4;
    const int32_t before = (i + 3) % 4;
    // P-Q[i] between side i (Q[i] to P) and side i-1 (P to Q[i]).
    if (up[i] != up[before]) edges.push_back(up[i] ? std::pair{q, 0} : std::pair{0, q});
    // Q[i]-Q[i+1] between side i (Q[i+1] to Q[i]) and the far face.
    if (up[i] != up[4]) edges.push_back(up[i] ? std::pair{next, q} : std::pair{q, next});
  }
  std::vector<int32_t> loop;
  if (edges.size() < 3) return loop;
  loop.push_back(edges[0].first);
  int32_t at = edges[0].second;
  while (loop.size() < edges.size() && at != loop.front()) {
    loop.push_back(at);
    const auto next =
        std::find_if(edges.begin(), edges.end(), [at](const auto& e) { return e.first == at; });
    if (next == edges.end()) return {};
    at = next->second;
  }
  return loop;
}

// Clockwise in (x, z), so that the left normal of every edge points out.
void MakeClockwise(std::vector<GroundPoint>& loop) {
  double twiceArea = 0.0;
  for (size_t i = 0; i < loop.size(); ++i) {
    const GroundPoint& a = loop[i];
    const GroundPoint& b = loop[(i + 1) % loop.size()];
    twiceArea += a.x * b.z - b.x * a.z;
  }
  if (twiceArea > 0.0) std::reverse(loop.begin(), loop.end());
}

GroundPoint Unit(double x, double z) {
  const double length = std::hypot(x, z);
  if (!(length > 1e-12)) return {};
  return {x / length, z / length};
}

void GrowLoop(std::vector<GroundPoint>& loop, float cellSize) {
  const size_t count = loop.size();
  std::vector<GroundPoint> moved(count);
  for (size_t i = 0; i < count; ++i) {
    const GroundPoint& x = loop[i];
    const GroundPoint& w = loop[(i + count - 1) % count];
    const GroundPoint& v = loop[(i + 1) % count];
    const GroundPoint e1 = Unit(x.x - w.x, x.z - w.z);
    const GroundPoint e2 = Unit(x.x - v.x, x.z - v.z);
    // e1 x up + up x e2, with up = (0, 1, 0).
    GroundPoint out = Unit(-e1.z + e2.z, e1.x - e2.x);
    // A spike's two sides cancel: it grows along its point.
    if (out.x == 0.0 && out.z == 0.0) out = e1;
    const double grow = OutlineGrowthCells(e1.x, e1.z, e2.x, e2.z) * cellSize;
    moved[i] = {x.x + out.x * grow, x.z + out.z * grow};
  }
  loop = std::move(moved);
}

struct RowSetup {
  int32_t axis = 0;
  int32_t first = 0;
  int32_t end = 0;
  int32_t scanStart = 0;
  size_t lowest = 0;
};

double RowCoordinate(const GroundPoint& point, int32_t axis) {
  return axis == 0 ? point.x : point.z;
}
double SpanCoordinate(const GroundPoint& point, int32_t axis) {
  return axis == 0 ? point.z : point.x;
}
int32_t RowMin(const CellBounds& rect, int32_t axis) {
  return axis == 0 ? rect.xMin : rect.zMin;
}
int32_t RowMax(const CellBounds& rect, int32_t axis) {
  return axis == 0 ? rect.xMax : rect.zMax;
}
int32_t SpanMin(const CellBounds& rect, int32_t axis) {
  return axis == 0 ? rect.zMin : rect.xMin;
}
int32_t SpanMax(const CellBounds& rect, int32_t axis) {
  return axis == 0 ? rect.zMax : rect.xMax;
}

RowSetup RowsOf(const std::vector<GroundPoint>& loop, const Vector3& direction,
                const CellBounds& rect, float cellSize) {
  RowSetup rows;
  rows.axis = std::fabs(direction.x) >= std::fabs(direction.z) ? 0 : 1;
  double low = RowCoordinate(loop[0], rows.axis);
  double high = low;
  for (size_t i = 1; i < loop.size(); ++i) {
    const double p = RowCoordinate(loop[i], rows.axis);
    if (p < low) {
      low = p;
      rows.lowest = i;
    }
    high = std::max(high, p);
  }
  const double inverse = 1.0 / cellSize;
  rows.scanStart = Nearest(low * inverse - 0.5);
  rows.first = std::max(RowMin(rect, rows.axis), rows.scanStart);
  rows.end = std::min(Nearest(high * inverse + 0.5), RowMax(rect, rows.axis) + 1);
  return rows;
}

bool SetWalking(CellSpanList& spans, const Vector3& direction, int32_t axis, int32_t first,
                int32_t end) {
  const float along = axis == 0 ? direction.x : direction.z;
  if (along < 0.0f) {
    spans.startRow = end - 1;
    spans.stopRow = first - 1;
    spans.step = -1;
  } else {
    spans.startRow = first;
    spans.stopRow = end;
    spans.step = 1;
  }
  spans.firstRow = first;
  spans.rowAxis = axis;
  return first < end;
}

// The whole clamped rectangle, every row its full width.
bool ClampedRectangle(CellSpanList& spans, const Vector3& direction, int32_t axis,
                      int32_t cellCount, CellBounds& rect) {
  const auto clampCell = [cellCount](int32_t cell) {
    return std::clamp(cell, 0, std::max(cellCount - 1, 0));
  };
  rect = {clampCell(rect.xMin), clampCell(rect.zMin), clampCell(rect.xMax), clampCell(rect.zMax)};
  const int32_t first = RowMin(rect, axis);
  const int32_t end = RowMax(rect, axis) + 1;
  if (cellCount <= 0 || !SetWalking(spans, direction, axis, first, end)) return false;
  const CellSpan full{SpanMin(rect, axis), SpanMax(rect, axis) + 1};
  spans.spans.assign(static_cast<size_t>(end - first), full);
  return true;
}

// One side of the outline walked from its lowest row point, an edge at a
// time, its span-axis value stepping once per row.
class OutlineSide {
 public:
  OutlineSide(const std::vector<GroundPoint>& cells, const RowSetup& rows, int32_t walk,
              double offset)
      : cells_(cells), axis_(rows.axis), walk_(walk), offset_(offset), at_(rows.lowest) {
    NextEdge();
  }
  double Value() const { return value_; }
  void Advance() {
    value_ += step_;
    if (--rowsLeft_ <= 0) {
      at_ = Neighbour(at_);
      NextEdge();
    }
  }

 private:
  size_t Neighbour(size_t index) const {
    const size_t count = cells_.size();
    return walk_ > 0 ? (index + 1) % count : (index + count - 1) % count;
  }
  // From the current point, the next edge that covers a row; the side keeps
  // its value once it has walked the whole loop.
  void NextEdge() {
    for (; edgesWalked_ < cells_.size(); ++edgesWalked_, at_ = Neighbour(at_)) {
      const GroundPoint& a = cells_[at_];
      const GroundPoint& b = cells_[Neighbour(at_)];
      const int32_t rows =
          Nearest(RowCoordinate(b, axis_) + 0.5) - Nearest(RowCoordinate(a, axis_) - 0.5);
      if (rows <= 0) continue;
      const double start = Nearest(SpanCoordinate(a, axis_) + offset_);
      value_ = start;
      step_ = (Nearest(SpanCoordinate(b, axis_) + offset_) - start) / rows;
      rowsLeft_ = rows;
      ++edgesWalked_;
      return;
    }
    step_ = 0.0;
    rowsLeft_ = std::numeric_limits<int32_t>::max();
  }

  const std::vector<GroundPoint>& cells_;
  int32_t axis_;
  int32_t walk_;
  double offset_;
  size_t at_;
  size_t edgesWalked_ = 0;
  double value_ = 0.0;
  double step_ = 0.0;
  int32_t rowsLeft_ = 0;
};

void ScanRows(const std::vector<GroundPoint>& loop, const RowSetup& rows, const CellBounds& rect,
              float cellSize, bool clamp, int32_t cellCount, CellSpanList& spans) {
  const double inverse = 1.0 / cellSize;
  std::vector<GroundPoint> cells(loop.size());
  for (size_t i = 0; i < loop.size(); ++i) cells[i] = {loop[i].x * inverse, loop[i].z * inverse};
  const double widening = 1.0 - inverse;
  // Rows along x take their lower side walking the loop backwards, rows
  // along z walking it forwards (the loop is clockwise).
  const int32_t lowerWalk = rows.axis == 0 ? -1 : 1;
  OutlineSide lower(cells, rows, lowerWalk, -widening - 0.5);
  OutlineSide upper(cells, rows, -lowerWalk, widening + 0.5);
  const int32_t spanMin = SpanMin(rect, rows.axis);
  const int32_t spanMax = SpanMax(rect, rows.axis);
  spans.spans.reserve(static_cast<size_t>(std::max(rows.end - rows.first, 0)));
  for (int32_t row = rows.scanStart; row < rows.end; ++row) {
    if (row >= rows.first) {
      int32_t lo = Nearest(lower.Value() - 0.5);
      int32_t hi = Nearest(upper.Value() + 0.5);
      if (lo > hi) std::swap(lo, hi);
      lo = std::max(lo, spanMin);
      hi = std::min(hi, spanMax);
      if (clamp) {
        lo = std::clamp(lo, 0, cellCount - 1);
        hi = std::clamp(hi, 0, cellCount - 1);
      }
      spans.spans.push_back({lo, std::max(hi + 1, lo)});
    }
    lower.Advance();
    upper.Advance();
  }
}

}  // namespace

double OutlineGrowthCells(double fromBeforeX, double fromBeforeZ, double fromAfterX,
                          double fromAfterZ) {
  const double cosine = std::clamp(fromBeforeX * fromAfterX + fromBeforeZ * fromAfterZ, -1.0, 1.0);
  const double halfSine = std::sin(std::acos(cosine) / 2.0);
  return std::max(2.0, 1.0 / std::max(halfSine, 0.05));
}

CellBounds CameraGridRect(const Camera& camera, float distance, float cellSize) {
  if (!ValidInputs(camera, distance, cellSize)) return {};
  return GridRectOf(FrustumOf(camera, distance), distance, cellSize);
}

bool CameraDrawArea(const Camera& camera, float distance, float cellSize, int32_t cellCount,
                    bool clamp, CellSpanList& spans, CellBounds& rect) {
  spans.Clear();
  if (!ValidInputs(camera, distance, cellSize)) {
    rect = {};
    return false;
  }
  const Frustum frustum = FrustumOf(camera, distance);
  rect = GridRectOf(frustum, distance, cellSize);
  const std::vector<int32_t> outline = OutlineLoop(camera);
  if (outline.size() < 3) return false;
  std::vector<GroundPoint> loop;
  loop.reserve(outline.size());
  for (const int32_t index : outline)
    loop.push_back({frustum.points[index].x, frustum.points[index].z});
  MakeClockwise(loop);
  GrowLoop(loop, cellSize);
  const Vector3 direction = camera.Orientation().Direction();
  const RowSetup rows = RowsOf(loop, direction, rect, cellSize);
  if (clamp && (rows.first < 0 || rows.end > cellCount)) {
    return ClampedRectangle(spans, direction, rows.axis, cellCount, rect);
  }
  if (!SetWalking(spans, direction, rows.axis, rows.first, rows.end)) return false;
  ScanRows(loop, rows, rect, cellSize, clamp, cellCount, spans);
  return true;
}

void Scene::CalculateGridRect(CellBounds& rect, float distance, float cellSize) const {
  rect = CameraGridRect(GetCamera(), distance, cellSize);
}

bool Scene::CalculateDrawArea(float distance, float cellSize, int32_t cellCount, bool clamp,
                              CellSpanList& spans, CellBounds& rect) const {
  return CameraDrawArea(GetCamera(), distance, cellSize, cellCount, clamp, spans, rect);
}
