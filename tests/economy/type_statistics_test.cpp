/*
 * Counts fake entities into the records of their types and checks what the class hierarchy makes
 * of them: counts by place, totals by kind, missing marks, registration and the texts and records
 * written from them. A counting cycle runs ResetCounts, then CountObject for the entities found,
 * then ReportTotals, which keeps the totals as the previous ones. Types must be registered before
 * their entities are counted, and names match without regard to case, so an entity "apple" counts
 * for the type "Apple". Report lines and errors are caught by the frame functions the fixture
 * installs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value_pack.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_class.h"
#include "economy/loot_manager.h"
#include "tests/economy/economy_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// The seven counts of a type, in the order map, cargo, attachment, player,
// infected, animal, vehicle.
std::vector<int32_t> Counts(const WRStatItem& type) {
  return {type.count,    type.cargo,  type.attachment, type.player,
          type.infected, type.animal, type.vehicle};
}

class TypeStatisticsTest : public EconomyFixture {
 protected:
  void SetUp() override {
    EconomyFixture::SetUp();
    previousFunctions_ = InstallFrameFunctions(&report_);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the previous functions are back before the base class
    // tears the economy down.
    InstallFrameFunctions(previousFunctions_);
    EconomyFixture::TearDown();
  }
  WRStatItem& Type(const std::string& name, int32_t kind = 1) {
    return *AddPublicClass(name, kind).statItem;
  }
  FakeEntity Object(const std::string& name) {
    FakeEntity entity;
    entity.name = name;
    return entity;
  }

  ReportLogLines report_;
  ReportLinesWhileSilenced reportWritten_;

 private:
  AppFrameFunctions* previousFunctions_ = nullptr;
};

TEST_F(TypeStatisticsTest, EachPlaceRaisesItsCountAndTheMapCountByTheCountFlags) {
  struct Case {
    int32_t place;
    int32_t countFlags;
    std::vector<int32_t> counts;
  };
  // Each flag bit lets one sort of place into the map count: 0x1 objects on the map, 0x2 cargo,
  // 0x4 what is a player's. Place 2 with flags 5 lacks 0x2, so cargo becomes 1 and the map count
  // stays 0. Attachments, infected, animals and vehicles stay out of the map count even with all
  // three bits, and places 7 and 20 raise none of the seven.
  const Case cases[] = {
      {1, 7, {1, 0, 0, 0, 0, 0, 0}},  {1, 6, {0, 0, 0, 0, 0, 0, 0}},
      {2, 7, {1, 1, 0, 0, 0, 0, 0}},  {2, 5, {0, 1, 0, 0, 0, 0, 0}},
      {3, 7, {0, 0, 1, 0, 0, 0, 0}},  {4, 7, {1, 0, 0, 1, 0, 0, 0}},
      {5, 3, {0, 0, 0, 1, 0, 0, 0}},  {6, 7, {1, 0, 0, 1, 0, 0, 0}},
      {7, 7, {0, 0, 0, 0, 0, 0, 0}},  {8, 7, {0, 0, 0, 0, 1, 0, 0}},
      {11, 7, {0, 0, 0, 0, 1, 0, 0}}, {12, 7, {0, 0, 0, 0, 0, 1, 0}},
      {15, 7, {0, 0, 0, 0, 0, 1, 0}}, {16, 7, {0, 0, 0, 0, 0, 0, 1}},
      {19, 7, {0, 0, 0, 0, 0, 0, 1}}, {20, 7, {0, 0, 0, 0, 0, 0, 0}},
  };
  WRClassHierarchy& hierarchy = Economy().ClassHierarchy();
  WRStatItem& type = Type("Apple", 1);
  FakeEntity apple = Object("apple");
  for (const Case& c : cases) {
    // The counts add up until they are reset, so each row needs its own start from zero.
    hierarchy.ResetCounts();
    type.countFlags = c.countFlags;
    EXPECT_TRUE(hierarchy.CountObject(AsEntity(apple), c.place, 0.0f)) << c.place;
    EXPECT_EQ(Counts(type), c.counts) << "place " << c.place << " flags " << c.countFlags;
    // The total of the kind rises by one in every row, even for places 7 and 20 where no count of
    // the type moves: it is kept apart from the seven counts.
    EXPECT_EQ(hierarchy.CurrentTotal(1), 1) << c.place;
  }

  // Neither an entity without an inventory nor one without a record counts.
  FakeEntity wall = Object("apple");
  wall.entityAI = false;
  FakeEntity stone = Object("stone");
  hierarchy.ResetCounts();
  EXPECT_FALSE(hierarchy.CountObject(AsEntity(wall), 1, 0.0f));
  EXPECT_FALSE(hierarchy.CountObject(AsEntity(stone), 1, 0.0f));
  EXPECT_EQ(hierarchy.CurrentTotal(1), 0);
}

TEST_F(TypeStatisticsTest, ContentsCountWhereTheirHolderWasFound) {
  WRClassHierarchy& hierarchy = Economy().ClassHierarchy();
  WRStatItem& box = Type("Box", 7);
  WRStatItem& nail = Type("Nail", 1);
  WRStatItem& lock = Type("Lock", 1);
  WRStatItem& survivor = Type("Survivor", WRClassHierarchy::kPlayerKind);
  // A box on the map with a nail and a box inside, which holds a nail, and
  // a lock on it; a player whose nail is not walked.
  FakeEntity innerNail = Object("nail");
  FakeEntity inner = Object("box");
  inner.cargo = {&innerNail};
  FakeEntity outerNail = Object("nail");
  FakeEntity outerLock = Object("lock");
  FakeEntity outer = Object("box");
  outer.cargo = {&outerNail, &inner};
  outer.attached = {&outerLock};
  FakeEntity carried = Object("nail");
  FakeEntity player = Object("survivor");
  player.cargo = {&carried};

  hierarchy.ResetCounts();
  // Without 0x4 a nail of a player's stays out of the map count, which the check further down
  // expects: player 1, map 0.
  nail.countFlags = 0x1 | 0x2;
  ASSERT_TRUE(hierarchy.CountObject(AsEntity(outer), WRClassHierarchy::kOnMap, 5.0f));
  ASSERT_TRUE(hierarchy.CountObject(AsEntity(player), WRClassHierarchy::kOnMap, 5.0f));
  // The inner box lies in map cargo, which the default count flags put
  // into the map count too.
  EXPECT_EQ(Counts(box), (std::vector<int32_t>{2, 1, 0, 0, 0, 0, 0}));
  // Both nails in cargo also went into the map count, and the total takes
  // them once.
  EXPECT_EQ(Counts(nail), (std::vector<int32_t>{2, 2, 0, 0, 0, 0, 0}));
  // The total adds map, attachment and player counts but not cargo: 2 + 0 + 0 here, and 0 + 1 + 0
  // for the lock.
  EXPECT_EQ(WRClassHierarchy::Total(nail), 2);
  EXPECT_EQ(Counts(lock), (std::vector<int32_t>{0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(WRClassHierarchy::Total(lock), 1);
  EXPECT_EQ(survivor.count, 1);
  // Kind 7 has the outer and inner box, kind 1 the two nails and the lock, and the player is one
  // more: 2 + 3 + 1 = 6 counted. The carried nail, the seventh object, is left out.
  EXPECT_EQ(hierarchy.CurrentTotal(7), 2);
  EXPECT_EQ(hierarchy.CurrentTotal(1), 3);
  EXPECT_EQ(hierarchy.CurrentTotal(WRClassHierarchy::kPlayerKind), 1);
  EXPECT_EQ(hierarchy.CountedInCycle(), 6);

  // The same player found as a player's object: its contents stay unwalked;
  // a nail found in a player's cargo counts as the player's.
  hierarchy.ResetCounts();
  ASSERT_TRUE(hierarchy.CountObject(AsEntity(carried), WRClassHierarchy::kInPlayerCargo, 0.0f));
  EXPECT_EQ(Counts(nail), (std::vector<int32_t>{0, 0, 0, 1, 0, 0, 0}));
  // A tracked type's contents are not walked either.
  hierarchy.ResetCounts();
  // The mark sits on the type, so it holds for the outer box too: the box itself is still counted,
  // but the walk does not go into it.
  box.flags |= WRStatItem::kTracked;
  ASSERT_TRUE(hierarchy.CountObject(AsEntity(outer), WRClassHierarchy::kOnMap, 0.0f));
  EXPECT_EQ(Counts(nail), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(TypeStatisticsTest, ATypeBelowItsMinimumStaysMissingUntilItIsBackAtNominal) {
  WRClassHierarchy& hierarchy = Economy().ClassHierarchy();
  WRStatItem& type = Type("Can");
  type.minimum = 5;
  type.nominal = 10;
  // The rows build on each other, because the mark carries over. With minimum 5 and nominal 10, 6
  // is not missing, 4 falls below the minimum and sets the mark, 8 is not enough to clear it, 10
  // clears it, and the last 8 leaves it clear since it is above the minimum.
  for (const auto& [count, missing] : std::vector<std::pair<int32_t, bool>>{
           {6, false}, {4, true}, {8, true}, {10, false}, {8, false}}) {
    type.count = count;
    // ReportTotals clears this mark, so it is raised again for every row.
    type.flags |= WRStatItem::kTouched;
    hierarchy.ReportTotals();
    EXPECT_EQ((type.flags & WRStatItem::kMissing) != 0, missing) << count;
    EXPECT_EQ(type.flags & WRStatItem::kTouched, 0);
  }
}

TEST_F(TypeStatisticsTest, TheTotalsAreReportedOnceWhenAskedAndKeptAsThePreviousOnes) {
  WRClassHierarchy& hierarchy = Economy().ClassHierarchy();
  Type("Can", 2);
  FakeEntity can = Object("can");
  hierarchy.ResetCounts();
  // Counting does not remember entities: the same one passed twice in a cycle counts as 2.
  hierarchy.CountObject(AsEntity(can), 1, 0.0f);
  hierarchy.CountObject(AsEntity(can), 1, 0.0f);
  hierarchy.ReportTotals();
  // Without a request nothing is printed, yet the totals are still moved to the previous ones.
  EXPECT_TRUE(report_.lines.empty());
  EXPECT_EQ(hierarchy.PreviousTotal(2), 2);

  hierarchy.RequestReportOnce();
  hierarchy.ResetCounts();
  hierarchy.CountObject(AsEntity(can), 1, 0.0f);
  hierarchy.ReportTotals();
  EXPECT_EQ(hierarchy.PreviousTotal(2), 1);
  // One heading, thirteen lines for the kinds 0 to 12 and three for the map groups make 17. The
  // line of a kind stands at its number plus one, so kind 2 is at index 3.
  ASSERT_EQ(report_.lines.size(), 17u);
  EXPECT_EQ(report_.lines[0], "[&] Overall content stats");
  EXPECT_EQ(report_.lines[1], "0 *** [0]");
  EXPECT_EQ(report_.lines[3], "2 Static [1]");
  EXPECT_EQ(report_.lines[13], "12 Player [0]");
  EXPECT_EQ(report_.lines[14], "Groups in map:0");
  EXPECT_EQ(report_.lines[15], "  slots:0");
  EXPECT_EQ(report_.lines[16], "  occupied:0");
  report_.lines.clear();
  // The request was used up by the report before, so this call prints nothing.
  hierarchy.ReportTotals();
  EXPECT_TRUE(report_.lines.empty());
}

TEST_F(TypeStatisticsTest, StoredClassesAreRegisteredFromTheClassTable) {
  CentralEconomy& economy = Economy();
  WRClassHierarchy& hierarchy = economy.ClassHierarchy();
  WRStatItem& present = Type("Can");
  // The name is found without regard to case, and the existing record is returned instead of a
  // second one.
  EXPECT_EQ(hierarchy.RegisterClass("CAN"), &present);
  // A class of the table without a record yet (not public) gets one.
  WRClass& hidden = AddPublicClass("Hidden");
  EXPECT_EQ(hidden.statItem, hierarchy.FindType("hidden"));
  auto unlisted = std::make_unique<WRClass>();
  unlisted->name = "Crate";
  // The reference is taken before the pointer is moved into the economy; moving a unique_ptr
  // leaves the object where it is, so crate stays valid.
  WRClass& crate = *unlisted;
  economy.AddClass(std::move(unlisted));
  ASSERT_EQ(crate.statItem, nullptr);
  WRStatItem* const made = hierarchy.RegisterClass("crate");
  ASSERT_NE(made, nullptr);
  // Registration ties both sides together: the record points at its class and the class at its
  // record.
  EXPECT_EQ(made->economyClass, &crate);
  EXPECT_EQ(crate.statItem, made);
  EXPECT_TRUE(hierarchy.IsDirty());
  // A second registration of an id is an assertion and changes nothing.
  WRClass other;
  // The lower-case name gives the same id as the registered "Can", which is what makes this a
  // second registration.
  other.name = "can";
  EXPECT_EQ(hierarchy.Register(other), nullptr);
  EXPECT_EQ(hierarchy.FindType("can"), &present);
  EXPECT_EQ(other.statItem, nullptr);
  EXPECT_EQ(report_.errors, (Strings{"WorldRes\\WorldStatistic(236) : Assertion failed 'false', "
                                     "'DB type not present in WRClassHierarchy'"}));
  // A name the class table does not hold gives null and a report line, not an assertion.
  EXPECT_EQ(hierarchy.RegisterClass("Ghost"), nullptr);
  EXPECT_EQ(report_.lines, (Strings{"!!! Failed to register class within Central Economy: "
                                    "\"Ghost\", not inhterited properly?"}));
}

TEST_F(TypeStatisticsTest, SyncingWithTheClassesTakesTheirTagsAndMarksTheClassPresent) {
  CentralEconomy& economy = Economy();
  WRClassHierarchy& hierarchy = economy.ClassHierarchy();
  WRClass& can = AddPublicClass("Can");
  can.tags = {3, 1};
  can.category = 0;
  WRStatItem& type = *can.statItem;
  type.tags = {9};
  // Assigning all the flags leaves kClassExists off, so finding it set below shows that the sync
  // did it.
  type.flags = WRStatItem::kHasLootGroups;
  hierarchy.SyncWithClasses(economy.Loot());
  EXPECT_EQ(type.tags, (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(type.flags & WRStatItem::kClassExists, WRStatItem::kClassExists);
  // The loot manager holds no groups yet, so no category has any; the mark
  // is only ever set here.
  EXPECT_EQ(type.flags & WRStatItem::kHasLootGroups, WRStatItem::kHasLootGroups);
  // With no class behind it the record is kept, but it loses its tags and the mark that the class
  // exists.
  type.economyClass = nullptr;
  hierarchy.SyncWithClasses(economy.Loot());
  EXPECT_TRUE(type.tags.empty());
  EXPECT_EQ(type.flags & WRStatItem::kClassExists, 0);
}

TEST_F(TypeStatisticsTest, TheReportLinesHaveTheirThreeForms) {
  WRClassHierarchy& hierarchy = Economy().ClassHierarchy();
  WRStatItem& can = Type("Can");
  can.nominal = 10;
  can.count = 4;
  can.cargo = 2;
  can.player = 1;
  can.attachment = 3;
  // Both times are written as whole numbers with the fraction cut off, not rounded: 12.9 gives 12
  // and 1800.5 gives 1800.
  can.restockTimer = 12.9f;
  can.restock = 1800.5f;
  can.countFlags = 0x2;
  WRStatItem& rag = Type("Rag");
  rag.nominal = 0;
  rag.count = 0;

  // Map order puts Rag first.
  std::string restock;
  hierarchy.WriteRestockLines(restock);
  // Total: map 4 + attached 3 + player 1 (cargo is in the map count).
  EXPECT_EQ(restock, "Rag,0,0,0,0,0\r\nCan,10,4,8,12,1800\r\n");
  std::string positions;
  // The callback is asked for each type, and its six numbers follow name, nominal and count. Its
  // first number is the nominal, which is why 10 shows up twice in the line of Can.
  hierarchy.WritePositionLines(positions, [](const WRStatItem& type) {
    return EconomyTypePositions{type.nominal, 1, 2, 3, 4, 5};
  });
  EXPECT_EQ(positions, "Rag,0,0,0,1,2,3,4,5\r\nCan,10,4,10,1,2,3,4,5\r\n");
  std::string places;
  hierarchy.WritePlaceLines(places, false, true);
  // After the name come nominal, total, then the seven counts in the order map, cargo, attachment,
  // player, infected, animal, vehicle: for Can 10, 8, then 4, 2, 3, 1 and three zeros.
  EXPECT_EQ(places, "Rag,0,0,0,0,0,0,0,0,0\r\nCan,10,8,4,2,3,1,0,0,0\r\n");

  // Missing only: below a nominal above 0 and allowed to spawn.
  struct Case {
    int32_t flags;
    bool separateData;
    bool listed;
  };
  // A type is listed only if its class exists and it is not marked as not spawning. Without
  // separate data it must also have loot groups, as the second and third rows show.
  const Case cases[] = {
      {WRStatItem::kClassExists, true, true},
      {WRStatItem::kClassExists, false, false},
      {WRStatItem::kClassExists | WRStatItem::kHasLootGroups, false, true},
      {WRStatItem::kClassExists | WRStatItem::kDoesNotSpawn, true, false},
      {0, true, false},
  };
  for (const Case& c : cases) {
    // The flags are replaced as a whole, so nothing carries over from the row before. Rag stays
    // out of every result because its nominal is 0.
    can.flags = c.flags;
    std::string missing;
    hierarchy.WritePlaceLines(missing, true, c.separateData);
    EXPECT_EQ(missing, c.listed ? "Can,10,8,4,2,3,1,0,0,0\r\n" : "") << c.flags;
  }
  // The count alone now reaches the nominal of 10, so the type is left out although its flags are
  // those of the first row, which was listed.
  can.count = 10;
  can.flags = WRStatItem::kClassExists;
  std::string full;
  hierarchy.WritePlaceLines(full, true, true);
  EXPECT_EQ(full, "");
}

TEST_F(TypeStatisticsTest, TheStatisticsRecordAndTheSyncFollowTheSettings) {
  WRClassHierarchy& hierarchy = Economy().ClassHierarchy();
  WRStatItem& can = Type("Can", 2);
  FakeEntity object = Object("can");
  hierarchy.ResetCounts();
  hierarchy.CountObject(AsEntity(object), 1, 0.0f);
  hierarchy.ReportTotals();
  hierarchy.SetTrackerCounts(3, 4);
  // Writes a fresh record at each call and reads it back as integers until nothing remains or a
  // read fails, so the two settings can be compared value by value.
  const auto values = [&] {
    ValuePackWriter out;
    hierarchy.WriteStatistics(out);
    ValuePackReader in(out.Data(), out.Size());
    std::vector<int32_t> read;
    while (in.Remaining() > 0 && !in.Failed()) read.push_back(in.ReadInt());
    return read;
  };
  // The 3 and 4 are the tracker counts set just above.
  EXPECT_EQ(values(), (std::vector<int32_t>{1, 0, 3, 4, 0, 0, 0, 0}));
  GetCentralEconomySettings().backend.debugLogFlags = 0x40;
  // With this log flag the same eight values are followed by three more, among them the class id
  // of Can.
  EXPECT_EQ(values(), (std::vector<int32_t>{1, 0, 3, 4, 0, 0, 0, 0, 1, can.classId, 1}));

  // The flag set above is still on, so the sync asks the hive to export the types.
  hierarchy.RequestStatisticsSync();
  EXPECT_EQ(hive_.calls, (Strings{"export types"}));
  // The log flag is cleared before the setup flag is set, so the second request shows the read
  // alone. The list of calls is not emptied between them, hence both entries.
  GetCentralEconomySettings().backend.debugLogFlags = 0;
  GetCentralEconomySettings().backend.customSetupFlags = 0x4;
  hierarchy.RequestStatisticsSync();
  EXPECT_EQ(hive_.calls, (Strings{"export types", "read types"}));
  EXPECT_TRUE(hierarchy.SyncRequested());
}

}  // namespace
