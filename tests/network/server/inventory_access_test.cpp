// The checks the server makes before it forwards an item request: the
// roots of the two hierarchies, the reach between them, and another
// player's person deciding about its own inventory.
#include "network/server/inventory_access.h"

#include <gtest/gtest.h>

#include "network/manager/network_component.h"
#include "tests/network/server/request_inventory_fake.h"

namespace inventory_access_test {

using vorn::test::RequestInventoryWorld;
using Kind = RequestInventoryWorld::Kind;

// InventoryAccessChecks decides from three sources: a world that describes objects, a lookup from
// player to person and a lookup from object to owner. The fixture lines its objects up along x,
// with the sender's person at 0, another person at 1, a box at 2 and a far box at 50, each holding
// an item. Tests then change brains, drivers or owners and ask again, and the next call sees the
// change. Brains and owners start out empty, so a test that needs them sets them itself.
constexpr int32_t kSender = 3;
constexpr int32_t kOther = 4;

class InventoryAccessTest : public ::testing::Test {
 protected:
  // checks_ is built before the body fills the world and before the id members declared after it
  // exist. This works because the lookups read me, other and owners_ only when a check calls them.
  InventoryAccessTest()
      : checks_(
            world_,
            [this](int32_t player) {
              // Any other player gets a null id, which is how the tests make a sender without a
              // person, such as 99.
              return player == kSender ? me : player == kOther ? other : NetworkId{};
            },
            [this](const NetworkId& object) -> std::optional<int32_t> {
              const auto found = owners_.find(object.id);
              if (found == owners_.end()) return std::nullopt;
              return found->second;
            }) {
    me = world_.Add(1, Kind::Person, {0, 0, 0});
    myItem = world_.Add(2, Kind::Item, {0, 0, 0}, me);
    other = world_.Add(10, Kind::Person, {1, 0, 0});
    otherItem = world_.Add(11, Kind::Item, {1, 0, 0}, other);
    box = world_.Add(20, Kind::Container, {2, 0, 0});
    boxItem = world_.Add(21, Kind::Item, {2, 0, 0}, box);
    // Two levels down: its parent is boxItem, whose parent is box, so its root is not its direct
    // parent.
    nestedItem = world_.Add(22, Kind::Item, {2, 0, 0}, boxItem);
    farBox = world_.Add(30, Kind::Container, {50, 0, 0});
    farItem = world_.Add(31, Kind::Item, {50, 0, 0}, farBox);
  }

  RequestInventoryWorld world_;
  std::map<int64_t, int32_t> owners_;
  InventoryAccessChecks checks_;

 public:
  // Public because the tables write &InventoryAccessTest::item inside tests, which are derived
  // classes. C++ would not let them form such a pointer to a protected member through the base's
  // name.
  NetworkId me, myItem, other, otherItem, box, boxItem, nestedItem, farBox, farItem;
};

TEST_F(InventoryAccessTest, AccessByRootReachAndTheOtherPersonsBrain) {
  struct Case {
    const char* name;
    NetworkId InventoryAccessTest::*item;
    NetworkId InventoryAccessTest::*target;
    std::optional<IInventoryAccess::BrainFlags> otherBrain;
    bool passes;
  };
  // An empty otherBrain means the other person has no brain, and then reach alone decides.
  // BrainFlags{} is a brain that agrees to nothing, and it refuses in both directions: taking the
  // other's item and putting one's own into the other's inventory.
  const Case cases[] = {
      {"same root", &InventoryAccessTest::nestedItem, &InventoryAccessTest::box, {}, true},
      {"box within reach", &InventoryAccessTest::boxItem, &InventoryAccessTest::me, {}, true},
      {"far box", &InventoryAccessTest::farItem, &InventoryAccessTest::me, {}, false},
      {"other's item, no brain",
       &InventoryAccessTest::otherItem,
       &InventoryAccessTest::me,
       {},
       true},
      {"other's item, brain without flags", &InventoryAccessTest::otherItem,
       &InventoryAccessTest::me, IInventoryAccess::BrainFlags{}, false},
      {"other's item, second flag", &InventoryAccessTest::otherItem, &InventoryAccessTest::me,
       IInventoryAccess::BrainFlags{false, true}, true},
      {"into the other's inventory, brain", &InventoryAccessTest::myItem,
       &InventoryAccessTest::other, IInventoryAccess::BrainFlags{}, false},
      {"a target that is no item: the item must be one",
       &InventoryAccessTest::box,
       &InventoryAccessTest::me,
       {},
       false},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that the flags of one do not carry over to the next.
    world_.brains.clear();
    if (c.otherBrain) world_.brains[other.id] = *c.otherBrain;
    EXPECT_EQ(checks_.CanAccessItem(kSender, this->*c.item, this->*c.target), c.passes) << c.name;
  }
  EXPECT_FALSE(checks_.CanAccessItem(kSender, NetworkId{1000, 999}, me)) << "unknown item";
}

TEST_F(InventoryAccessTest, OwnInventoryIsTheSendersPersonsTreeOnly) {
  struct Case {
    const char* name;
    NetworkId InventoryAccessTest::*item;
    bool own;
  };
  // The sender's person is the root of its own tree but does not count as an item in it. Reach
  // plays no part: boxItem is only 2 away and is still not own.
  const Case cases[] = {
      {"my item", &InventoryAccessTest::myItem, true},
      {"my person itself", &InventoryAccessTest::me, false},
      {"the other's item", &InventoryAccessTest::otherItem, false},
      {"a box's item within reach", &InventoryAccessTest::boxItem, false},
  };
  for (const Case& c : cases) EXPECT_EQ(checks_.IsInOwnInventory(kSender, this->*c.item), c.own) << c.name;
  EXPECT_FALSE(checks_.IsInOwnInventory(99, myItem)) << "a sender without a person";
  EXPECT_FALSE(checks_.IsInOwnInventory(kSender, NetworkId{1000, 999})) << "unknown item";
}

// What a crafting request may use besides what CanAccessItem lets in.
TEST_F(InventoryAccessTest, HeldOrInReachIsTheOwnTreeOrARootWithinReachOfThePerson) {
  struct Case {
    const char* name;
    NetworkId InventoryAccessTest::*item;
    bool passes;
  };
  // Distance is taken to the root: nestedItem passes through box, 2 away, while farItem fails
  // through farBox, 50 away.
  const Case cases[] = {
      {"my item", &InventoryAccessTest::myItem, true},
      {"a box's item within reach", &InventoryAccessTest::nestedItem, true},
      {"a far box's item", &InventoryAccessTest::farItem, false},
  };
  for (const Case& c : cases) EXPECT_EQ(checks_.IsHeldOrInReach(kSender, this->*c.item), c.passes) << c.name;
  EXPECT_FALSE(checks_.IsHeldOrInReach(99, boxItem)) << "a sender without a person";
  EXPECT_FALSE(checks_.IsHeldOrInReach(kSender, NetworkId{1000, 999})) << "unknown item";
}

TEST_F(InventoryAccessTest, ProxyCargoWithin4HorizontallyAnd100Apart) {
  struct Case {
    Vector3 proxy;
    bool hasProxy;
    Vector3 itemAt;
    bool passes;
  };
  // The limit of 4 is inclusive, as 4.0 passes and 4.01 does not. A proxy at (0, 50, 3) is 3 away
  // horizontally. Without a proxy the distance between the roots decides: 0 passes and 100.1
  // fails.
  const Case cases[] = {
      {{4.0f, 0, 0}, true, {0, 0, 0}, true},     {{4.01f, 0, 0}, true, {0, 0, 0}, false},
      {{0, 50.0f, 3.0f}, true, {0, 0, 0}, true},  // height does not count
      {{0, 0, 0}, false, {0, 0, 0}, true},        // no such proxy
      {{0, 0, 0}, false, {100.1f, 0, 0}, false},  // roots too far apart
  };
  for (const Case& c : cases) {
    RequestInventoryWorld world;
    const NetworkId truck = world.Add(1, Kind::Vehicle, {0, 0, 0});
    const NetworkId item = world.Add(2, Kind::Item, c.itemAt);
    if (c.hasProxy) world.proxies[{truck.id, 1}] = c.proxy;
    // The lookups know no person and no owner, so the answers rest on the positions alone.
    InventoryAccessChecks checks(
        world, [](int32_t) { return NetworkId{}; },
        [](const NetworkId&) { return std::optional<int32_t>(); });
    EXPECT_EQ(checks.CanReachProxyCargo(kSender, item, truck, 1), c.passes)
        << c.proxy.x << "," << c.itemAt.x;
  }
}

TEST_F(InventoryAccessTest, DroppingNeedsOwnershipOrReachAndConsent) {
  // The local player may drop even an item that is out of reach and has no owner.
  EXPECT_TRUE(checks_.CanDropItem(kLocalPlayerId, farItem));
  // Ownership is enough by itself: the same farItem is refused below once the owner is cleared.
  owners_[farItem.id] = kSender;
  EXPECT_TRUE(checks_.CanDropItem(kSender, farItem)) << "own object";
  owners_.clear();
  EXPECT_TRUE(checks_.CanDropItem(kSender, boxItem));
  EXPECT_FALSE(checks_.CanDropItem(kSender, farItem)) << "server's item out of reach";
  // Stricter than CanAccessItem, which lets an item of a person without a brain pass. Dropping
  // needs the brain's consent, given below by its first flag.
  EXPECT_FALSE(checks_.CanDropItem(kSender, otherItem)) << "other person without brain";
  world_.brains[other.id] = {true, false};
  EXPECT_TRUE(checks_.CanDropItem(kSender, otherItem));
  EXPECT_FALSE(checks_.CanDropItem(kOther + 10, boxItem)) << "sender without person";
}

TEST_F(InventoryAccessTest, SwappingNeedsReachAndAccessBothWays) {
  EXPECT_TRUE(checks_.CanSwapItems(kSender, myItem, boxItem));
  EXPECT_FALSE(checks_.CanSwapItems(kSender, myItem, farItem));
  // This stores a brain with no flag set, so the other person refuses although it stands within
  // reach.
  world_.brains[other.id] = {};
  EXPECT_FALSE(checks_.CanSwapItems(kSender, myItem, otherItem));
  EXPECT_FALSE(checks_.CanSwapItems(kSender, myItem, box)) << "a container is no item";
}

TEST_F(InventoryAccessTest, ActingForTheSenderMeansItsPersonOrTheVehicleItDrives) {
  // The car stands where the sender's person stands, so the refusal before drives is set shows
  // that being near it is not enough.
  const NetworkId car = world_.Add(40, Kind::Vehicle, {0, 0, 0});
  EXPECT_TRUE(checks_.ActsForSender(kSender, me));
  EXPECT_FALSE(checks_.ActsForSender(kSender, other));
  EXPECT_FALSE(checks_.ActsForSender(kSender, car));
  world_.drives[me.id] = car;
  EXPECT_TRUE(checks_.ActsForSender(kSender, car));
  EXPECT_FALSE(checks_.ActsForSender(kOther, car));
}

TEST(InventoryAccessStandInTest, TheStandInRefusesEveryCheck) {
  // The person lookup returns an id that is not null, so the refusals come from NoInventoryAccess
  // and not from a sender without a person.
  InventoryAccessChecks checks(
      NoInventoryAccess(),
      [](int32_t) {
        return NetworkId{1000, 1};
      },
      [](const NetworkId&) { return std::optional<int32_t>(); });
  EXPECT_FALSE(checks.CanAccessItem(3, NetworkId{1000, 2}, NetworkId{1000, 1}));
  EXPECT_FALSE(checks.CanSwapItems(3, NetworkId{1000, 2}, NetworkId{1000, 3}));
  EXPECT_FALSE(checks.CanDropItem(3, NetworkId{1000, 2}));
}

}  // namespace inventory_access_test
