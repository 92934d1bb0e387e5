#pragma once
// What an agent leaves on the ground: a ring of the points it passed, a
// new one each time it has moved far enough sideways, with the rectangle
// around them, and the part of the trail an observer at a point sees.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/math/vector3.h"

struct TrackPoint {
  uint16_t id = 0;
  Vector3 position;
  uint16_t groupSize = 0;
};

// The most points an agent's ring holds, whatever its owner asks.
inline constexpr uint32_t kMaxTrackPoints = 256;

class TrackingAgent {
 public:
  // A ring of that many points (1 to kMaxTrackPoints).
  TrackingAgent(std::string agentType, uint32_t capacity);
  virtual ~TrackingAgent() = default;
  TrackingAgent(const TrackingAgent&) = delete;
  TrackingAgent& operator=(const TrackingAgent&) = delete;

  virtual Vector3 GetPosition() const = 0;
  virtual uint16_t GetGroupSize() const = 0;
  virtual int64_t GetId() const = 0;

  // A new point at the agent's position unless its newest point is less
  // than sqrt(minDistance2) away sideways; a full ring drops its oldest.
  bool AddPointIfMoved(float minDistance2);
  // Every run of points within the radius of the observer, with the point
  // just before and just after each run, oldest first.
  void VisiblePoints(const Vector3& observer, float radius, std::vector<TrackPoint>& visible) const;

  uint32_t Count() const { return count_; }
  uint32_t Capacity() const { return static_cast<uint32_t>(points_.size()); }
  // Oldest first: 0 is the oldest.
  const TrackPoint& Point(uint32_t index) const { return points_[(start_ + index) % points_.size()]; }
  const std::string& AgentType() const { return agentType_; }

  // Told after a point is stored, and before the oldest is overwritten.
  std::function<void(const TrackingAgent&, const TrackPoint&)> onPointAdded;
  std::function<void(const TrackingAgent&, const TrackPoint&)> onPointRemoved;

 private:
  void UpdateBounds();

  uint32_t start_ = 0;
  uint32_t count_ = 0;
  std::vector<TrackPoint> points_;
  uint16_t nextId_ = 0;
  float minX_ = 0.0f;
  float minZ_ = 0.0f;
  float maxX_ = 0.0f;
  float maxZ_ = 0.0f;
  std::string agentType_;
};
