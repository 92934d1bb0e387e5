/*
 * Heights are sampled once from a callback into a row-major array, and every later height query or
 * ray test reads that array. WalkRay picks the candidate cells and hands each to RayTestCell,
 * which builds the cell's two triangles from the samples and keeps the nearer hit that Intersect
 * reports. Rays are in grid units, one cell being 1 wide in x and z, while heights are used
 * unscaled; the cell size affects only CellSize and Rectangle.
 */
#pragma once
// A landscape height grid for physics tests: heights from a function of
// the grid point, one cell material, and a ray walk that tests every cell
// under the segment (the same two triangles per cell as the terrain shape).

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "src/physics/landscape_height_grid.h"

namespace zrn::test {

class TestHeightGrid final : public LandscapeHeightGrid {
 public:
  TestHeightGrid(int32_t width, int32_t length, float cellSize, const std::function<float(int32_t, int32_t)>& height)
      : width_(width), length_(length), cellSize_(cellSize), samples_(static_cast<size_t>(width * length)) {
    for (int32_t z = 0; z < length; ++z) {
      for (int32_t x = 0; x < width; ++x) samples_[static_cast<size_t>(z * width + x)] = height(x, z);
    }
  }

  int32_t GridWidth() const override { return width_; }
  int32_t GridLength() const override { return length_; }
  // The array is never resized after construction, so this pointer stays good for the grid's
  // lifetime.
  const float* HeightSamples() const override { return samples_.data(); }
  int32_t GridIndexMask() const override { return width_ - 1; }
  float CellSize() const override { return cellSize_; }
  float StoredLowHeight() const override { return 0.0f; }
  float StoredHighHeight() const override { return 0.0f; }
  // Points outside the grid take the height of the nearest edge point, so the surface continues
  // level outward.
  float GetGridSample(int32_t x, int32_t z) const override {
    x = std::clamp(x, 0, width_ - 1);
    z = std::clamp(z, 0, length_ - 1);
    return samples_[static_cast<size_t>(z * width_ + x)];
  }
  PhysicsMaterial* GetCellTexture(int32_t x, int32_t z) const override {
    return cellMaterial ? cellMaterial(x, z) : nullptr;
  }
  LandscapeRectangle Rectangle() const override {
    // The extent counts cells, not points: 65 points at 4.0 span 64 * 4 = 256.
    return {0.0f, static_cast<float>(width_ - 1) * cellSize_, 0.0f, static_cast<float>(length_ - 1) * cellSize_};
  }
  // Tests the whole rectangle of cells around the segment: x from 1.5 to 3.2 visits columns 1 to
  // 3. On a miss, hit is left untouched.
  bool WalkRay(const Vector3& start, const Vector3& end, LandscapeRayHit& hit) const override {
    const int32_t x0 = static_cast<int32_t>(std::floor(std::min(start.x, end.x)));
    const int32_t x1 = static_cast<int32_t>(std::floor(std::max(start.x, end.x)));
    const int32_t z0 = static_cast<int32_t>(std::floor(std::min(start.z, end.z)));
    const int32_t z1 = static_cast<int32_t>(std::floor(std::max(start.z, end.z)));
    bool found = false;
    // The last cell index is two below the point count, because a cell also reads the points at x
    // + 1 and z + 1.
    for (int32_t z = std::max(z0, 0); z <= std::min(z1, length_ - 2); ++z) {
      for (int32_t x = std::max(x0, 0); x <= std::min(x1, width_ - 2); ++x) {
        LandscapeRayHit cell;
        if (RayTestCell(x, z, start, end, 0.0f, cell) && (!found || cell.fraction < hit.fraction)) {
          hit = cell;
          found = true;
        }
      }
    }
    return found;
  }
  bool RayTestCell(int32_t x, int32_t z, const Vector3& start, const Vector3& end, float epsilon,
                   LandscapeRayHit& hit) const override {
    const auto corner = [&](int32_t cx, int32_t cz) {
      return Vector3(static_cast<float>(cx), GetGridSample(cx, cz), static_cast<float>(cz));
    };
    // Both triangles share the diagonal from (x + 1, z) to (x, z + 1) and are wound the same way.
    const Vector3 triangles[2][3] = {{corner(x, z + 1), corner(x + 1, z), corner(x + 1, z + 1)},
                                     {corner(x + 1, z), corner(x, z + 1), corner(x, z)}};
    bool found = false;
    for (const auto& triangle : triangles) {
      float fraction = 0.0f;
      if (Intersect(triangle, start, end, epsilon, fraction) && (!found || fraction < hit.fraction)) {
        hit.cellX = x;
        hit.cellZ = z;
        hit.fraction = fraction;
        std::copy(std::begin(triangle), std::end(triangle), hit.triangle);
        found = true;
      }
    }
    return found;
  }

  // Called with the cell indices unclamped; while it is empty, every cell's material is null.
  std::function<PhysicsMaterial*(int32_t, int32_t)> cellMaterial;

 private:
  static Vector3 Sub(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
  static Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

  // Möller-Trumbore test that accepts hits from either side; epsilon widens the triangle in
  // barycentric units. fraction may be written even when the result is false, so read it only
  // after true.
  static bool Intersect(const Vector3 (&triangle)[3], const Vector3& start, const Vector3& end, float epsilon,
                        float& fraction) {
    const Vector3 direction = Sub(end, start);
    const Vector3 e1 = Sub(triangle[1], triangle[0]);
    const Vector3 e2 = Sub(triangle[2], triangle[0]);
    const Vector3 p = Cross(direction, e2);
    const float determinant = Dot(e1, p);
    // A segment parallel to the triangle's plane, or a degenerate triangle, would otherwise divide
    // by nearly zero.
    if (std::fabs(determinant) < 1e-12f) return false;
    const Vector3 s = Sub(start, triangle[0]);
    const float u = Dot(s, p) / determinant;
    const Vector3 q = Cross(s, e1);
    const float v = Dot(direction, q) / determinant;
    if (u < -epsilon || v < -epsilon || u + v > 1.0f + epsilon) return false;
    fraction = Dot(e2, q) / determinant;
    // The direction is not normalised, so 0 to 1 covers exactly the segment: from height 2 to -2
    // over level ground at 0 gives 0.5.
    return fraction >= 0.0f && fraction <= 1.0f;
  }

  int32_t width_;
  int32_t length_;
  float cellSize_;
  std::vector<float> samples_;
};

}  // namespace zrn::test
