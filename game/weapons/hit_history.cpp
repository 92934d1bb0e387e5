/*
 * Keeps a ring of timed transforms for each recorded entity and tests shot lines against them. A
 * frame runs BeginFrame, then Record for the entities, then EndFrame, which drops stale tracks,
 * recomputes the bounding spheres and refills the grid of buckets. A shot query then makes two
 * passes into one result: the landscape as it is now without the tracked entities, and the tracked
 * entities near the line at their rewound transforms. The buckets hold pointers into the track
 * map, so an erased track must not outlive the next rebuild.
 */
#include "game/weapons/hit_history.h"

#include <algorithm>

#include "core/math/frame_base.h"
#include "entities/entity.h"
#include "landscape/landscape.h"
#include "landscape/line_collision.h"
#include "objects/collision_buffer.h"
#include "objects/object_visual_state.h"

namespace hit_history_impl {
namespace {

// The present pass: everything but the shot, its shooter and the entities
// the history answers for.
class UntrackedFilter final : public IntersectionFilter {
 public:
  UntrackedFilter(const Object& shot, const Object* parent, const HitHistory& history)
      : shot_(&shot), parent_(parent), history_(history) {}
  bool Accept(const Object& object) const override {
    // The parent may be null; no object's address equals it, so the comparison then excludes
    // nothing.
    if (&object == shot_ || &object == parent_) return false;
    // Only armed entities are recorded; the map's objects pass at once.
    return !object.IsKindOf(NetworkObjectKind::EntityAIFull) || !history_.IsTracked(&object);
  }

 private:
  const Object* shot_;
  const Object* parent_;
  const HitHistory& history_;
};

// Projects the point on the segment and clamps to its ends. From (0,0,0) to (10,0,0), the point
// (13,0,4) gives t = 1.3, clamped to 1, and a distance of 5. A segment of zero length uses t = 0,
// which avoids the division and measures to its start.
float DistanceToSegment(const Vector3& point, const Vector3& start, const Vector3& end) {
  const Vector3 along = end - start;
  const float squared = along.SquaredSize();
  const float t = squared > 0.0f ? std::clamp((point - start).Dot(along) / squared, 0.0f, 1.0f) : 0.0f;
  return (start + along * t - point).Size();
}

}  // namespace
}  // namespace hit_history_impl

// A full ring gives up its oldest record. With first 0 and count 128, first becomes 1, count 127,
// and the new record lands in slot (1 + 127) % 128 = 0, the one just freed.
void HitHistory::Track::Add(const HitHistory::Pose& record) {
  if (count == kRingSize) {
    first = (first + 1) % kRingSize;
    --count;
  }
  ring[static_cast<size_t>((first + count) % kRingSize)] = record;
  ++count;
}

// Looks at the second record, so that one at or before the limit survives and times just after the
// limit can still be interpolated. With records at 900, 980 and 1020 and a limit of 1000, only 900
// goes.
void HitHistory::Track::DropOlderThan(int64_t timeMs) {
  // The newest record stays even when old: it is where the entity stands.
  while (count > 1 && At(1).timeMs <= timeMs) {
    first = (first + 1) % kRingSize;
    --count;
  }
}

// Needs at least one record, which EndFrame ensures by keeping only tracks recorded this frame.
// The sphere encloses the box of all recorded positions, widened by the entity's own radius.
void HitHistory::Track::UpdateBounds() {
  Vector3 low = At(0).transform.position;
  Vector3 high = low;
  for (int32_t i = 1; i < count; ++i) {
    low.MinComponents(At(i).transform.position);
    high.MaxComponents(At(i).transform.position);
  }
  boundsCentre = (low + high) * 0.5f;
  boundsRadius = (high - low).Size() * 0.5f + reach;
}

void HitHistory::BeginFrame(int64_t nowMs) {
  nowMs_ = nowMs;
  ++frame_;
}

void HitHistory::Record(Entity& entity) {
  Track& track = tracks_[&entity];
  if (track.count == 0) track.link = ObjectLink(&entity);
  // Marks the track as seen this frame; EndFrame erases those whose mark is older.
  track.lastFrame = frame_;
  track.reach = entity.CollisionRadius(entity.GetVisualState());
  // A second record of one time replaces the first.
  if (track.count > 0 && track.At(track.count - 1).timeMs >= nowMs_) {
    const_cast<HitHistory::Pose&>(track.At(track.count - 1)) = {nowMs_, entity.CurrentState().Transform()};
    return;
  }
  track.Add({nowMs_, entity.CurrentState().Transform()});
}

void HitHistory::EndFrame() {
  for (auto it = tracks_.begin(); it != tracks_.end();) {
    // The link also catches an entity that was recorded this frame but has ceased to exist since.
    if (it->second.lastFrame != frame_ || it->second.link.Get() == nullptr) {
      it = tracks_.erase(it);
      continue;
    }
    // The records are dropped before the bounds are taken, so that the sphere covers only what is
    // kept.
    it->second.DropOlderThan(nowMs_ - kKeptMs);
    it->second.UpdateBounds();
    ++it;
  }
  RebuildBuckets();
}

void HitHistory::RebuildBuckets() {
  // Empties the lists but keeps the map's entries, so cells used again need no new allocation.
  for (auto& [key, tracks] : buckets_) tracks.clear();
  coveredLow_ = {1, 1};
  coveredHigh_ = {0, 0};
  bool first = true;
  for (const auto& [object, track] : tracks_) {
    const Vector3& c = track.boundsCentre;
    const float r = track.boundsRadius;
    // A track spread wider than a few cells (teleported) is left to the
    // cells of its ends: its sphere would cover too many.
    const int32_t x0 = CellOf(c.x - r), x1 = std::min(CellOf(c.x + r), x0 + 8);
    const int32_t z0 = CellOf(c.z - r), z1 = std::min(CellOf(c.z + r), z0 + 8);
    if (first) {
      coveredLow_ = {x0, z0};
      coveredHigh_ = {x1, z1};
      first = false;
    } else {
      coveredLow_ = {std::min(coveredLow_[0], x0), std::min(coveredLow_[1], z0)};
      coveredHigh_ = {std::max(coveredHigh_[0], x1), std::max(coveredHigh_[1], z1)};
    }
    // The track is listed in each cell its sphere's square touches: a centre at x = 40 with radius
    // 10 spans 30 to 50, cells 0 and 1. The visit stamp in ForEachTrackedNear keeps such a track
    // from being visited twice.
    for (int32_t x = x0; x <= x1; ++x) {
      for (int32_t z = z0; z <= z1; ++z) buckets_[CellKey(x, z)].push_back(&track);
    }
  }
}

bool HitHistory::TransformAt(const Object& object, int64_t timeMs, Matrix4& out) const {
  const auto found = tracks_.find(&object);
  if (found == tracks_.end() || found->second.count == 0) return false;
  const Track& track = found->second;
  if (timeMs <= track.At(0).timeMs) {
    out = track.At(0).transform;
    return true;
  }
  for (int32_t i = 1; i < track.count; ++i) {
    const HitHistory::Pose& later = track.At(i);
    // The first record not earlier than the time ends the search, and the one before it is the
    // other end. For records at 100 and 120, a time of 115 gives t = 0.75.
    if (timeMs > later.timeMs) continue;
    const HitHistory::Pose& earlier = track.At(i - 1);
    const float span = static_cast<float>(later.timeMs - earlier.timeMs);
    const float t = span > 0.0f ? static_cast<float>(timeMs - earlier.timeMs) / span : 1.0f;
    InterpolateTransform(out, earlier.transform, later.transform, t);
    return true;
  }
  out = track.At(track.count - 1).transform;
  return true;
}

int64_t RewindShotLineQuery::RewoundTime(int64_t viewTimeMs) const {
  const int64_t now = history_.NowMs();
  // With the present at 10000, a view time of 9600 becomes 9750, and one of 10050 becomes 10000.
  return std::clamp(viewTimeMs, now - HitHistory::kMaxRewindMs, now);
}

void RewindShotLineQuery::CollisionLine(const Shot& shot, CollisionBuffer& result, const Vector3& start,
                                        const Vector3& end) const {
  using namespace hit_history_impl;
  // A view time of 0 means the shot carries none, so the ordinary query serves.
  if (shot.ViewTimeMs() == 0 || history_.TrackedCount() == 0) {
    ShotLineQuery::CollisionLine(shot, result, start, end);
    return;
  }
  if (const Landscape* const landscape = CurrentLandscape()) {
    // Leaves the tracked entities out of the present pass; otherwise a moving one could be hit
    // both where it is and where it was.
    const UntrackedFilter filter(shot, shot.Parent(), history_);
    landscape->ObjectCollisionLine(0.0f, result, filter, start, end, 0.0f, IntersectionLevel::Fire,
                                   IntersectionLevel::None, 0);
  }
  const int64_t at = RewoundTime(shot.ViewTimeMs());
  const Object* const parent = shot.Parent();
  const Vector3 low = Vector3::Min(start, end);
  const Vector3 high = Vector3::Max(start, end);
  history_.ForEachTrackedNear(low, high, [&](const ObjectLink& link, const Vector3& centre, float spread) {
    // Far from everywhere the entity was this second: nothing to rewind.
    if (DistanceToSegment(centre, start, end) > spread) return;
    Object* const tracked = link.Get();
    if (tracked == nullptr || tracked == parent || tracked == &shot) return;
    Object& object = *tracked;
    const float reach = object.CollisionRadius(object.GetVisualState());
    Matrix4 then;
    if (!history_.TransformAt(object, at, then)) return;
    // The second, tighter test uses the rewound position alone and spares the clone below for
    // entities that the line misses.
    if (DistanceToSegment(then.position, start, end) > reach) return;
    // The test runs on a copy, so the entity's live visual state is never moved.
    const Ref<ObjectVisualState> state = object.GetVisualState().Clone();
    state->SetTransform(then);
    object.IntersectLine(*state, result, start, end, 0.0f, IntersectionLevel::Fire, 0, nullptr);
  });
}
