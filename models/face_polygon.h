#pragma once
// A working copy of one face: its vertex count and up to 39 vertex
// indices, with the cuts, clips and point tests the drawing and the
// terrain queries make of faces. A polygon of fewer than 3 vertices is
// empty. An operation whose result would pass 39 vertices leaves it empty
// and marks it overflowed, so that the caller drops the face and counts it;
// nothing is ever written past the buffer.

#include <cstdint>

#include "core/math/vector3.h"
#include "models/clip_vertex_table.h"

class FaceData;
class SurfaceHeights;
struct SceneViewValues;

class FacePolygon {
 public:
  static constexpr int32_t kMaxVertices = 39;

  int32_t Count() const { return count_; }
  uint16_t Vertex(int32_t i) const { return vertices_[i]; }
  const uint16_t* Vertices() const { return vertices_; }
  bool IsEmpty() const { return count_ < 3; }
  bool Overflowed() const { return overflowed_; }

  void Clear() {
    count_ = 0;
    overflowed_ = false;
  }
  // Empties the polygon and marks it overflowed.
  void MarkOverflowed() {
    count_ = 0;
    overflowed_ = true;
  }
  // False, with the polygon emptied and marked, when it is full.
  bool Add(uint16_t vertex) {
    if (overflowed_) return false;
    if (count_ >= kMaxVertices) {
      MarkOverflowed();
      return false;
    }
    vertices_[count_++] = vertex;
    return true;
  }
  // The face at offset; false when its count is negative or beyond 39, or
  // an index lies outside vertexCount (the polygon is then empty; too many
  // vertices also marks it overflowed).
  bool Load(const FaceData& faces, int32_t offset, int32_t vertexCount);
  // Appends the polygon as a face and returns its offset.
  int32_t AppendTo(FaceData& faces) const;

  // Keeps the part inside the plane (normal . p + distance >= 0); true when
  // anything was cut. Each crossing edge is cut from its canonical end, so
  // the faces sharing it make the same vertex bit for bit.
  bool ClipByPlane(ClipVertexTable& table, FacePolygon& out, const Vector3& normal,
                   float distance) const;
  // The same, with outside read from the vertices' clip flag bit.
  bool ClipByFlag(ClipVertexTable& table, FacePolygon& out, const Vector3& normal, float distance,
                  uint32_t flag, const FrustumDepths& depths) const;
  // Clips in place by the frustum planes in the mask.
  void ClipFrustum(ClipVertexTable& table, const FrustumDepths& depths, uint32_t mask);
  // Clips in place by the planes the vertices' clip flags say they cross.
  void ClipFrustumByFlags(ClipVertexTable& table, const FrustumDepths& depths, uint32_t mask);
  // Both parts by a camera-space plane; a vertex on it is in front.
  void SplitByPlane(ClipVertexTable& table, FacePolygon& front, FacePolygon& back,
                    const Vector3& normal, float distance) const;
  // Whether it faces away from a camera at the origin.
  bool IsBackFacing(const ClipVertexTable& table) const;
  // 0 when the point lies inside horizontally, else the least squared
  // horizontal distance to a vertex.
  float DistanceXZ2(const Vector3* positions, const Vector3& point) const;
  // Moves the vertices by their surface mode onto the terrain.
  void ProjectOnSurface(ClipVertexTable& table, const SurfaceHeights& heights,
                        const SceneViewValues& view, float offset) const;
  // Horizontal point-in-polygon test; with height asked, the face plane's
  // (a, b, c, d) height there and its slopes (false for a face within 0.01
  // of vertical).
  bool IsInsideXZ(const Vector3* positions, const Vector3& planeNormal, const Vector3& point,
                  float* height, float* slopeX, float* slopeZ) const;
  // Point-in-polygon along a direction with, when asked, the ray parameter
  // of the hit on the face plane.
  bool IsInsideAlongRay(const Vector3* positions, const Vector3& direction,
                        const Vector3& planeNormal, float planeDistance, const Vector3& origin,
                        float* t) const;

 private:
  // One clipping pass: keeps the vertices `inside` accepts and adds a cut
  // where an edge crosses; whether anything was cut away.
  template <typename Inside>
  bool ClipPass(ClipVertexTable& table, FacePolygon& out, const Vector3& normal, float distance,
                const FrustumDepths* depths, Inside inside) const;

  // The other polygon's count, mark and the vertices it holds.
  void CopyHeld(const FacePolygon& other);

  int16_t count_ = 0;
  bool overflowed_ = false;
  uint16_t vertices_[kMaxVertices];
};
