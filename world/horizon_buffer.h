#pragma once
// A coarse horizon seen from the camera while a frame's objects are
// chosen: 64 columns across the widened view, raised row by row of land
// cells by the terrain's edges and the outlines of upright models, and
// tested against the top faces of boxes. Tests read the horizon as it
// stood two row steps earlier, so the edges of the row being walked and of
// the one before never hide anything yet.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

struct OccluderEdge;

// A point of horizon space divided by its depth.
struct HorizonPoint {
  float x = 0.0f;
  float y = 0.0f;
};

class HorizonBuffer {
 public:
  static constexpr int kColumns = 64;
  static constexpr int kRows = 3;
  // A column takes spans while it holds at most this many (so at most
  // one more).
  static constexpr int kSpanLimit = 8;
  static constexpr float kNone = -3.4028235e38f;

  // A piece of an edge covering part of a column: from and to are
  // fractions of the column's width.
  struct Span {
    float from = 0.0f;
    float to = 0.0f;
    float height = 0.0f;
    int32_t stamp = 0;
  };

  // The camera's frame (z along the direction, built with the world's up)
  // with x divided by widening (min(1, 1.2 x the larger field of view)).
  HorizonBuffer(const Vector3& direction, const Vector3& position, float widening);

  Vector3 ToHorizon(const Vector3& world) const { return TransformPoint(toHorizon_, world); }
  const Matrix4& ToHorizonTransform() const { return toHorizon_; }
  const Matrix4& ToWorldTransform() const { return toWorld_; }
  static HorizonPoint Project(const Vector3& point) { return {point.x / point.z, point.y / point.z}; }
  // In front of the near plane z = 1 and within the side planes |x| = z.
  static bool InView(const Vector3& point) { return point.z >= 1.0f && std::abs(point.x) <= point.z; }

  // Raises the current row under the edge between two projected points.
  void AddEdge(HorizonPoint a, HorizonPoint b);
  // The edge clipped to the near plane and both side planes; false when
  // nothing of it is left.
  static bool ClipEdge(Vector3& a, Vector3& b);
  // The consecutive edges of horizon-space points.
  void AddPolyline(const Vector3* points, int count);
  // The listed edges of a model's points, taken to horizon space.
  void AddModelEdges(const Matrix4& modelToHorizon, const Vector3* points, int pointCount,
                     const OccluderEdge* edges, int edgeCount);
  // The spans merged into the row just built, which becomes the start of
  // the next row.
  void NextRow();

  bool IsPointHidden(HorizonPoint point) const;
  bool IsSegmentHidden(HorizonPoint a, HorizonPoint b) const;
  // The top face of the world box; never hidden with a corner out of view.
  bool IsBoxHidden(const Vector3& min, const Vector3& max) const;
  // The object's position as a point, then its model box's top face.
  bool IsObjectHidden(const Vector3& objectPosition, const Matrix4& modelToHorizon, const Vector3& modelMin,
                      const Vector3& modelMax) const;

  float Height(int row, int column) const { return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)]; }
  int RowIndex() const { return rowIndex_; }
  float Lowest() const { return lowest_; }
  float PreviousLowest() const { return previousLowest_; }
  int32_t Stamp() const { return stamp_; }
  const std::vector<Span>& Spans(int column) const { return spans_[static_cast<size_t>(column)]; }

 private:
  void AddSpan(int column, float from, float to, float height);
  void AddClipped(Vector3 a, Vector3 b, unsigned codeA, unsigned codeB);
  float MergeColumn(int column, float height, int32_t ageLimit);
  bool IsFaceHidden(const std::array<Vector3, 4>& corners) const;
  float& Current(int column) { return rows_[static_cast<size_t>(rowIndex_)][static_cast<size_t>(column)]; }
  float Oldest(int column) const {
    return rows_[static_cast<size_t>((rowIndex_ + 1) % kRows)][static_cast<size_t>(column)];
  }

  std::array<std::array<float, kColumns>, kRows> rows_;
  float lowest_ = kNone;
  float previousLowest_ = kNone;
  int rowIndex_ = 0;
  std::array<std::vector<Span>, kColumns> spans_;
  int32_t stamp_ = 0;
  Matrix4 toWorld_;
  Matrix4 toHorizon_;
};

// The segment tests since the last buffer was made (process-wide).
int64_t HorizonSegmentTests();
