/*
 * Keeps a vector sorted by address, which decides membership, and beside it a hash set that finds
 * an object by name. Insert and Remove change the vector first and touch the set only for named
 * objects, while Find uses the set alone. The map takes no lock and holds plain pointers, so
 * callers must serialise changes and remove an object before it is destroyed.
 */
#include "resources/resource_map.h"

#include <algorithm>
#include <functional>

#include "resources/resource_names.h"
#include "resources/resource_object.h"

namespace zrn {
namespace {

auto AddressPosition(const std::vector<ResourceObject*>& objects, const void* object) {
  return std::lower_bound(objects.begin(), objects.end(), object,
                          [](const ResourceObject* entry, const void* key) {
                            // std::less orders unrelated pointers totally, which the built-in
                            // operator does not promise.
                            return std::less<const void*>()(entry, key);
                          });
}

}  // namespace

bool ResourceMap::Insert(ResourceObject& object) {
  const auto position = AddressPosition(objects_, &object);
  if (position != objects_.end() && *position == &object) return false;
  objects_.insert(position, &object);
  if (!object.Name().IsNull()) InsertName(object.Name(), object);
  return true;
}

bool ResourceMap::Remove(ResourceObject& object) {
  const auto position = AddressPosition(objects_, &object);
  if (position == objects_.end() || *position != &object) return false;
  objects_.erase(position);
  if (object.Name().IsNull()) return true;
  const int64_t slot = FindSlot(object.Name().Get());
  // An object whose name was already taken is in the vector only, so the slot is cleared just when
  // it holds this very object.
  if (slot >= 0 && slots_[static_cast<size_t>(slot)].object == &object) {
    Slot& removed = slots_[static_cast<size_t>(slot)];
    removed.name.Reset();
    removed.object = nullptr;
    // Not kEmpty: a search stops at an empty slot and would miss names whose probes once passed
    // over this one.
    removed.state = kDeleted;
    --used_;
    ++deleted_;
  }
  return true;
}

bool ResourceMap::Contains(const void* object) const {
  const auto position = AddressPosition(objects_, object);
  return position != objects_.end() && *position == object;
}

ResourceObject* ResourceMap::Find(const ResourceNameRef* name) const {
  const int64_t slot = FindSlot(name);
  return slot >= 0 ? slots_[static_cast<size_t>(slot)].object : nullptr;
}

void ResourceMap::Clear() {
  objects_.clear();
  slots_.clear();
  used_ = 0;
  deleted_ = 0;
}

// The set's size is 8 times a power of two: "modulo the size" is a mask,
// and the odd step visits every slot.
int64_t ResourceMap::FindSlot(const ResourceNameRef* name) const {
  if (name == nullptr || slots_.empty()) return -1;
  const size_t size = slots_.size();
  const size_t mask = size - 1;
  const uint32_t hash = ResourceNameHash(name->Id());
  size_t at = hash & mask;
  // With 8 slots and hash 13 the start is 5 and the step 27 & 7 = 3, so the probes go 5, 0, 3, 6
  // and on.
  const size_t step = (2 * static_cast<size_t>(hash) + 1) & mask;
  for (size_t probes = 0; probes < size; ++probes) {
    const Slot& slot = slots_[at];
    if (slot.state == kEmpty) return -1;
    if (slot.state == kUsed && ResourceNameEquals(slot.name.Get(), name) == 0)
      return static_cast<int64_t>(at);
    at = (at + step) & mask;
  }
  return -1;
}

void ResourceMap::InsertName(const ResourceName& name, ResourceObject& object) {
  const size_t size = slots_.size();
  if (used_ + deleted_ >= size / 2) {
    const size_t doubled = size * 2;
    // With 8 slots, 3 used and 1 deleted rebuild at 8, dropping the deleted mark; 4 used go to 16.
    // Either way unused slots remain, so the probe loop below ends.
    Rebuild(used_ < size / 2 ? size : (doubled < 10 ? 8 : doubled));
  }
  if (FindSlot(name.Get()) >= 0) return;
  const uint32_t hash = ResourceNameHash(name.Id());
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  const size_t step = (2 * static_cast<size_t>(hash) + 1) & mask;
  while (slots_[at].state == kUsed) at = (at + step) & mask;
  if (slots_[at].state == kDeleted) --deleted_;
  slots_[at] = Slot{name, &object, kUsed};
  ++used_;
}

void ResourceMap::Rebuild(size_t size) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(size, Slot{});
  used_ = 0;
  deleted_ = 0;
  for (Slot& slot : old) {
    if (slot.state != kUsed) continue;
    const uint32_t hash = ResourceNameHash(slot.name.Id());
    const size_t mask = size - 1;
    size_t at = hash & mask;
    const size_t step = (2 * static_cast<size_t>(hash) + 1) & mask;
    while (slots_[at].state == kUsed) at = (at + step) & mask;
    // The hash is taken before this move, which may leave the old name empty.
    slots_[at] = std::move(slot);
    ++used_;
  }
}

}  // namespace zrn
