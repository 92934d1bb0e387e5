#pragma once
// The inventory items as far as the game's script classes need them until
// the inventory itself is built: the item from its type, its network class
// test, its switch, and the five plain items that exist so that each kind
// has a native class of its own for its script class to stand on (books,
// compasses, GPS receivers, maps and watches).

#include "entities/entity_ai.h"

class InventoryItem : public EntityAI {
 public:
  // From the type alone: its model, a new object's creation record.
  explicit InventoryItem(EntityAIType* type);
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::InventoryItem || EntityAI::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(InventoryItem); }

  // Whether the item is switched on.
  virtual bool IsOn() const { return on_; }
  // A change of the switch is kept, raises "PowerOn" or "PowerOff", runs
  // the item's own hook and marks the item for its next general update;
  // the state it already has changes nothing.
  void SwitchOn(bool on);
  // Brought to rest on what lies below it (surface_placement.h).
  void PlaceOnSurface(Matrix4& transform, bool roadsOnly) const override;

 protected:
  // What a kind of item does when switched; nothing for a plain one.
  virtual void OnSwitched(bool on) {}

  bool on_ = false;
};

// An item with nothing of its own beyond its class test.
template <NetworkObjectKind kOwnKind>
class PlainInventoryItem final : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == kOwnKind || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(PlainInventoryItem); }
};

using ItemBook = PlainInventoryItem<NetworkObjectKind::ItemBook>;
using ItemCompass = PlainInventoryItem<NetworkObjectKind::ItemCompass>;
using ItemGPS = PlainInventoryItem<NetworkObjectKind::ItemGPS>;
using ItemMap = PlainInventoryItem<NetworkObjectKind::ItemMap>;
using ItemWatch = PlainInventoryItem<NetworkObjectKind::ItemWatch>;
