// The loot manager's listings of its static groups and their CSV lines.

#include "economy/economy_debug/economy_debug.h"
#include "economy/loot_groups.h"
#include "economy/loot_manager.h"
#include "tests/economy/economy_debug/autotest_elements.h"
#include "tests/economy/economy_fixture.h"

namespace {

// Checks printed listings and CSV text line by line against groups built by hand. Group() needs no
// model: it makes one container at a single spot, adds the group as static and binds it straight
// away, so each test registers its group definitions before it calls Group().
class LootListingsTest : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    Loot().SetDataMode(EconomyDataMode::kUsageValue);
  }
  WRLoot& Loot() { return Economy().Loot(); }
  WRLoot_Group& Group(const std::string& name, float x, float z, int32_t loot, int points = 2) {
    auto group = std::make_unique<WRLoot_Group>(Loot().GroupNames().FindOrAddIndex(name));
    group->position = Vector3(x, 0.0f, z);
    group->radius = 5.0f;
    group->lootCount = loot;
    WRLoot_Container& container =
        group->AddContainer(Loot().LocationNames().FindOrAddIndex("shelves"));
    for (int i = 0; i < points; ++i) {
      auto point = std::make_unique<WRLoot_Point>();
      point->position = group->position;
      // Just the first point carries the memory flag and the rest count as proxies, so points = 3
      // is listed as 1 point and 2 proxies.
      point->flags = i == 0 ? kLootPointMemory : 0;
      container.AddPoint(std::move(point));
    }
    WRLoot_Group& added = Loot().AddStaticGroup(std::move(group));
    // A name without a definition, such as "ruin", stays unmatched after this call, and two of the
    // tests depend on that.
    Loot().BindDefinitions(added);
    return added;
  }
};

TEST_F(LootListingsTest, SuspiciousGroupsHoldMoreThanFourAboveTheirSlots) {
  Loot().AddGroupDef("house", 4);
  // With 4 slots, 9 loot is 5 above and gets listed, while 8 is exactly 4 above and does not,
  // which pins the limit as strict.
  Group("house", 10.0f, 20.0f, 9);
  Group("house", 30.0f, 40.0f, 8);
  CapturedReportLog log;
  Economy().Debug().AutoTestCommand(Economy(), {Text("output"), Text("suspicious")});
  Economy().Debug().Tick(Economy(), 0.1f);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"[autotest:Enabled] output",
                                                  "  [autotest:ListSuspiciousGroups]",
                                                  "  [9 > 4] house at 10, 20",
                                                  "  count of suspicious groups: 1"}));
}

TEST_F(LootListingsTest, GroupStatusTakesTheNearestGroupOfTheName) {
  Loot().AddGroupDef("house", 4);
  // The farther house, about 141 m from the origin, is added first, so returning the first name
  // match would print loot 1 instead of 3. The shed is nearer still but has the wrong name.
  Group("house", 100.0f, 100.0f, 1);
  Group("house", 10.0f, 10.0f, 3, 3);
  Group("shed", 0.0f, 0.0f, 0);
  CapturedReportLog log;
  Loot().ListGroupStatus("house", Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"  [autotest:ListGroupStatus] house, at 0, 0...",
                                                  "  class match: house", "  slots: 4",
                                                  "  loot: 3", "  containers: 1", "    shelves",
                                                  "  points: 1", "  proxies: 2"}));
  log.lines.clear();
  Loot().ListGroupStatus("castle", Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(log.Has("  Not Found !!!"));
}

TEST_F(LootListingsTest, CloseGroupsAreListedFromBothSidesAndAbandonedOnesOnlyAsNeighbours) {
  Loot().AddGroupDef("house", 4);
  // The distances sit on the limit: (0,0) to (3,4) and to (0,5) is exactly 5 and still counts as
  // close, and (3,4) to (0,5) is about 3.2. The house at 50, 50 has no neighbour and prints
  // nothing.
  Group("house", 0.0f, 0.0f, 0);
  Group("house", 3.0f, 4.0f, 0);
  Group("ruin", 0.0f, 5.0f, 0);
  Group("house", 50.0f, 50.0f, 0);
  CapturedReportLog log;
  Loot().ListCloseGroups(5.0f);
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "  [autotest:ListCloseGroups] closer than: 5...",
                           "[group] 0, 0 \"house\"", "    >> 3, 4 \"house\"", "    >> 0, 5 \"ruin\"",
                           "[group] 3, 4 \"house\"", "    >> 0, 0 \"house\"", "    >> 0, 5 \"ruin\"",
                           " close groups count: 2"}));
}

TEST_F(LootListingsTest, AnUnboundGroupsCsvLineSaysItsMatchIsMissing) {
  WRLoot_Group& ruin = Group("ruin", 1.0f, 2.0f, 0);
  // Shows up as the plain number 3 after the position in the first CSV line.
  ruin.usageFlags = 3;
  std::string out;
  Loot().WriteGroupCsvLines(ruin, out);
  EXPECT_EQ(out,
            ",ruin,1.0 2.0,3,0,,-1,1,2,1,1,4,0\r\n"
            ",!!! Match Class missing...,,,,,,,,,,\r\n"
            ",,,,,shelves,,,2,1,1,,\r\n");
}

}  // namespace

namespace {

TEST_F(LootListingsTest, TheClassTreePrintsDepthFirstWithItsIndentation) {
  WRClass& root = Economy().CreateRootClass();
  WRClass& kit = AddPublicClass("Kit", 1);
  WRClass& knife = AddPublicClass("Knife", 1);
  knife.parent = &kit;
  // AddPublicClass has hung Knife under the root, and erase needs find to succeed here. Parent
  // pointer and both child lists must change together, or PrintTree would show Knife twice or not
  // under Kit.
  root.children.erase(std::find(root.children.begin(), root.children.end(), &knife));
  kit.children.push_back(&knife);
  AddPublicClass("Rag", 2);
  CapturedReportLog log;
  root.PrintTree(0);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0000  [2] children - category(0)",
                                                  "0001    Kit [1] children - category(1)",
                                                  "0002      Knife - category(1)",
                                                  "0003    Rag - category(2)"}));
}

}  // namespace
