/*
 * Keeps an agent's trail in a fixed ring and picks the stretch of it near an observer.
 * AddPointIfMoved writes the ring, runs the callbacks and refreshes the bounding rectangle;
 * VisiblePoints tests that rectangle first, so a distant observer costs no walk over the points.
 * Distances leave out height.
 */
#include "effects/tracking_agent.h"

#include <algorithm>

namespace tracking_agent {
namespace {

float SideDistance2(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// How far the value lies outside the range; 0 inside.
float OutsideBy(float value, float low, float high) {
  if (value < low) return low - value;
  if (value > high) return value - high;
  return 0.0f;
}

}  // namespace
}  // namespace tracking_agent

// At least one slot, so the index modulo never divides by zero.
TrackingAgent::TrackingAgent(std::string agentType, uint32_t capacity)
    : points_(std::clamp<uint32_t>(capacity, 1, kMaxTrackPoints)), agentType_(std::move(agentType)) {}

bool TrackingAgent::AddPointIfMoved(float minDistance2) {
  const Vector3 position = GetPosition();
  if (count_ > 0 && tracking_agent::SideDistance2(Point(count_ - 1).position, position) < minDistance2) return false;
  const uint32_t capacity = Capacity();
  TrackPoint* slot = nullptr;
  if (count_ == capacity) {
    if (onPointRemoved) onPointRemoved(*this, points_[start_]);
    // The oldest slot becomes the newest: with capacity 4 and start 1, slot 1 is rewritten, start
    // becomes 2, and (2 + 3) % 4 is slot 1 again.
    slot = &points_[start_];
    start_ = (start_ + 1) % capacity;
  } else {
    slot = &points_[(start_ + count_) % capacity];
    ++count_;
  }
  ++nextId_;
  *slot = TrackPoint{nextId_, position, GetGroupSize()};
  if (onPointAdded) onPointAdded(*this, *slot);
  UpdateBounds();
  return true;
}

// Rescans the whole ring, since a dropped point may have been an extreme; needs at least one
// point.
void TrackingAgent::UpdateBounds() {
  minX_ = maxX_ = Point(0).position.x;
  minZ_ = maxZ_ = Point(0).position.z;
  for (uint32_t i = 1; i < count_; ++i) {
    const Vector3& p = Point(i).position;
    minX_ = std::min(minX_, p.x);
    maxX_ = std::max(maxX_, p.x);
    minZ_ = std::min(minZ_, p.z);
    maxZ_ = std::max(maxZ_, p.z);
  }
}

void TrackingAgent::VisiblePoints(const Vector3& observer, float radius, std::vector<TrackPoint>& visible) const {
  if (count_ == 0) return;
  const float radius2 = radius * radius;
  const float outX = tracking_agent::OutsideBy(observer.x, minX_, maxX_);
  const float outZ = tracking_agent::OutsideBy(observer.z, minZ_, maxZ_);
  if (radius2 - outX * outX - outZ * outZ <= 0.0f) return;
  // True at first because point 0 has no predecessor to add. For inside, outside, inside, the
  // middle point is added once, as the follower of the first run, and not again before the second.
  bool previousAdded = true;
  bool previousInside = false;
  for (uint32_t i = 0; i < count_; ++i) {
    const TrackPoint& point = Point(i);
    if (tracking_agent::SideDistance2(point.position, observer) < radius2) {
      if (!previousAdded) visible.push_back(Point(i - 1));
      visible.push_back(point);
      previousAdded = previousInside = true;
    } else {
      if (previousInside) visible.push_back(point);
      previousAdded = previousInside;
      previousInside = false;
    }
  }
}
