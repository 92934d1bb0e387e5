#pragma once
// The weapon or magazine items one crew position holds (the driver
// position of a vehicle, or a turret), in the order they were added:
// what both positions' weapons holders do to their lists. Removed items
// that the holder deletes are marked for deletion; a removed item whose
// hierarchy parent is the vehicle is detached from it.

#include <functional>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"

class EntityAI;
class Entity;

class HeldItems {
 public:
  using Predicate = std::function<bool(EntityAI& item)>;

  HeldItems();
  ~HeldItems();
  HeldItems(const HeldItems&) = delete;
  HeldItems& operator=(const HeldItems&) = delete;

  int32_t Size() const { return items_.Size(); }
  EntityAI* Get(int32_t index) const { return items_[index].Get(); }
  bool Contains(const EntityAI& item) const;

  // Shrinks the storage to the count.
  void Compact();
  // True at the first item the predicate accepts.
  bool ForEach(const Predicate& predicate) const;
  void Add(EntityAI& item);
  // False when the item is not held.
  bool Remove(EntityAI& item, const Entity& vehicle);
  // Removes and deletes the first item whose type name matches, ignoring case.
  bool RemoveByName(const char* typeName, const Entity& vehicle);
  // From the last item to the first, removes and deletes each item the
  // predicate accepts: the items not yet visited keep their places.
  void RemoveIf(const Predicate& predicate, const Entity& vehicle);
  void RemoveAll(const Entity& vehicle);

 private:
  // Takes the item out of the list and off the vehicle.
  void Detach(int32_t index, const Entity& vehicle);

  AutoArray<Ref<EntityAI>> items_;
};
