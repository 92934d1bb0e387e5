#pragma once
// Where the characters and vehicles stood over the last second, for the
// shots of players who aimed at what their screens showed some time ago:
// the World's frame end records every armed entity of its vehicle lists,
// and a shot carrying the time its shooter saw tests those entities where
// they stood then (between two records, never more than 250 ms back), and
// everything else (buildings, the terrain) as it is now. An entity that
// left the World is forgotten at once, so no shot meets its past.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/math/matrix4.h"
#include "game/weapons/shot_shell.h"
#include "objects/object_link.h"

class Entity;

class HitHistory {
 public:
  // How far back records are kept, and how far a shot may look.
  static constexpr int64_t kKeptMs = 1000;
  static constexpr int64_t kMaxRewindMs = 250;
  // Records per entity: a second at up to 128 frames a second.
  static constexpr int32_t kRingSize = 128;

  struct Pose {
    int64_t timeMs = 0;
    Matrix4 transform = kIdentityMatrix4;
  };

  // One frame's records: begun at the server time, one per entity, then
  // ended, which forgets the entities not recorded this frame.
  void BeginFrame(int64_t nowMs);
  void Record(Entity& entity);
  void EndFrame();

  int64_t NowMs() const { return nowMs_; }
  bool IsTracked(const Object* object) const { return tracks_.find(object) != tracks_.end(); }
  int32_t TrackedCount() const { return static_cast<int32_t>(tracks_.size()); }
  // The entity's transform at the time, between the two records around it
  // (the oldest or newest beyond them); false for an entity not tracked.
  bool TransformAt(const Object& object, int64_t timeMs, Matrix4& out) const;
  // Each tracked entity whose sphere (holding it wherever it was recorded
  // this second) may meet the box from low to high, once each.
  template <class Visit>
  void ForEachTrackedNear(const Vector3& low, const Vector3& high, Visit&& visit) const {
    ++visitStamp_;
    // Only the cells some track covers hold a bucket: a box beyond them
    // all looks none up.
    const int32_t x0 = std::max(CellOf(low.x), coveredLow_[0]), x1 = std::min(CellOf(high.x), coveredHigh_[0]);
    const int32_t z0 = std::max(CellOf(low.z), coveredLow_[1]), z1 = std::min(CellOf(high.z), coveredHigh_[1]);
    for (int32_t x = x0; x <= x1; ++x) {
      for (int32_t z = z0; z <= z1; ++z) {
        const auto found = buckets_.find(CellKey(x, z));
        if (found == buckets_.end()) continue;
        for (const Track* track : found->second) {
          if (track->visited == visitStamp_) continue;
          track->visited = visitStamp_;
          visit(track->link, track->boundsCentre, track->boundsRadius);
        }
      }
    }
  }
  // Forgets every track and the buckets pointing at them.
  void Clear() {
    tracks_.clear();
    buckets_.clear();
    coveredLow_ = {1, 1};
    coveredHigh_ = {0, 0};
  }

 private:
  struct Track {
    ObjectLink link;
    std::array<HitHistory::Pose, kRingSize> ring{};
    int32_t first = 0;
    int32_t count = 0;
    int32_t lastFrame = -1;
    Vector3 boundsCentre;
    // With the entity's collision radius.
    float boundsRadius = 0.0f;
    float reach = 0.0f;
    mutable uint64_t visited = 0;

    const HitHistory::Pose& At(int32_t index) const { return ring[static_cast<size_t>((first + index) % kRingSize)]; }
    void Add(const HitHistory::Pose& record);
    void DropOlderThan(int64_t timeMs);
    void UpdateBounds();
  };

  // The buckets the tracks' spheres cover, on a grid of 32 m cells, so
  // that a shot's segment meets only the tracks near it.
  static constexpr float kBucketSize = 32.0f;
  static int32_t CellOf(float coordinate) {
    const float cell = std::floor(coordinate / kBucketSize);
    return cell < -1.0e6f ? -1000000 : (cell > 1.0e6f ? 1000000 : static_cast<int32_t>(cell));
  }
  static int64_t CellKey(int32_t x, int32_t z) {
    return (static_cast<int64_t>(x) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(z));
  }
  void RebuildBuckets();

  std::unordered_map<const Object*, Track> tracks_;
  std::unordered_map<int64_t, std::vector<const Track*>> buckets_;
  mutable uint64_t visitStamp_ = 0;
  // The cells (x, z) the buckets of the current tracks cover; empty (low
  // above high) without tracks.
  std::array<int32_t, 2> coveredLow_{1, 1};
  std::array<int32_t, 2> coveredHigh_{0, 0};
  int64_t nowMs_ = 0;
  int32_t frame_ = 0;
};

// The shot's line query with the rewind: a shot with a view time meets the
// tracked entities where the history has them at that time (at most 250
// ms before the history's present), the rest as it is now.
class RewindShotLineQuery final : public ShotLineQuery {
 public:
  explicit RewindShotLineQuery(const HitHistory& history) : history_(history) {}
  void CollisionLine(const Shot& shot, CollisionBuffer& result, const Vector3& start,
                     const Vector3& end) const override;
  // The time a shot's entities are tested at.
  int64_t RewoundTime(int64_t viewTimeMs) const;

 private:
  const HitHistory& history_;
};
