#pragma once
// The inventory questions the server asks before it forwards an item
// request to its own client: where an item's hierarchy ends, what kind of
// object an id names, whether two objects reach each other, whether a
// person lets others into its inventory. The world answers once it has
// inventories; until then the stand-in knows no object, so every check
// refuses.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/math/vector3.h"
#include "network/messages/network_id.h"

class IInventoryAccess {
 public:
  virtual ~IInventoryAccess() = default;

  // The topmost parent of the object (the object itself without a parent);
  // none for an unknown object.
  virtual std::optional<NetworkId> HierarchyRoot(const NetworkId& object) = 0;
  virtual bool IsInventoryItem(const NetworkId& object) = 0;
  virtual bool IsEntity(const NetworkId& object) = 0;
  virtual bool IsInventoryEntity(const NetworkId& object) = 0;
  virtual bool IsPerson(const NetworkId& object) = 0;
  // Whether the two objects' bounding boxes, each widened to hold its
  // position grown by `margin` on every axis, overlap.
  virtual bool IsInReach(const NetworkId& a, const NetworkId& b, float margin) = 0;
  // The two state flags of the person's AI brain; none when it has no brain.
  struct BrainFlags {
    bool first = false;
    bool second = false;
  };
  virtual std::optional<BrainFlags> Brain(const NetworkId& person) = 0;
  virtual std::optional<Vector3> Position(const NetworkId& object) = 0;
  // The position of the target's proxy of that index; none when it has no
  // such proxy.
  virtual std::optional<Vector3> ProxyPosition(const NetworkId& target, int32_t proxy) = 0;
  // The vehicle the person drives; none on foot or as a passenger.
  virtual std::optional<NetworkId> DrivenVehicle(const NetworkId& person) = 0;
  // Whether two items may swap places.
  virtual bool CanSwapEntities(const NetworkId& a, const NetworkId& b) = 0;
};

IInventoryAccess& NoInventoryAccess();

// The checks of the item requests. The sender's person always comes from
// the sender's own player record, never from the message.
class InventoryAccessChecks {
 public:
  static constexpr float kReachMargin = 2.0f;
  static constexpr float kProxyCargoRange = 100.0f;
  static constexpr float kProxyReach = 4.0f;
  // How far from the sender's person an item may be set on the ground:
  // well beyond where a player puts an item down, far short of moving one
  // across the map.
  static constexpr float kGroundPlaceRange = 10.0f;

  // The person of a player (null id: none); the owner of an object's
  // record (none: no record).
  using PersonOf = std::function<NetworkId(int32_t player)>;
  using OwnerOf = std::function<std::optional<int32_t>(const NetworkId& object)>;

  InventoryAccessChecks(IInventoryAccess& world, PersonOf personOf, OwnerOf ownerOf)
      : world_(world), personOf_(std::move(personOf)), ownerOf_(std::move(ownerOf)) {}

  bool CanAccessItem(int32_t sender, const NetworkId& item, const NetworkId& target) const;
  // Whether the item lies in the inventory tree of the sender's own person.
  bool IsInOwnInventory(int32_t sender, const NetworkId& item) const;
  // In that tree, or with the root of its hierarchy within kReachMargin of
  // the sender's person.
  bool IsHeldOrInReach(int32_t sender, const NetworkId& item) const;
  bool CanReachProxyCargo(int32_t sender, const NetworkId& item, const NetworkId& target,
                          int32_t proxy) const;
  bool CanDropItem(int32_t sender, const NetworkId& item) const;
  // A ground place the message names: finite and, horizontally, within
  // kGroundPlaceRange of the sender's person.
  bool CanPlaceOnGround(int32_t sender, const Vector3& at) const;
  bool CanSwapItems(int32_t sender, const NetworkId& first, const NetworkId& second) const;
  // An entity that is no item (a slot's owner): its root must be the
  // sender's person, or within reach of it and not another person who
  // keeps others out.
  bool CanAccessEntity(int32_t sender, const NetworkId& entity) const;

  // Whether the object lies in the inventory of a person other than the
  // sender's who keeps others out.
  bool KeptOut(int32_t sender, const NetworkId& object) const;

  // Whether `actor` is the sender's person or the vehicle that person
  // drives.
  bool ActsForSender(int32_t sender, const NetworkId& actor) const;
  NetworkId PersonOfSender(int32_t sender) const { return personOf_(sender); }

 private:
  // A person other than the sender's lets others in when it has no brain
  // or its brain has one of its two flags set.
  bool PersonAllows(const NetworkId& person) const;
  std::optional<NetworkId> InventoryRoot(const NetworkId& object) const;

  IInventoryAccess& world_;
  PersonOf personOf_;
  OwnerOf ownerOf_;
};
