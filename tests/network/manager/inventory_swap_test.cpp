// Swapping two items on their owner's side: what is refused without any
// change, where each item ends up, and the command the server sends.
#include "network/manager/inventory_swap.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace inventory_swap_test {

// All ids share the first part 7, so the second number alone tells items apart and can serve as
// the key in the maps and sets below.
NetworkId Id(int64_t id) {
  return NetworkId{7, id};
}

// An inventory held in maps, with one location for each item number and sets naming who refuses
// what. Tests arrange it through Place and the public fields. It can be copied, which lets a test
// run several swaps from the same starting point.
class SwapWorld final : public ISwapInventory {
 public:
  // A parent of 0 means none: the location keeps its null parent. Placing an item a second time
  // overwrites its location, which is how the tests move things around.
  void Place(int64_t item, int32_t type, int64_t parent, int32_t row = 0, int32_t col = 0) {
    SwapLocation location;
    location.type = type;
    location.item = Id(item);
    if (parent != 0) location.parent = Id(parent);
    location.row = row;
    location.col = col;
    locations[item] = location;
  }

  // An unknown item and one that lies without a parent give the same answer, nullopt, so a walk up
  // the parents ends at either.
  std::optional<NetworkId> Parent(const NetworkId& item) override {
    const auto found = locations.find(item.id);
    if (found == locations.end() || found->second.parent.IsNull()) return std::nullopt;
    return found->second.parent;
  }
  bool AcceptsSwap(const NetworkId& parent, const NetworkId&, const NetworkId&) override {
    return refusesSwap.count(parent.id) == 0;
  }
  std::optional<SwapLocation> LocationOf(const NetworkId& item) override {
    const auto found = locations.find(item.id);
    if (found == locations.end()) return std::nullopt;
    return found->second;
  }
  bool CanRemoveEntity(const SwapLocation& location) override {
    return stuck.count(location.item.id) == 0;
  }
  bool CanAddEntity(const SwapLocation& location) override {
    // A parent in refusesAdd blocks its cargo and hands, but not a ground location, so the ground
    // remains open as the last resort.
    return refusesAdd.count(location.parent.id) == 0 || location.type == SwapLocation::kGround;
  }
  void RemoveEntity(const SwapLocation& location) override {
    // Between a remove and the matching add the item has no location at all, and LocationOf gives
    // nullopt for it.
    locations.erase(location.item.id);
    ++changes;
  }
  void AddEntity(const SwapLocation& location) override {
    locations[location.item.id] = location;
    ++changes;
  }
  bool ReleasableHands(const SwapLocation& location) override {
    return location.type == SwapLocation::kHands && releasable;
  }
  void ReleaseHands(const NetworkId& person) override { released.push_back(person); }
  // Kept apart from locations and not counted in changes, so a test can tell a network copy from a
  // real move.
  void SetInventoryLocationCopy(const NetworkId& item, const SwapLocation& location) override {
    copies[item.id] = location;
  }
  Vector3 Position(const NetworkId& item) override {
    // x is the item's own number, so item 11 lies at x = 11 and a test can see whose position was
    // used.
    return {static_cast<float>(item.id), 0.0f, 0.0f};
  }
  Quaternion Orientation(const NetworkId&) override { return {0.0f, 1.0f, 0.0f, 0.0f}; }
  bool GatherInventoryLocations(const NetworkId& entity, const NetworkId& item, int32_t mask,
                                std::vector<SwapLocation>& out) override {
    EXPECT_EQ(mask, kGatherMask);
    // Noted before the lookup, so parents that offer no place appear in the order too.
    gathered.push_back(entity.id);
    const auto found = free.find(entity.id);
    if (found == free.end()) return false;
    for (SwapLocation location : found->second) {
      // The places in free name no item. Each copy gets the asked one, and the stored place stays
      // as it was.
      location.item = item;
      out.push_back(location);
    }
    return true;
  }
  // The tests run as the server, so a swap that succeeds is expected to leave a command behind.
  bool IsServer() override { return true; }
  void SendSwapCommand(const SwapLocation& fromA, const SwapLocation& toA,
                       const SwapLocation& fromB, const SwapLocation& toB) override {
    commands.push_back({fromA, toA, fromB, toB});
  }

  std::map<int64_t, SwapLocation> locations;
  // The first two hold the numbers of parents, stuck those of items.
  std::set<int64_t> refusesSwap, refusesAdd, stuck;
  std::map<int64_t, std::vector<SwapLocation>> free;
  bool releasable = false;
  int changes = 0;
  std::vector<NetworkId> released;
  std::map<int64_t, SwapLocation> copies;
  std::vector<int64_t> gathered;
  std::vector<std::vector<SwapLocation>> commands;
};

constexpr int64_t kBox1 = 1, kBox2 = 2, kPack = 3, kA = 10, kB = 11;

class InventorySwapTest : public ::testing::Test {
 protected:
  // A and B get four different row and column numbers, so a place taken from the wrong item is
  // noticed. kPack is not placed here; the tests that need it do so.
  InventorySwapTest() {
    world.Place(kBox1, SwapLocation::kGround, 0);
    world.Place(kBox2, SwapLocation::kGround, 0);
    world.Place(kA, SwapLocation::kCargo, kBox1, 1, 2);
    world.Place(kB, SwapLocation::kCargo, kBox2, 3, 4);
  }
  SwapWorld world;
  // Works on this fixture's world itself, so world must be declared first. A test that uses a
  // copied world builds its own InventorySwap for it.
  InventorySwap swap{world};
};

TEST_F(InventorySwapTest, EachItemTakesTheOthersPlaceAndTheServerTellsTheClients) {
  ASSERT_TRUE(swap.SwapItems(Id(kA), Id(kB)));
  EXPECT_EQ(world.locations[kA].parent, Id(kBox2));
  EXPECT_EQ(world.locations[kA].row, 3);
  EXPECT_EQ(world.locations[kB].parent, Id(kBox1));
  EXPECT_EQ(world.locations[kB].col, 2);
  ASSERT_EQ(world.commands.size(), 1u);
  // A command holds A's old place, A's new place, B's old place and B's new place at 0 to 3, so
  // index 1 must name the second box and index 3 the first.
  EXPECT_EQ(world.commands[0][0].item, Id(kA));
  EXPECT_EQ(world.commands[0][1].parent, Id(kBox2));
  EXPECT_EQ(world.commands[0][3].parent, Id(kBox1));
}

TEST_F(InventorySwapTest, RefusedSwapsChangeNothing) {
  struct Case {
    const char* what;
    int64_t a, b;
    std::function<void(SwapWorld&)> arrange;
  };
  const std::vector<Case> cases = {
      {"the same item", kA, kA, [](SwapWorld&) {}},
      {"neither has a parent", kBox1, kBox2, [](SwapWorld&) {}},
      {"A is B's parent", kA, kB, [](SwapWorld& w) { w.Place(kB, SwapLocation::kCargo, kA); }},
      {"B is below A", kB, kA,
       [](SwapWorld& w) {
         // B sits in the pack and the pack in A, so a check of B's direct parent alone would miss
         // this one.
         w.Place(kPack, SwapLocation::kCargo, kA);
         w.Place(kB, SwapLocation::kCargo, kPack);
       }},
      {"B's parent refuses A", kA, kB, [](SwapWorld& w) { w.refusesSwap.insert(kBox2); }},
      {"B cannot be removed", kA, kB, [](SwapWorld& w) { w.stuck.insert(kB); }},
      {"an unknown item", kA, 99, [](SwapWorld&) {}},
  };
  for (const Case& c : cases) {
    // Each case arranges its own copy, so a refusal set up for one case does not reach the next.
    SwapWorld fresh = world;
    c.arrange(fresh);
    const auto before = fresh.locations;
    InventorySwap refused(fresh);
    EXPECT_FALSE(refused.SwapItems(Id(c.a), Id(c.b))) << c.what;
    // The counter also catches an item that was taken out and put back, which the final places
    // would hide.
    EXPECT_EQ(fresh.changes, 0) << c.what;
    EXPECT_TRUE(fresh.commands.empty()) << c.what;
  }
}

TEST_F(InventorySwapTest, BGoesToTheFirstFreePlaceUpTheParentsElseToTheGround) {
  // A's box refuses B; the box gathers nothing, its carrier has a place.
  world.Place(kPack, SwapLocation::kGround, 0);
  world.Place(kBox1, SwapLocation::kCargo, kPack, 0, 0);
  world.Place(kA, SwapLocation::kCargo, kBox1, 1, 2);
  // B cannot take A's place at 1, 2 in the box, so the search goes up: the box has no entry in
  // free, and the pack, its parent, offers 5, 6.
  world.refusesAdd.insert(kBox1);
  SwapLocation place;
  place.type = SwapLocation::kCargo;
  place.parent = Id(kPack);
  place.row = 5;
  place.col = 6;
  world.free[kPack] = {place};
  // Copied before the first swap, so the second half starts from the same arrangement and with
  // nothing gathered.
  SwapWorld noPlace = world;

  ASSERT_TRUE(swap.SwapItems(Id(kA), Id(kB)));
  EXPECT_EQ(world.gathered, (std::vector<int64_t>{kBox1, kPack}));
  EXPECT_EQ(world.locations[kB].parent, Id(kPack));
  EXPECT_EQ(world.locations[kB].row, 5);

  // Nowhere up the parents: B lies on the ground where it is.
  noPlace.free.clear();
  InventorySwap toGround(noPlace);
  ASSERT_TRUE(toGround.SwapItems(Id(kA), Id(kB)));
  EXPECT_EQ(noPlace.locations[kB].type, SwapLocation::kGround);
  EXPECT_TRUE(noPlace.locations[kB].parent.IsNull());
  // SwapWorld places an item at its own number, so x = 11 shows that B lies at its own position
  // and not at A's.
  EXPECT_FLOAT_EQ(noPlace.locations[kB].pos.x, static_cast<float>(kB));
}

TEST_F(InventorySwapTest, ItemsInReleasedHandsOnlyGetTheirNetworkCopy) {
  // The second box plays the person: it is B's parent, and so the one whose hands must be reported
  // as released.
  world.Place(kB, SwapLocation::kHands, kBox2);
  world.releasable = true;
  ASSERT_TRUE(swap.SwapItems(Id(kA), Id(kB)));
  EXPECT_EQ(world.released, (std::vector<NetworkId>{Id(kBox2)}));
  // B was in released hands: its new place is only its network copy.
  ASSERT_EQ(world.copies.count(kB), 1u);
  EXPECT_EQ(world.copies[kB].parent, Id(kBox1));
  // A came from cargo, so it is really moved and takes over B's place in the hands.
  EXPECT_EQ(world.locations[kA].type, SwapLocation::kHands);
}

}  // namespace inventory_swap_test
