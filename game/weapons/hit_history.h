#pragma once
// Where the characters and vehicles stood over the last second, for the
// shots of players who aimed at what their screens showed some time ago:
// the World's frame end records every armed entity of its vehicle lists,
// and a shot carrying the time its shooter saw tests those entities where
// they stood then (between two records, never more than 250 ms back), and
// everything else (buildings, the terrain) as it is now. An entity that
// left the World is forgotten at once, so no shot meets its past.

#include <array>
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
  // Each tracked entity that still lives, with a sphere holding every
  // place it was recorded at.
  template <class Visit>
  void ForEachTracked(Visit&& visit) const {
    for (const auto& [key, track] : tracks_) {
      if (Object* const object = track.link.Get()) visit(*object, track.boundsCentre, track.boundsRadius);
    }
  }
  void Clear() { tracks_.clear(); }

 private:
  struct Track {
    ObjectLink link;
    std::array<HitHistory::Pose, kRingSize> ring{};
    int32_t first = 0;
    int32_t count = 0;
    int32_t lastFrame = -1;
    Vector3 boundsCentre;
    float boundsRadius = 0.0f;

    const HitHistory::Pose& At(int32_t index) const { return ring[static_cast<size_t>((first + index) % kRingSize)]; }
    void Add(const HitHistory::Pose& record);
    void DropOlderThan(int64_t timeMs);
    void UpdateBounds();
  };

  std::unordered_map<const Object*, Track> tracks_;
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
