#pragma once
// The occlusion volumes of the frame being prepared: each a set of planes
// whose positive sides meet behind a nearby model's occluder, as the
// camera sees it, and the world box of that occluder. A box lying on the
// positive side of every plane of one volume is hidden. The list holds at
// most 256 volumes sharing 2,048 planes; an occluder that would pass
// either is refused.

#include <array>
#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"

// The scene's frustum test of a world box with the caller's flags; none
// given: every box is inside.
class OccluderFrustum {
 public:
  virtual ~OccluderFrustum() = default;
  virtual bool IsOutside(const Vector3& min, const Vector3& max, uint32_t flags) const = 0;
};

class OccluderList {
 public:
  static constexpr int kMaxItems = 256;
  static constexpr int kMaxPlanes = 2048;
  // A polygon occluder of more edges than a mask can name is refused.
  static constexpr int kMaxItemPlanes = 64;

  struct Item {
    uint16_t planeCount = 0;
    // Set for box occluders: a box inside the item's own box is not
    // hidden by it.
    bool keepsInside = false;
    int32_t firstPlane = 0;
    Vector3 min;
    Vector3 max;
  };
  // An item that may hide something in a box, with the planes that do not
  // hold the whole box on their positive side.
  struct Selected {
    int32_t item = 0;
    uint64_t mask = 0;
  };

  void Clear();
  // Against the first n items (all when n is negative or above the count).
  bool IsVisible(const Vector3& min, const Vector3& max, int n = -1);
  // The items that could hide something in the box, at most capacity of
  // them written; -1 when one item hides the whole box.
  int SelectFor(const Vector3& min, const Vector3& max, Selected* out, int capacity);
  // IsVisible over the listed items and planes only; true for none.
  bool IsVisibleAmong(const Vector3& min, const Vector3& max, const Selected* pairs, int count);

  // The box (local bounds in the transform) as an occluder: refused when
  // the list or the pool is full, the camera is inside the box, the box is
  // outside the frustum, earlier items already hide it, or no plane can be
  // built.
  bool AddBox(const Vector3& camera, const Matrix4& transform, const Vector3& localMin, const Vector3& localMax,
              const OccluderFrustum* frustum, uint32_t frustumFlags, int n);
  // The polygon (world points in order) as an occluder, refused as a box is.
  bool AddPolygon(const Vector3& camera, const Vector3* points, int count, const OccluderFrustum* frustum,
                  uint32_t frustumFlags, int n);

  int ItemCount() const { return itemCount_; }
  int PlaneCount() const { return planeCount_; }
  int64_t Visits() const { return visits_; }
  const Item& ItemAt(int index) const { return items_[static_cast<size_t>(index)]; }
  const Plane& PlaneAt(int index) const { return planes_[static_cast<size_t>(index)]; }

 private:
  bool Admits(const Vector3& min, const Vector3& max, const OccluderFrustum* frustum, uint32_t flags, int n);
  // The planes written at the pool's end become an item.
  bool Commit(int planeCount, bool keepsInside, const Vector3& min, const Vector3& max);
  // The plane through the camera and the edge, turned to hold the points
  // on its positive side; false when it is degenerate or splits them.
  bool AddSilhouettePlane(int& written, const Vector3& camera, const Vector3& a, const Vector3& b,
                          const Vector3* others, int otherCount);
  bool PushPlane(int& written, const Plane& plane);

  std::array<Item, kMaxItems> items_{};
  std::array<Plane, kMaxPlanes> planes_{};
  int itemCount_ = 0;
  int planeCount_ = 0;
  int64_t visits_ = 0;
};

// The process's list, emptied by each draw preparation.
OccluderList& TheOccluderList();
