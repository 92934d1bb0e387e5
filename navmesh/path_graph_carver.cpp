/*
 * Keeps an entity's cylinders in the obstacle grid and decides when the mesh under them needs
 * rebuilding. Update runs with each new transform: an entity that stands long enough asks for a
 * cut, and one that has moved away asks for the old cut to be healed. Both are recorded as flags
 * and boxes, which TakeChanged hands over once and clears. Recompute moves the grid entries and
 * the current box together, so the two agree.
 */
#include "navmesh/path_graph_carver.h"

#include <algorithm>
#include <limits>

#include "navmesh/hash_grid.h"

namespace zrn {

namespace {

// The rows act as the images of the local x, y and z axes, each scaled by its coordinate before
// the position is added.
Vector3 Apply(const Transform3x4& transform, const Vector3& local) {
  return transform.rows[0] * local.x + transform.rows[1] * local.y + transform.rows[2] * local.z +
         transform.position;
}

// The floats are widened before subtracting, so squaring small steps far from the origin loses
// nothing further.
double DistanceSq(const Vector3& a, const Vector3& b) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  const double dz = static_cast<double>(a.z) - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// Closer than this the entity has not moved.
constexpr double kStillDistanceSq = 0.000001;

void Grow(Vector3& boxMin, Vector3& boxMax, const Vector3& otherMin, const Vector3& otherMax) {
  boxMin = Vector3(std::min(boxMin.x, otherMin.x), std::min(boxMin.y, otherMin.y), std::min(boxMin.z, otherMin.z));
  boxMax = Vector3(std::max(boxMax.x, otherMax.x), std::max(boxMax.y, otherMax.y), std::max(boxMax.z, otherMax.z));
}

}  // namespace

PathGraphCarver::PathGraphCarver(HSHashGridBase& grid, const PathGraphCarveParams* params,
                                 const Transform3x4& transform)
    : grid_(grid), transform_(transform) {
  // Without parameters the entity gets no obstacles and the carve settings keep their member
  // defaults.
  if (params != nullptr) {
    carveEnabled_ = params->carve;
    moveThreshold_ = params->moveThreshold;
    timeToStationary_ = params->timeToStationary;
    localCentres_.reserve(params->cylinders.size());
    obstacles_.reserve(params->cylinders.size());
    for (const CarveCylinder& cylinder : params->cylinders) {
      localCentres_.push_back(cylinder.center);
      const Vector3 centre = Apply(transform_, cylinder.center);
      // Each obstacle has its own heap allocation, so its address stays the same for the grid
      // while the vector changes.
      auto obstacle = std::make_unique<CylindricObstacle>(centre, cylinder.radius, cylinder.height);
      grid_.Insert(*obstacle, centre.x, centre.z, 2.0f * cylinder.radius, GridCylinder::kGridKind);
      obstacles_.push_back(std::move(obstacle));
    }
  }
  Recompute();
}

PathGraphCarver::~PathGraphCarver() {
  // The obstacles must leave the grid before the vector frees them.
  for (const std::unique_ptr<CylindricObstacle>& obstacle : obstacles_) grid_.Remove(*obstacle);
}

void PathGraphCarver::Update(const Transform3x4& transform, float deltaT) {
  // With carving off, the obstacles still follow the entity in the grid, but no rebuild is
  // requested.
  if (!carveEnabled_) {
    transform_ = transform;
    Recompute();
    return;
  }
  const double moveThresholdSq = static_cast<double>(moveThreshold_) * moveThreshold_;
  if (DistanceSq(transform.position, transform_.position) <= kStillDistanceSq) {
    // Standing: only the translation counts, so a turn on the spot is
    // still standing and moves nothing.
    const bool crossesNow =
        stationaryTime_ < timeToStationary_ && timeToStationary_ <= stationaryTime_ + deltaT;
    // The crossing is true in a single update per stand: with a limit of 1 second, 0.9 already
    // stood and a step of 0.2, it holds now and fails next time, when 1.1 is past the limit.
    if (crossesNow && DistanceSq(transform.position, lastCarvedPosition_) > moveThresholdSq) {
      changed_ = true;
      if (carved_) {
        // Moved off in a single step (set down elsewhere), it was never
        // judged from beyond the threshold, so its old cut is still in the
        // mesh: this rebuild heals it too, and a later heal covers both.
        healing_ = true;
        Grow(carvedMin_, carvedMax_, boxMin_, boxMax_);
      } else {
        healing_ = false;
        // The box is copied because boxMin_ and boxMax_ follow the entity, while healing needs the
        // place where the cut was made.
        carvedMin_ = boxMin_, carvedMax_ = boxMax_;
      }
      carved_ = true;
    }
    stationaryTime_ += deltaT;
    // transform_ is left alone here, so slow creeping adds up against the stored position until it
    // exceeds 0.001 and counts as movement.
    return;
  }
  if (carved_ && DistanceSq(transform_.position, lastCarvedPosition_) > moveThresholdSq) {
    changed_ = true;
    carved_ = false;
    healing_ = true;
  }
  // Any real movement restarts the standing time from zero.
  stationaryTime_ = 0.0f;
  transform_ = transform;
  Recompute();
}

// The boxes are written even when the result is false. While healing, the box also covers the old
// cut, so one rebuild restores it; clearing both flags means each change is reported once.
bool PathGraphCarver::TakeChanged(Vector3& boxMin, Vector3& boxMax) {
  boxMin = boxMin_, boxMax = boxMax_;
  if (healing_) Grow(boxMin, boxMax, carvedMin_, carvedMax_);
  const bool changed = changed_;
  changed_ = false;
  healing_ = false;
  return changed;
}

void PathGraphCarver::CarvedExtent(Vector3& boxMin, Vector3& boxMax) const {
  boxMin = boxMin_, boxMax = boxMax_;
  if (carved_) Grow(boxMin, boxMax, carvedMin_, carvedMax_);
}

void PathGraphCarver::Recompute() {
  constexpr float kLargest = std::numeric_limits<float>::max();
  // The box starts inside out so that the first cylinder replaces it entirely. With no cylinders
  // it stays that way, with min above max.
  boxMin_ = Vector3(kLargest, kLargest, kLargest);
  boxMax_ = Vector3(-kLargest, -kLargest, -kLargest);
  for (size_t i = 0; i < obstacles_.size(); ++i) {
    CylindricObstacle& obstacle = *obstacles_[i];
    // obstacles_ and localCentres_ are filled in step, so one index serves both.
    const Vector3 c = Apply(transform_, localCentres_[i]);
    obstacle.centre = c;
    grid_.Move(obstacle, c.x, c.z);
    const float r = obstacle.radius;
    // Only the centre is transformed, so the cylinder stays upright however the entity tilts. A
    // centre of (10, 2, 5) with radius 0.5 and height 1.6 gives (9.5, 2, 4.5) to (10.5, 3.6, 5.5).
    Grow(boxMin_, boxMax_, Vector3(c.x - r, c.y, c.z - r), Vector3(c.x + r, c.y + obstacle.height, c.z + r));
  }
}

}  // namespace zrn
