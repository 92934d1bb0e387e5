/*
 * Decides whether a sender may act on an item, an entity or a ground place by combining the
 * world's answers with two lookups: a player's person and an object's owner. Many checks first
 * reduce ids to the roots of their hierarchies, then weigh whether a root is the sender's own
 * person, whether another person allows access, and whether the roots reach each other. The checks
 * cache nothing, so each call asks the world again and its answer holds only for that moment. The
 * world is held by reference and must outlive the checks.
 */
#include "network/server/inventory_access.h"

#include <cmath>

#include "app/app_links.h"
#include "core/math/vector3.h"
#include "network/manager/network_component.h"
#include "network/server/game_services.h"

namespace {

class StandInInventoryAccess final : public IInventoryAccess {
 public:
  std::optional<NetworkId> HierarchyRoot(const NetworkId&) override {
    Report();
    return std::nullopt;
  }
  bool IsInventoryItem(const NetworkId&) override { return Report(); }
  bool IsEntity(const NetworkId&) override { return Report(); }
  bool IsInventoryEntity(const NetworkId&) override { return Report(); }
  bool IsPerson(const NetworkId&) override { return Report(); }
  bool IsInReach(const NetworkId&, const NetworkId&, float) override { return Report(); }
  std::optional<BrainFlags> Brain(const NetworkId&) override {
    Report();
    return std::nullopt;
  }
  std::optional<Vector3> Position(const NetworkId&) override {
    Report();
    return std::nullopt;
  }
  std::optional<Vector3> ProxyPosition(const NetworkId&, int32_t) override {
    Report();
    return std::nullopt;
  }
  std::optional<NetworkId> DrivenVehicle(const NetworkId&) override {
    Report();
    return std::nullopt;
  }
  bool CanSwapEntities(const NetworkId&, const NetworkId&) override { return Report(); }

 private:
  // Returning false lets the yes-or-no questions report and refuse in one expression.
  static bool Report() {
    ReportMissingStep("Answer an inventory access check");
    return false;
  }
};

}  // namespace

IInventoryAccess& NoInventoryAccess() {
  static StandInInventoryAccess access;
  return access;
}

IInventoryAccess& ServerGameServices::Inventory() const {
  return inventory ? *inventory : NoInventoryAccess();
}

// An unknown object and a root that is no inventory entity both give none, so callers need a
// single test for the two.
std::optional<NetworkId> InventoryAccessChecks::InventoryRoot(const NetworkId& object) const {
  const std::optional<NetworkId> root = world_.HierarchyRoot(object);
  if (!root || !world_.IsInventoryEntity(*root)) return std::nullopt;
  return root;
}

// A missing brain allows access, while a brain with both flags clear refuses it. The sender is not
// known here, so callers rule out the sender's own person first.
bool InventoryAccessChecks::PersonAllows(const NetworkId& person) const {
  const std::optional<IInventoryAccess::BrainFlags> brain = world_.Brain(person);
  return !brain || brain->first || brain->second;
}

bool InventoryAccessChecks::CanAccessItem(int32_t sender, const NetworkId& item,
                                          const NetworkId& target) const {
  if (item.IsNull() || target.IsNull()) return false;
  if (!world_.IsInventoryItem(item) || !world_.IsEntity(target)) return false;
  const std::optional<NetworkId> itemRoot = InventoryRoot(item);
  const std::optional<NetworkId> targetRoot = InventoryRoot(target);
  if (!itemRoot || !targetRoot) return false;
  // This id is null for a sender without a person; any root that is a person then counts as
  // somebody else's.
  const NetworkId own = personOf_(sender);
  if (*itemRoot != own && world_.IsPerson(*itemRoot)) return PersonAllows(*itemRoot);
  if (*targetRoot != own && world_.IsPerson(*targetRoot)) return PersonAllows(*targetRoot);
  // Two objects under one root need no reach question. Otherwise reach is measured between the two
  // roots, not from the sender.
  return *itemRoot == *targetRoot || world_.IsInReach(*itemRoot, *targetRoot, kReachMargin);
}

bool InventoryAccessChecks::IsInOwnInventory(int32_t sender, const NetworkId& item) const {
  if (item.IsNull()) return false;
  const NetworkId own = personOf_(sender);
  const std::optional<NetworkId> root = InventoryRoot(item);
  // The last comparison keeps the person itself from counting as an item in its own inventory,
  // since an object without a parent is its own root.
  return !own.IsNull() && root && *root == own && *root != item;
}

bool InventoryAccessChecks::IsHeldOrInReach(int32_t sender, const NetworkId& item) const {
  if (IsInOwnInventory(sender, item)) return true;
  const NetworkId own = personOf_(sender);
  const std::optional<NetworkId> root = InventoryRoot(item);
  return !own.IsNull() && root && world_.IsInReach(*root, own, kReachMargin);
}

bool InventoryAccessChecks::CanReachProxyCargo(int32_t, const NetworkId& item,
                                               const NetworkId& target, int32_t proxy) const {
  if (item.IsNull() || target.IsNull()) return false;
  if (!world_.IsInventoryItem(item) || !world_.IsInventoryEntity(target)) return false;
  // The plain hierarchy root is used here, so an item whose root is no inventory entity can still
  // be judged by distance.
  const std::optional<NetworkId> itemRoot = world_.HierarchyRoot(item);
  const std::optional<NetworkId> targetRoot = world_.HierarchyRoot(target);
  if (!itemRoot || !targetRoot) return false;
  if (*itemRoot == *targetRoot) return true;
  const std::optional<Vector3> itemAt = world_.Position(*itemRoot);
  const std::optional<Vector3> targetAt = world_.Position(*targetRoot);
  if (!itemAt || !targetAt) return false;
  // Squares are compared to spare a square root: roots 60 m and 80 m apart on the two ground axes
  // give 3600 + 6400 = 10000, which is exactly the limit and still passes.
  if (HorizontalDistanceSquared(*itemAt, *targetAt) > kProxyCargoRange * kProxyCargoRange)
    return false;
  const std::optional<Vector3> proxyAt = world_.ProxyPosition(target, proxy);
  // When the target has no proxy of that index, the wider range above has already settled the
  // answer.
  if (!proxyAt) return true;
  return HorizontalDistanceSquared(*proxyAt, *itemAt) <= kProxyReach * kProxyReach;
}

bool InventoryAccessChecks::CanPlaceOnGround(int32_t sender, const Vector3& at) const {
  // Height is left out of the distance below, so this line alone refuses an infinite or NaN y.
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return false;
  const NetworkId person = personOf_(sender);
  if (person.IsNull()) return false;
  const std::optional<Vector3> personAt = world_.Position(person);
  return personAt && HorizontalDistanceSquared(*personAt, at) <= kGroundPlaceRange * kGroundPlaceRange;
}

bool InventoryAccessChecks::CanDropItem(int32_t sender, const NetworkId& item) const {
  if (item.IsNull()) return false;
  // An object without a record counts as owned by the local player, which brings it under the
  // reach test further down.
  const int32_t owner = ownerOf_(item).value_or(kLocalPlayerId);
  // The local player and the owner pass before any person or root is looked up, so they need
  // neither.
  if (sender == kLocalPlayerId || sender == owner) return true;
  const NetworkId own = personOf_(sender);
  if (own.IsNull()) return false;
  const std::optional<NetworkId> root = InventoryRoot(item);
  if (!root) return false;
  if (owner == kLocalPlayerId && !world_.IsInReach(*root, own, kReachMargin)) return false;
  if (!world_.IsPerson(*root) || *root == own) return true;
  // Stricter than PersonAllows: here another person without a brain refuses, so the two must not
  // be swapped for each other.
  const std::optional<IInventoryAccess::BrainFlags> brain = world_.Brain(*root);
  return brain && (brain->first || brain->second);
}

bool InventoryAccessChecks::CanSwapItems(int32_t sender, const NetworkId& first,
                                         const NetworkId& second) const {
  if (first.IsNull() || second.IsNull()) return false;
  if (!world_.IsInventoryItem(first) || !world_.IsInventoryItem(second)) return false;
  const std::optional<NetworkId> firstRoot = InventoryRoot(first);
  const std::optional<NetworkId> secondRoot = InventoryRoot(second);
  if (!firstRoot || !secondRoot) return false;
  if (*firstRoot != *secondRoot && !world_.IsInReach(*firstRoot, *secondRoot, kReachMargin))
    return false;
  // Each item is checked against the root it would move to, and both directions are needed. With
  // the first item on person A and the second on person B, neither the sender's, the first call
  // asks A and the second asks B, and both must allow it.
  return CanAccessItem(sender, first, *secondRoot) && CanAccessItem(sender, second, *firstRoot);
}

// False also covers a null id and an object without an inventory root, so it means only that no
// person is known to keep the sender out; it does not grant access by itself.
bool InventoryAccessChecks::KeptOut(int32_t sender, const NetworkId& object) const {
  if (object.IsNull()) return false;
  const std::optional<NetworkId> root = InventoryRoot(object);
  return root && *root != personOf_(sender) && world_.IsPerson(*root) && !PersonAllows(*root);
}

bool InventoryAccessChecks::ActsForSender(int32_t sender, const NetworkId& actor) const {
  const NetworkId own = personOf_(sender);
  // Null ids are refused first, because a sender without a person would otherwise match a null
  // actor in the next comparison.
  if (own.IsNull() || actor.IsNull()) return false;
  if (actor == own) return true;
  const std::optional<NetworkId> vehicle = world_.DrivenVehicle(own);
  return vehicle && *vehicle == actor;
}

bool InventoryAccessChecks::CanAccessEntity(int32_t sender, const NetworkId& entity) const {
  const NetworkId own = personOf_(sender);
  if (entity.IsNull() || own.IsNull() || !world_.IsEntity(entity)) return false;
  const std::optional<NetworkId> root = world_.HierarchyRoot(entity);
  if (!root) return false;
  if (*root == own) return true;
  // Consent alone is not enough here: a person who allows access must also pass the reach test
  // below. The sender's own person has already returned, so neither question is asked about it.
  if (world_.IsPerson(*root) && !PersonAllows(*root)) return false;
  return world_.IsInReach(*root, own, kReachMargin);
}
