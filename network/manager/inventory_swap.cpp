/*
 * Exchanges the places of two items through the ISwapInventory interface, which answers every
 * question about the world and carries out every change. SwapItems makes its checks before
 * anything moves, then ComputeSwap takes B out, puts A in B's place and finds a place for B.
 * FindPlace helps when A's old place will not take B.
 */
#include "network/manager/inventory_swap.h"

#include "app/app_links.h"

namespace {

// Every call reports the missing step and answers with a refusal or an empty value, so a swap
// through it ends before anything moves.
class NoInventories final : public ISwapInventory {
 public:
  std::optional<NetworkId> Parent(const NetworkId&) override { return Missing<NetworkId>(); }
  bool AcceptsSwap(const NetworkId&, const NetworkId&, const NetworkId&) override {
    return Refuse();
  }
  std::optional<SwapLocation> LocationOf(const NetworkId&) override {
    return Missing<SwapLocation>();
  }
  bool CanRemoveEntity(const SwapLocation&) override { return Refuse(); }
  bool CanAddEntity(const SwapLocation&) override { return Refuse(); }
  void RemoveEntity(const SwapLocation&) override { Refuse(); }
  void AddEntity(const SwapLocation&) override { Refuse(); }
  bool ReleasableHands(const SwapLocation&) override { return Refuse(); }
  void ReleaseHands(const NetworkId&) override { Refuse(); }
  void SetInventoryLocationCopy(const NetworkId&, const SwapLocation&) override { Refuse(); }
  Vector3 Position(const NetworkId&) override {
    Refuse();
    return {0.0f, 0.0f, 0.0f};
  }
  Quaternion Orientation(const NetworkId&) override {
    Refuse();
    return {};
  }
  bool GatherInventoryLocations(const NetworkId&, const NetworkId&, int32_t,
                                std::vector<SwapLocation>&) override {
    return Refuse();
  }
  bool IsServer() override { return Refuse(); }
  void SendSwapCommand(const SwapLocation&, const SwapLocation&, const SwapLocation&,
                       const SwapLocation&) override {
    Refuse();
  }

 private:
  static bool Refuse() {
    ReportMissingStep("Swap two items of an inventory");
    return false;
  }
  template <class T>
  static std::optional<T> Missing() {
    Refuse();
    return std::nullopt;
  }
};

// Parents nest only so deep; a longer chain is a loop.
constexpr int kMaxDepth = 64;

}  // namespace

ISwapInventory& NoSwapInventory() {
  static NoInventories inventories;
  return inventories;
}

// Starts at the item's parent, so an item is not its own ancestor by itself. The walk gives up
// after 64 levels, which keeps a loop of parents from hanging it.
bool InventorySwap::IsAncestor(const NetworkId& ancestor, const NetworkId& item) {
  std::optional<NetworkId> at = world_.Parent(item);
  for (int depth = 0; at && depth < kMaxDepth; ++depth) {
    if (*at == ancestor) return true;
    at = world_.Parent(*at);
  }
  return false;
}

bool InventorySwap::SwapItems(const NetworkId& a, const NetworkId& b) {
  if (a.IsNull() || b.IsNull() || a == b) return false;
  const std::optional<NetworkId> parentA = world_.Parent(a);
  const std::optional<NetworkId> parentB = world_.Parent(b);
  // At least one of the two must lie in a parent; two loose items are not swapped.
  if (!parentA && !parentB) return false;
  // Otherwise a container could end up inside itself.
  if (IsAncestor(a, b) || IsAncestor(b, a)) return false;
  if (parentB && !world_.AcceptsSwap(*parentB, a, b)) return false;
  const std::optional<SwapLocation> la = world_.LocationOf(a);
  const std::optional<SwapLocation> lb = world_.LocationOf(b);
  if (!la || !lb) return false;
  if (!world_.CanRemoveEntity(*la) || !world_.CanRemoveEntity(*lb)) return false;
  return ComputeSwap(*la, *lb);
}

// Climbs from `start` towards the outermost parent. The result is a default location when nothing
// is found, which the caller detects with IsValid.
SwapLocation InventorySwap::FindPlace(const NetworkId& start, const NetworkId& item) {
  std::optional<NetworkId> level = start.IsNull() ? std::nullopt : std::optional(start);
  std::vector<SwapLocation> candidates;
  for (int depth = 0; level && depth < kMaxDepth; ++depth) {
    candidates.clear();
    candidates.reserve(ISwapInventory::kGatherCapacity);
    const bool gathered =
        world_.GatherInventoryLocations(*level, item, ISwapInventory::kGatherMask, candidates);
    // The gathering call appends to the vector, and the reserve above does not limit it, so the
    // list is cut here.
    if (candidates.size() > ISwapInventory::kGatherCapacity)
      candidates.resize(ISwapInventory::kGatherCapacity);
    if (gathered) {
      for (const SwapLocation& candidate : candidates) {
        if (world_.CanAddEntity(candidate)) return candidate;
      }
      // A level that gathered locations ends the search even if none can take the item; only a
      // level that gathered none passes it on to its parent.
      return {};
    }
    level = world_.Parent(*level);
  }
  return {};
}

bool InventorySwap::ComputeSwap(const SwapLocation& la, const SwapLocation& lb) {
  const NetworkId a = la.item;
  const NetworkId b = lb.item;

  // A goes where B was; on the ground it keeps its own orientation.
  SwapLocation da = lb;
  da.item = a;
  if (da.type == SwapLocation::kGround) da.orientation = world_.Orientation(a);

  // Remembered because the hands are released below, while the choice is needed again when B is
  // put down.
  const bool bInReleasedHands = world_.ReleasableHands(lb);
  if (bInReleasedHands) {
    // B leaves before A arrives, so that its place is free.
    world_.ReleaseHands(lb.parent);
  } else {
    world_.RemoveEntity(lb);
  }
  if (world_.ReleasableHands(la)) {
    world_.ReleaseHands(la.parent);
    // Released hands take the place of the removal, and the new location is then set directly
    // instead of going through AddEntity.
    world_.SetInventoryLocationCopy(a, da);
  } else {
    world_.RemoveEntity(la);
    world_.AddEntity(da);
  }

  // B goes where A was, or to the first free place from A's former parent
  // up, or to the ground where it is.
  SwapLocation db = la;
  db.item = b;
  if (db.type == SwapLocation::kGround) db.orientation = world_.Orientation(b);
  // Asked only after A has moved, so the answer reflects the place A left. With A from a cargo
  // cell too small for B, the search starts at that cargo's owner.
  if (!world_.CanAddEntity(db)) db = FindPlace(la.parent, b);
  if (!db.IsValid()) {
    db.Clear();
    db.type = SwapLocation::kGround;
    db.item = b;
    db.pos = world_.Position(b);
    db.orientation = world_.Orientation(b);
  }
  if (!db.IsValid()) return false;
  if (bInReleasedHands) {
    world_.SetInventoryLocationCopy(b, db);
  } else {
    world_.AddEntity(db);
  }
  // `la` and `lb` are still the places before the swap, so the command carries the old and new
  // place of both items.
  if (world_.IsServer() && la.IsValid() && da.IsValid() && lb.IsValid() && db.IsValid())
    world_.SendSwapCommand(la, da, lb, db);
  return true;
}
