#pragma once
// What the geometry tests of objects report: one record per piece of an
// object's geometry a segment, a box or another object's geometry meets,
// gathered in a buffer whose first block of 128 records comes from the
// program's scratch stack, so a collision query allocates nothing in the
// common case. Buffers taking scratch blocks go in the reverse order of
// their making.

#include <cstdint>
#include <type_traits>

#include "core/math/vector3.h"
#include "core/memory/scratch_stack.h"

class Object;
class Texture;

// Which geometry of an object a line query tests: the fire geometry for
// Fire and IFire, the view geometry for View, the geometry for Geom,
// nothing for None.
enum class IntersectionLevel : int32_t { Fire = 0, View = 1, Geom = 2, IFire = 3, None = 4 };

// One piece of geometry met: the surface and the object it belongs to,
// where the segment enters and leaves it (world space), the normal of the
// face entered, how deep the tested geometry reaches in, the component
// met and, for an object inside a proxy, the proxy's index (both -1 when
// not known).
//
// A segment's record: under is the length of the segment inside the
// component, entry the segment's parameter (0 to 1) where it enters, the
// normal the outward normal of the face entered; entered tells whether it
// entered through a face (not from inside), cut whether a face ended it
// before its end.
//
// A contact between two objects' geometries: position the contact point,
// normal the unit direction from the entity into the object (an entity
// is pushed out along its negation), under the depth along it, areaNormal the summed face normals the normal
// came from, component the pair j x 100000 + k (component j of the
// entity, k of the object) and proxy the proxy depth it was found at.
struct CollisionResult {
  const Texture* surface = nullptr;
  Object* object = nullptr;
  Vector3 position;
  Vector3 exit;
  Vector3 normal;
  Vector3 areaNormal;
  float under = 0.0f;
  float entry = 0.0f;
  int32_t component = -1;
  int32_t proxy = -1;
  int32_t level = -1;
  bool entered = false;
  bool cut = false;

  float SegmentLength() const { return (exit - position).Size(); }
};
static_assert(std::is_trivially_copyable_v<CollisionResult>);

class CollisionBuffer {
 public:
  static constexpr int32_t kScratchRecords = 128;

  // Takes the first block of 128 records from the stack (the program's
  // unless one is given) and starts empty.
  explicit CollisionBuffer(ScratchStack& stack = ScratchStack::Program())
      : scratch_(stack.Take(sizeof(CollisionResult) * kScratchRecords, 16)) {
    Init();
  }
  CollisionBuffer(const CollisionBuffer&) = delete;
  CollisionBuffer& operator=(const CollisionBuffer&) = delete;
  ~CollisionBuffer() { FreeOwn(); }

  // Empties the buffer: no data, count 0, capacity 0; the scratch block
  // stays taken and is used again by the next growth that fits it.
  void Init();

  int32_t Size() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  bool Empty() const { return count_ == 0; }
  const CollisionResult& operator[](int32_t i) const { return data_[i]; }
  CollisionResult& operator[](int32_t i) { return data_[i]; }
  const CollisionResult* begin() const { return data_; }
  const CollisionResult* end() const { return data_ + count_; }
  // Whether the records lie in the scratch block.
  bool InScratchBlock() const { return data_ != nullptr && data_ == scratch_.Data(); }

  void Add(const CollisionResult& record) {
    if (count_ >= capacity_) Grow();
    data_[count_++] = record;
  }
  // Appends a record of default fields and returns it.
  CollisionResult& Append() {
    if (count_ >= capacity_) Grow();
    data_[count_] = CollisionResult();
    return data_[count_++];
  }
  // Keeps the first count records (a larger count changes nothing).
  void Truncate(int32_t count) {
    if (count >= 0 && count < count_) count_ = count;
  }
  void Clear() { count_ = 0; }
  // The mean position of the records first to end - 1 (a range the
  // caller knows is not empty).
  Vector3 AveragePosition(int32_t first, int32_t end) const;

 private:
  // To count + max(1, capacity / 2) records: in the scratch block while
  // that fits it, else from the allocator.
  void Grow();
  void FreeOwn();

  ScratchStack::Block scratch_;
  CollisionResult* data_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

// What a segment test tells a caller for each component the segment
// crosses: first whether the record is kept, then, for a kept one, the
// object, the component and the record; whether to go on with the
// object's other components.
class IntersectionCallback {
 public:
  virtual ~IntersectionCallback() = default;
  // Whether the record joins the results; a rejected one is not told of.
  virtual bool Accept(const CollisionResult& record) { return true; }
  virtual bool OnComponent(const Object& object, int32_t component, const CollisionResult& record) = 0;
};
