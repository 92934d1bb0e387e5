#pragma once
// The contacts of an object's contact level with the ground, and the list
// they are gathered in. The list takes its first block from the program's
// scratch stack, so a ground query allocates nothing in the common case;
// lists are destroyed in the reverse order of their making.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/math/vector3.h"
#include "core/memory/scratch_stack.h"

class Object;
class Texture;

// One contact of one point of a contact level: the surface under it (null
// when the query gave none), the object whose roadway it met (null for the
// terrain and the sea), where it is (a sea contact at the sea's height),
// how deep the point lies under the surface, the surface's slopes, the
// point's and the level's index, and whether the surface is water.
struct GroundContact {
  const Texture* surface = nullptr;
  const Object* object = nullptr;
  Vector3 position;
  float under = 0.0f;
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  int32_t vertex = 0;
  int32_t level = 0;
  int32_t water = 0;
};
static_assert(std::is_trivially_copyable_v<GroundContact>);

class GroundContactBuffer {
 public:
  static constexpr int32_t kScratchContacts = 512;

  // The first block of 512 contacts from the stack (the program's unless
  // one is given).
  explicit GroundContactBuffer(ScratchStack& stack = ScratchStack::Program())
      : scratch_(stack.Take(sizeof(GroundContact) * kScratchContacts, 16)),
        data_(static_cast<GroundContact*>(scratch_.Data())),
        capacity_(kScratchContacts) {}
  GroundContactBuffer(const GroundContactBuffer&) = delete;
  GroundContactBuffer& operator=(const GroundContactBuffer&) = delete;
  ~GroundContactBuffer() { FreeOwn(); }

  int32_t Size() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  const GroundContact& operator[](int32_t i) const { return data_[i]; }
  GroundContact& operator[](int32_t i) { return data_[i]; }
  const GroundContact* begin() const { return data_; }
  const GroundContact* end() const { return data_ + count_; }
  // Whether the contacts still lie in the scratch block.
  bool InScratchBlock() const { return data_ == scratch_.Data(); }

  void Add(const GroundContact& contact) {
    if (count_ >= capacity_) Grow(count_ + 1);
    data_[count_++] = contact;
  }
  // Appends a contact of default fields and returns its index.
  int32_t AddEmpty() {
    if (count_ >= capacity_) Grow(count_ + 1);
    data_[count_] = GroundContact();
    return count_++;
  }
  // Removes count contacts from index on; a range outside the list is
  // reported and changes nothing.
  void Delete(int32_t index, int32_t count = 1);
  // A negative size is reported and changes nothing; a larger one adds
  // default contacts.
  void Resize(int32_t size);
  void Clear() { count_ = 0; }

 private:
  void Grow(int32_t wanted);
  void FreeOwn();

  ScratchStack::Block scratch_;
  GroundContact* data_;
  int32_t count_ = 0;
  int32_t capacity_;
};
