#pragma once
// Where an item is: on the ground at a transform, in a parent's attachment
// slot, cargo cell or proxy cargo cell, in a person's hands or in a
// vehicle's crew position. Every inventory move is a pair of these, and
// every AI entity keeps its current one. The parent and the item are held
// by links, not counted references: a record may outlive its entities and
// then reads them as gone. Code that needs them alive across a call keeps
// its own references for the call.

#include <cstdint>

#include "core/math/quaternion.h"
#include "core/math/vector3.h"
#include "network/manager/inventory_location.h"
#include "objects/object_link.h"

class EntityAI;
struct Matrix4;

// A link to an AI entity that reads null once the entity is gone.
class EntityAILink {
 public:
  EntityAILink() = default;
  // Made from an entity wherever a location names one.
  EntityAILink(EntityAI* entity);  // NOLINT(google-explicit-constructor)
  // A link already naming that entity stays as it is: a location rewritten
  // for the same parent or item takes and drops no count.
  EntityAILink& operator=(EntityAI* entity);

  EntityAI* Get() const;
  bool IsNull() const { return Get() == nullptr; }
  EntityAI* operator->() const { return Get(); }
  EntityAI& operator*() const { return *Get(); }

 private:
  ObjectLink link_;
};

// The wire-side fields (type, slot, pxy, row, col, pos) come from
// InventoryPlace, which a location converts to by slicing and from by
// FromPlace.
struct InventoryLocation : InventoryPlace {
  EntityAILink parent;
  EntityAILink item;
  Quaternion dir{0.0f, 0.0f, 0.0f, 1.0f};

  static InventoryLocation FromPlace(const InventoryPlace& place, EntityAI* parent, EntityAI* item,
                                     const Quaternion& orientation = Quaternion{});
  const InventoryPlace& Place() const { return *this; }

  // The place of each kind; every index the kind does not use is -1.
  void SetGround(EntityAI* what, const Matrix4& transform);
  void SetAttachment(EntityAI* owner, EntityAI* what, int32_t slotId);
  void SetCargo(EntityAI* owner, EntityAI* what, int32_t atRow, int32_t atCol);
  void SetHands(EntityAI* person, EntityAI* what);
  void SetProxyCargo(EntityAI* owner, EntityAI* what, int32_t proxy, int32_t atRow, int32_t atCol);

  // Complete for its type with both links resolving where the type needs
  // them; an attachment without a slot only for a magazine, which the
  // weapons layer tells.
  bool IsValid() const;
  // The same with the caller's word on whether the item is a magazine.
  bool IsValid(bool itemIsMagazine) const;
  // Valid, and the item's hierarchy parent is the location's parent (or
  // neither has one).
  bool IsConsistent(bool itemIsMagazine) const;

  // Same type, parent, item, slot, row and column; on the ground positions
  // closer than 0.1, in proxy cargo the same proxy too (cells of two proxy
  // cargos are different places). The orientation is never compared.
  bool operator==(const InventoryLocation& other) const;
};
