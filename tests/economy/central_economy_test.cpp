/*
 * Checks the economy object as the rest of the program meets it: its creation and destruction, its
 * class and storage category lookups, the choice of loot classes and its reaction to entities
 * entering, leaving or coming to rest in the world. The fixture supplies a fake world and hive,
 * and tests change their fields or the shared settings to reach a case. There is one economy at a
 * time, also reachable through the core's own getter, and destroying it must undo what it
 * installed. Classes are handed over to it and looked up by index or by name hash.
 */
#include "economy/central_economy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/character_statistics.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_class.h"
#include "economy/economy_debug/economy_debug.h"
#include "entities/economy_link.h"
#include "economy/economy_variables.h"
#include "economy/loot_groups.h"
#include "economy/loot_manager.h"
#include "economy/name_hash.h"
#include "economy/storage_category.h"
#include "economy/storage_state.h"
#include "landscape/resting_entities.h"
#include "tests/economy/economy_fixture.h"

namespace {

std::unique_ptr<WRClass> Class(std::string name, int32_t flags = 0) {
  auto economyClass = std::make_unique<WRClass>();
  economyClass->name = std::move(name);
  economyClass->flags = flags;
  return economyClass;
}

TEST(EconomyNameHashTest, LowerCaseAndSignedBytes) {
  // Each step multiplies by 37 and adds the lower-case character: "ab" gives 97 * 37 + 98 = 3687.
  // Bytes from 0x80 up count as negative, whatever the platform's plain char does, since hashes
  // stored in files must match.
  EXPECT_EQ(EconomyNameHash("AB"), 3687u);
  EXPECT_EQ(EconomyNameHash("ab"), 3687u);
  EXPECT_EQ(EconomyNameHash(""), 0u);
  // 'a' * 37 + (-128).
  EXPECT_EQ(EconomyNameHash("a\x80"), static_cast<uint32_t>(97 * 37 - 128));
  EXPECT_EQ(EconomyNameHash("\xff"), static_cast<uint32_t>(-1));
}

class CentralEconomyTest : public EconomyFixture {};

TEST_F(CentralEconomyTest, CreateMakesOneEconomyThatTheCoreSeesUntilDestroy) {
  EXPECT_EQ(CentralEconomy::Get(), nullptr);
  EXPECT_EQ(GetCentralEconomy(), nullptr);
  CentralEconomy& economy = CentralEconomy::Create();
  EXPECT_EQ(&CentralEconomy::Create(), &economy);
  EXPECT_EQ(CentralEconomy::Get(), &economy);
  EXPECT_EQ(GetCentralEconomy(), &economy);
  // The characters' time statistics read the economy's running total.
  CharacterStatistic statistic;
  // The first call takes the current total as its starting point, and the second adds the
  // difference: five ticks of 0.1 s give 0.5.
  statistic.UpdateByTime();
  for (int i = 0; i < 5; ++i) economy.Tick(0.1f);
  statistic.UpdateByTime();
  EXPECT_NEAR(statistic.total, 0.5f, 1e-5f);
  CentralEconomy::Destroy();
  EXPECT_EQ(CentralEconomy::Get(), nullptr);
  EXPECT_EQ(GetCentralEconomy(), nullptr);
  // Destroying again when no economy exists must be harmless.
  CentralEconomy::Destroy();
}

TEST_F(CentralEconomyTest, TheWorldSizeComesFromTheTerrainAndSetsTheDebugArea) {
  world_.worldSize = 15360.0f;
  CentralEconomy& economy = Economy();
  EXPECT_EQ(economy.WorldSize(), 15360.0f);
  EXPECT_EQ(economy.Debug().AreaEndX(), 15360.0f);
  economy.SetWorldSize(2048.0f);
  EXPECT_EQ(economy.Debug().AreaStartX(), 0.0f);
  EXPECT_EQ(economy.Debug().AreaStartZ(), 0.0f);
  EXPECT_EQ(economy.Debug().AreaEndX(), 2048.0f);
  EXPECT_EQ(economy.Debug().AreaEndZ(), 2048.0f);
}

TEST_F(CentralEconomyTest, ClassesAreFoundByIndexAndByTheHashOfTheirFirstName) {
  CentralEconomy& economy = Economy();
  WRClass& root = economy.CreateRootClass();
  economy.AddClass(Class("AKM"));
  // Has the same hash as "AKM", because hashing ignores case. It still gets index 2, but lookups
  // by name or hash keep returning the first class, at index 1.
  economy.AddClass(Class("akm"));
  economy.AddClass(Class(""));
  EXPECT_EQ(economy.RootClass(), &root);
  EXPECT_EQ(economy.GetClass(0), &root);
  ASSERT_EQ(economy.ClassCount(), 4);
  for (int32_t i = 0; i < economy.ClassCount(); ++i) EXPECT_EQ(economy.GetClass(i)->index, i);
  EXPECT_EQ(economy.GetClass(economy.ClassCount()), nullptr);
  EXPECT_EQ(economy.GetClass(-1), nullptr);
  EXPECT_EQ(economy.FindClass("Akm"), economy.GetClass(1));
  EXPECT_EQ(economy.FindClassByHash(EconomyNameHash("akm")), economy.GetClass(1));
  EXPECT_EQ(economy.FindClass("mosin"), nullptr);
  // A restored class keeps its stored key.
  economy.AddClassWithHash(Class("renamed"), 77);
  EXPECT_EQ(economy.FindClassByHash(77)->name, "renamed");
  // A lookup by name hashes the name, and that hash is not the stored 77, so this class is
  // reachable through its key alone.
  EXPECT_EQ(economy.FindClass("renamed"), nullptr);
}

TEST_F(CentralEconomyTest, ListClassesWritesIndexAndName) {
  std::vector<std::string> lines;
  struct Report final : AppFrameFunctions {
    explicit Report(std::vector<std::string>& lines) : lines(lines) {}
    // Collects the lines in the test's vector, so the exact text can be compared.
    void LstF(const char* format, va_list args) override {
      char line[256];
      std::vsnprintf(line, sizeof line, format, args);
      lines.emplace_back(line);
    }
    std::vector<std::string>& lines;
  } report(lines);
  CentralEconomy& economy = Economy();
  economy.CreateRootClass();
  economy.AddClass(Class("Apple"));
  AppFrameFunctions* const previous = InstallFrameFunctions(&report);
  const bool silenced = LogsSilenced();
  // Silenced logs would leave the list empty, so silence is lifted just for the call, and both the
  // flag and the previous functions are put back afterwards. The root has no name, so its line is
  // the bare index without a trailing space.
  SetLogsSilenced(false);
  economy.ListClasses();
  SetLogsSilenced(silenced);
  InstallFrameFunctions(previous);
  EXPECT_EQ(lines, (std::vector<std::string>{"000", "001 Apple"}));
}

TEST_F(CentralEconomyTest, StorageCategoriesAreFoundByTheirIndex) {
  CentralEconomy& economy = Economy();
  for (int32_t i = 0; i < WRStorageCategory::kCount; ++i)
    EXPECT_EQ(economy.FindStorageCategory(i)->index, i);
  EXPECT_EQ(economy.FindStorageCategory(4)->label, "STORAGE_DYNAMIC");
  EXPECT_EQ(economy.FindStorageCategory(16)->label, "Loot Map");
  EXPECT_FALSE(economy.FindStorageCategory(0)->rotated);
  EXPECT_EQ(economy.FindStorageCategory(17), nullptr);
}

TEST_F(CentralEconomyTest, AnItemLinkStartsForeignWithoutEventAndHoldsItsType) {
  CentralEconomy& economy = Economy();
  // No type records exist yet.
  EXPECT_EQ(economy.CreateItemLink("AKM"), nullptr);
  // The link stores the address of this record, so the record is declared first and outlives it.
  WRStatItem type;
  const std::unique_ptr<EconomyLink> link = economy.CreateItemLink(type);
  EXPECT_EQ(link->sourceKind, EconomyLink::kForeign);
  EXPECT_EQ(link->eventSpawnIndex, -1);
  EXPECT_EQ(link->lifetime, 0.0f);
  EXPECT_EQ(link->type, &type);
  EXPECT_EQ(link->zone, nullptr);
  EXPECT_EQ(link->eventReference, nullptr);
  EXPECT_EQ(link->event, nullptr);
}

// Accepts every class of one category.
class CategoryFilter final : public LootClassFilter {
 public:
  explicit CategoryFilter(int32_t category) : category_(category) {}
  // The tag list is ignored; the collector itself has to drop classes without tags, which the
  // "untagged" case relies on.
  bool Accepts(int32_t category, const std::vector<int32_t>&) const override {
    return category == category_;
  }

 private:
  int32_t category_;
};

TEST_F(CentralEconomyTest, LootClassesAreThoseThatSpawnWithTagsAndTheFiltersCategory) {
  struct Case {
    const char* name;
    int32_t flags;
    int32_t nominal;
    bool tagged;
    int32_t classCategory;
    int32_t itemCategory;
  };
  // Every row except the first and the last two breaks or bends one condition. A class needs a
  // type record, at least one tag, no kDoesNotSpawn flag, and a nominal above 0 or the
  // kCountsWithoutNominal flag. The last two rows give class and type record different categories,
  // to show which of them reaches the filter.
  const std::vector<Case> cases = {
      {"nominal", 0, 5, true, 1, 1},
      {"no record", 0, 0, true, 1, 1},
      {"does not spawn", WRStatItem::kDoesNotSpawn, 5, true, 1, 1},
      {"no nominal", 0, 0, true, 1, 1},
      {"counted anyway", WRStatItem::kCountsWithoutNominal, 0, true, 1, 1},
      {"untagged", 0, 5, false, 1, 1},
      {"class category only", 0, 5, true, 1, 2},
      {"item category only", 0, 5, true, 2, 1},
  };
  CentralEconomy& economy = Economy();
  // Sized up front, because the classes keep pointers to the elements and growing the vector would
  // move them.
  std::vector<WRStatItem> items(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    auto economyClass = Class(cases[i].name);
    economyClass->category = cases[i].classCategory;
    if (cases[i].tagged) economyClass->tags = {0};
    items[i].flags = cases[i].flags;
    items[i].nominal = cases[i].nominal;
    items[i].category = cases[i].itemCategory;
    if (std::string(cases[i].name) != "no record") economyClass->statItem = &items[i];
    economy.AddClass(std::move(economyClass));
  }
  const auto names = [&] {
    std::vector<WRClass*> found;
    economy.CollectLootClasses(CategoryFilter(1), found);
    std::vector<std::string> names;
    for (const WRClass* economyClass : found) names.push_back(economyClass->name);
    return names;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"nominal", "counted anyway", "item category only"}));
  // With separate hive data the filter gets the class's category instead of the type record's, so
  // "item category only" drops out and "class category only" comes in. The other two have category
  // 1 in both places and stay.
  hive_.separateData = true;
  EXPECT_EQ(names(),
            (std::vector<std::string>{"nominal", "counted anyway", "class category only"}));
}

class EconomyWorldNoticeTest : public EconomyFixture {};

TEST_F(EconomyWorldNoticeTest, AnAddedItemMarksTheStorageChangedOnlyWhileTracking) {
  CentralEconomySettings& settings = GetCentralEconomySettings();
  CentralEconomy& economy = Economy();
  FakeEntity item;
  FakeEntity building;
  building.inventoryItem = false;
  // Tracking is off first, then on with an entity that is no inventory item, and at last on with
  // an item and spawning enabled. Just the last step may mark the storage, so the flag is still
  // clear before it.
  settings.storageTracking = false;
  economy.OnObjectAdded(AsEntity(item));
  EXPECT_FALSE(economy.Storage().IsChanged());
  settings.storageTracking = true;
  economy.OnObjectAdded(AsEntity(building));
  EXPECT_FALSE(economy.Storage().IsChanged());
  settings.economySpawning = true;
  economy.OnObjectAdded(AsEntity(item));
  EXPECT_TRUE(economy.Storage().IsChanged());
  // No loot group has been added here, so there is none to return for the removed item.
  EXPECT_EQ(economy.OnObjectRemoved(AsEntity(item)), nullptr);
}

// Two items on points 0.3 m apart in a shed. The one the clean-up removes
// is released by the clean-up and told again by the World when it leaves
// its lists: one point is freed and one counted off, not its neighbour's
// too. Dropped back, it lies down again, and leaving once more frees it.
TEST_F(EconomyWorldNoticeTest, AnItemLeavingTheWorldFreesItsOwnPointOnceHoweverOftenItIsTold) {
  GetCentralEconomySettings().storageTracking = true;
  CentralEconomy& economy = Economy();
  auto shed = std::make_unique<WRLoot_Group>(economy.Loot().GroupNames().FindOrAddIndex("Shed"));
  shed->position = Vector3(100.0f, 0.0f, 100.0f);
  shed->radius = 5.0f;
  shed->height = 10.0f;
  WRLoot_Container& shelves = shed->AddContainer(economy.Loot().LocationNames().FindOrAddIndex("shelves"));
  for (const float x : {100.0f, 100.3f}) {
    auto point = std::make_unique<WRLoot_Point>();
    point->position = Vector3(x, 0.0f, 100.0f);
    point->flags = kLootPointMemory;
    shelves.AddPoint(std::move(point));
  }
  // Ownership of the group moves, but the group itself stays where it is, so the reference to its
  // container remains usable.
  WRLoot_Group& group = economy.Loot().AddStaticGroup(std::move(shed));
  FakeEntity taken;
  taken.position = Vector3(100.0f, 0.0f, 100.0f);
  taken.hasLink = true;
  FakeEntity kept;
  kept.position = Vector3(100.3f, 0.0f, 100.0f);
  kept.hasLink = true;
  economy.OnObjectAdded(AsEntity(kept));
  economy.OnObjectAdded(AsEntity(taken));
  ASSERT_EQ(group.lootCount, 2);
  // Something else leaving the world where an item lies (the item's
  // animator, an animal) frees nothing.
  FakeEntity passerBy;
  // Lies exactly where the taken item lies, so position alone must not be enough to free a point.
  passerBy.position = taken.position;
  passerBy.inventoryItem = false;
  EXPECT_EQ(economy.OnObjectRemoved(AsEntity(passerBy)), nullptr);
  EXPECT_EQ(group.lootCount, 2);

  // Counts the points afresh at each call, so the group's loot count is checked against the points
  // themselves and not just against its own bookkeeping.
  const auto freePoints = [&shelves] {
    return std::count_if(shelves.points.begin(), shelves.points.end(),
                         [](const std::unique_ptr<WRLoot_Point>& point) { return point->IsFree(); });
  };
  // The first notice frees the item's point and returns its group. The repeated one must find
  // nothing left to release; a search for the nearest taken point would hit the neighbour 0.3 m
  // away and bring the count to 0.
  EXPECT_EQ(economy.OnObjectRemoved(AsEntity(taken)), &group);
  economy.OnObjectRemoved(AsEntity(taken));
  EXPECT_EQ(group.lootCount, 1);
  EXPECT_EQ(freePoints(), 1) << "the neighbour's point stays taken";

  // Coming back takes a point again, so the count returns to 2 and the next removal counts as a
  // first one: 2 goes to 1, not to 0.
  economy.OnObjectAdded(AsEntity(taken));
  EXPECT_EQ(group.lootCount, 2);
  EXPECT_EQ(freePoints(), 0);
  economy.OnObjectRemoved(AsEntity(taken));
  EXPECT_EQ(group.lootCount, 1);
  EXPECT_EQ(freePoints(), 1);
}

TEST_F(EconomyWorldNoticeTest, AnItemThatCameToRestIsCountedByTheEconomyWhileItExists) {
  // Fetched before the economy exists, since creating the economy puts its own listener in this
  // place. The address is compared again after Destroy().
  RestingEntityListener& standIn = TheRestingEntityListener();
  GetCentralEconomySettings().storageTracking = true;
  GetCentralEconomySettings().economySpawning = true;
  CentralEconomy& economy = Economy();
  FakeEntity item;
  ASSERT_NE(&TheRestingEntityListener(), &standIn);
  // Has the effect of an added item: with tracking and spawning on, the storage is marked as
  // changed.
  TheRestingEntityListener().EntityCameToRest(AsEntity(item));
  EXPECT_TRUE(economy.Storage().IsChanged());
  // Gone, it leaves the listener it found.
  CentralEconomy::Destroy();
  EXPECT_EQ(&TheRestingEntityListener(), &standIn);
}

TEST_F(CentralEconomyTest, KindNamesAndTheQueueTime) {
  const std::vector<std::pair<int32_t, std::string>> kinds = {
      {0, "invalid"}, {1, "dynamic"}, {3, "animal"},   {4, "zombie"},
      {11, "door"},   {12, "player"}, {13, "invalid"}, {-1, "invalid"}};
  // Kinds 1 to 12 are the valid range, so 0, 13 and -1 all give "invalid" instead of reading
  // outside the names.
  for (const auto& [kind, name] : kinds) EXPECT_EQ(CentralEconomy::KindName(kind), name) << kind;
  CentralEconomySettings settings;
  EconomyVariables globals;
  // Without the variable the result is 30. Once it exists, its value 12 is returned and also
  // written into the settings, so the call changes its first argument.
  EXPECT_EQ(CentralEconomy::ReadQueueTimeSameServer(settings, globals), 30);
  auto entry = std::make_unique<EconomyVariable>();
  entry->name = "QueueTimeSameServer";
  entry->intValue = 12;
  ASSERT_TRUE(globals.Insert("QueueTimeSameServer", std::move(entry)));
  EXPECT_EQ(CentralEconomy::ReadQueueTimeSameServer(settings, globals), 12);
  EXPECT_EQ(settings.queueTimeSameServerSeconds, 12);
}

}  // namespace
