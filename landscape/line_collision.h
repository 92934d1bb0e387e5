#pragma once
// What the Landscape's object and line queries take and give: the names
// of the geometry kinds, the filters of line queries, one line query's
// parameters with its per-object test, and the predicted meetings of
// moving entities.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "objects/collision_buffer.h"

class Object;

// The kind of the name ("Fire", "View", "Geom", "IFire", "None", any
// case); a name not among them (or null) is None, so that it selects no
// geometry rather than an undefined kind.
IntersectionLevel IntersectionLevelFromName(const char* name);
const char* IntersectionLevelName(IntersectionLevel level);

// Bits of a line query's flags; the others go to the object's test.
namespace line_collision_flags {
// Stops at the first hit, unless kAllHits is set as well.
inline constexpr uint32_t kFirstHit = 0x01;
inline constexpr uint32_t kSkipNonStatic = 0x04;
inline constexpr uint32_t kOnlyNonStatic = 0x08;
inline constexpr uint32_t kAllHits = 0x20;
}  // namespace line_collision_flags

// Which objects a line query may meet.
class IntersectionFilter {
 public:
  virtual ~IntersectionFilter() = default;
  virtual bool Accept(const Object& object) const = 0;
};


// One line query: the segment with its radius, the kinds tried first and
// second, its bounding sphere, which visual state of each object is
// tested, the flags and the filter.
struct LineCollisionQuery {
  const Object* skip[2] = {nullptr, nullptr};
  Vector3 start;
  Vector3 end;
  float radius = 0.0f;
  IntersectionLevel first = IntersectionLevel::None;
  IntersectionLevel second = IntersectionLevel::None;
  Vector3 middle;
  float boundingRadius = 0.0f;
  float time = 0.0f;
  uint32_t flags = 0;
  const IntersectionFilter* filter = nullptr;

  // Appends the object's records when it takes part in the query: a kind
  // it answers (the second when the first fails; records found through
  // the second keep no object, surface or indices), a sphere near the
  // segment.
  void TestObject(Object& object, CollisionBuffer& result) const;
  // Whether the walk ends: a record found and only the first hit wanted.
  bool Stops(const CollisionBuffer& result) const {
    using namespace line_collision_flags;
    return !result.Empty() && (flags & (kFirstHit | kAllHits)) == kFirstHit;
  }
};

// Whether the object answers tests of the kind (None never does).
bool ObjectTestsLevel(const Object& object, IntersectionLevel level);

// One entity a moving entity may meet within the time step: where it is
// at the closest approach and when, the distance left beyond both radii
// and how far it lies to the side.
struct PredictedCollision {
  Object* other = nullptr;
  Vector3 position;
  float time = 0.0f;
  float distance = 0.0f;
  float lateral = 0.0f;
};

class PredictedCollisionList {
 public:
  void Add(const PredictedCollision& record) {
    if (records_.size() == records_.capacity()) {
      records_.reserve(records_.size() + std::max<size_t>(1, records_.capacity() / 2));
    }
    records_.push_back(record);
  }
  size_t Size() const { return records_.size(); }
  bool Empty() const { return records_.empty(); }
  const PredictedCollision& operator[](size_t i) const { return records_[i]; }
  void Clear() { records_.clear(); }

 private:
  std::vector<PredictedCollision> records_;
};
