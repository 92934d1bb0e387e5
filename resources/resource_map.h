#pragma once
// The manager's map of resource objects: the objects sorted by address,
// and an open-addressing set of the named ones keyed by name. Slots are
// empty, used or deleted; the set is rebuilt before an insert once used and
// deleted slots reach half its size (at twice the size when the used ones
// do, and at 8 slots at least), so it grows only with real objects.

#include <cstdint>
#include <span>
#include <vector>

#include "core/zrn/resource_name_ref.h"

namespace zrn {

class ResourceObject;

class ResourceMap {
 public:
  // False when the object is in the map. A name already in the set keeps
  // its first object; the second is only in the array.
  bool Insert(ResourceObject& object);
  // False when the object is not in the map.
  bool Remove(ResourceObject& object);
  bool Contains(const void* object) const;
  ResourceObject* Find(const ResourceNameRef* name) const;
  std::span<ResourceObject* const> Objects() const { return objects_; }
  size_t Size() const { return objects_.size(); }
  void Clear();

  size_t SetSize() const { return slots_.size(); }

 private:
  enum : uint8_t { kEmpty = 0, kUsed = 1, kDeleted = 2 };
  struct Slot {
    ResourceName name;
    ResourceObject* object = nullptr;
    uint8_t state = kEmpty;
  };

  // The slot holding the name, or -1.
  int64_t FindSlot(const ResourceNameRef* name) const;
  void InsertName(const ResourceName& name, ResourceObject& object);
  void Rebuild(size_t size);

  std::vector<ResourceObject*> objects_;
  std::vector<Slot> slots_;
  size_t used_ = 0;
  size_t deleted_ = 0;
};

}  // namespace zrn
