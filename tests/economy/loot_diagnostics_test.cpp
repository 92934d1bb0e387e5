// The loot manager's start-up summary.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "economy/central_economy_settings.h"
#include "economy/loot_manager.h"
#include "tests/economy/economy_fixture.h"

namespace {

// The log flags live in settings shared by the whole process, so each test saves them and puts
// them back.
class LootSummaryTest : public ::testing::Test {
 protected:
  void SetUp() override { savedFlags_ = GetCentralEconomySettings().backend.debugLogFlags; }
  void TearDown() override { GetCentralEconomySettings().backend.debugLogFlags = savedFlags_; }

  // Adds one container per call. Proxies go into the same list as ordinary points, and only the
  // first memoryPoints entries get the memory flag.
  static void AddPoints(WRLoot_Group& group, int memoryPoints, int proxies) {
    WRLoot_Container& container = group.AddContainer(0);
    for (int i = 0; i < memoryPoints + proxies; ++i) {
      auto point = i < memoryPoints ? std::make_unique<WRLoot_Point>() : std::make_unique<WRLoot_Proxy>();
      if (i < memoryPoints) point->flags |= kLootPointMemory;
      container.AddPoint(std::move(point));
    }
  }

  // A bound group of two memory points and a proxy linked to an unbound
  // (so abandoned) group of one point and two proxies, an abandoned bound
  // group without points, and one dynamic group.
  void BuildPlaces() {
    WRLoot_GroupDef& bound = loot_.AddGroupDef("Land_bound", 4);
    WRLoot_GroupDef& marked = loot_.AddGroupDef("Land_marked", 4);
    marked.abandoned = true;
    WRLoot_Group& first = loot_.AddStaticGroup(std::make_unique<WRLoot_Group>());
    first.definition = &bound;
    AddPoints(first, 2, 1);
    WRLoot_Group& second = loot_.AddStaticGroup(std::make_unique<WRLoot_Group>());
    AddPoints(second, 1, 2);
    WRLoot_Group& third = loot_.AddStaticGroup(std::make_unique<WRLoot_Group>());
    third.definition = &marked;
    // A link runs one way, so the pair has to be entered at both groups to count as two linked
    // groups.
    first.links.push_back(&second);
    second.links.push_back(&first);
    loot_.AddDynamicGroup(std::make_unique<WRLoot_Group>());
  }

  WRLoot loot_{1000.0f};
  int32_t savedFlags_ = 0;
};

TEST_F(LootSummaryTest, CountsPlacesLinksAndAbandonedGroupsWithTheStatisticsFlag) {
  BuildPlaces();
  GetCentralEconomySettings().backend.debugLogFlags = kLogLootStatistics;
  // The capture has to exist before OnInit, which writes the summary.
  CapturedReportLog log;
  loot_.OnInit();
  // The third group has no container, hence 2. Points are 2 + 1 and proxies 1 + 2. The second and
  // third groups are abandoned, and their 3 points are one memory point plus two proxies, so that
  // line counts both kinds. The dynamic group has no definition either but is not among the
  // abandoned ones.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"WRLoot::OnInit()", "  static groups: 3", "containers: 2",
                                                 "points: 3", "proxies: 3", "linked groups: 2, points: 0",
                                                 "abandoned groups: 2, points: 3", " dynamic groups: 1"}));
}

TEST_F(LootSummaryTest, WritesNothingWithoutTheStatisticsFlag) {
  BuildPlaces();
  // Every other bit is set, so no other log flag may bring up the summary.
  GetCentralEconomySettings().backend.debugLogFlags = ~static_cast<int32_t>(kLogLootStatistics);
  CapturedReportLog log;
  loot_.OnInit();
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
