// The loot maps (the grid, its colours and TGA image, the "map" command's
// filters and file names) and the spawn analysis of one type.

#include <filesystem>

#include "economy/class_hierarchy.h"
#include "economy/economy_class.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/loot_groups.h"
#include "economy/loot_manager.h"
#include "tests/economy/economy_debug/autotest_elements.h"
#include "tests/economy/storage_folder_fixture.h"

namespace {

// 2026-12-29 12:00:00 UTC.
constexpr std::time_t kNoon = 1798545600;

uint32_t PixelAt(const std::string& tga, size_t cell) {
  const size_t at = LootProjection::kTgaHeaderSize + cell * 3;
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(tga[at + i])); };
  return byte(2) << 16 | byte(1) << 8 | byte(0);
}

TEST(LootProjectionTest, TheRampRunsFromBlackThroughThePaletteToWhite) {
  struct Case {
    float value;
    uint32_t colour;
  };
  const Case cases[] = {{0.0f, 0x000000}, {-1.0f, 0x000000}, {0.5f, 0xF7941D},
                        {1.0f, 0xFFFFFF}, {0.9f, 0xFFFFFF}};
  for (const Case& c : cases)
    EXPECT_EQ(LootProjection::RampColour(c.value), c.colour) << c.value;
}

TEST(LootProjectionTest, TheImageIsATrueColourTgaFromTheBottomRow) {
  LootProjection grid(100.0f);
  grid.SetResolution(3, 2);
  grid.Clear();
  const std::string empty = grid.RenderTga();
  ASSERT_EQ(empty.size(), 18u + 3u * 2u * 3u);
  const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};
  EXPECT_EQ(empty.compare(0, 18, reinterpret_cast<const char*>(header), 18), 0);
  for (size_t cell = 0; cell < 6; ++cell) EXPECT_EQ(PixelAt(empty, cell), 0u);

  // Low z is row 0; positions outside the area land on the edge cells.
  grid.Accumulate(0.0f, 0.0f, 1.5f);
  grid.Accumulate(100.0f, 100.0f, 1.0f);
  grid.Accumulate(-5000.0f, 1e9f, 0.5f);
  grid.Accumulate(std::nanf(""), std::nanf(""), 0.5f);
  const std::string image = grid.RenderTga();
  EXPECT_EQ(PixelAt(image, 0), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(image, 5), 0xF7941Du);
  EXPECT_EQ(grid.Cell(0, 1), 0.5f);
  EXPECT_EQ(grid.Cell(0, 0), 2.0f);
}

class LootMapTest : public StorageFolderFixture {
 protected:
  void SetUp() override {
    StorageFolderFixture::SetUp();
    Debug().clock = [] { return kNoon; };
    Loot().SetDataMode(EconomyDataMode::kUsageValue);
  }
  EconomyDebug& Debug() { return Economy().Debug(); }
  WRLoot& Loot() { return Economy().Loot(); }
  void Command(const std::vector<AutoTestArgument>& arguments) {
    Debug().AutoTestCommand(Economy(), arguments);
  }
  void Step(float seconds) {
    Debug().Tick(Economy(), seconds);
    Debug().DeleteFinished();
  }
  std::filesystem::path LootMapFolder() const { return DiskPath(std::string(kReportRoot) + "lmap"); }
  bool HasLogLine(const std::string& line) const {
    return std::find(report_.lines.begin(), report_.lines.end(), line) != report_.lines.end();
  }
  WRLoot_GroupDef& Definition(const std::string& name, std::vector<int32_t> categories,
                              std::vector<int32_t> tags = {}) {
    WRLoot_GroupDef& definition = Loot().AddGroupDef(name, 4);
    auto container = std::make_unique<WRLoot_ContainerDef>();
    container->name = "shelves";
    for (const int32_t category : categories) {
      container->AddCategory(category);
      definition.categoryRange.Widen(category);
    }
    for (const int32_t tag : tags) {
      container->AddTag(tag);
      definition.tagRange.Widen(tag);
    }
    definition.containers.push_back(std::move(container));
    return definition;
  }
  WRLoot_Group& Group(const std::string& definition, float x, float z, int points, int32_t loot) {
    auto group = std::make_unique<WRLoot_Group>(Loot().GroupNames().FindOrAddIndex(definition));
    group->position = Vector3(x, 0.0f, z);
    group->radius = 5.0f;
    group->lootCount = loot;
    WRLoot_Container& container =
        group->AddContainer(Loot().LocationNames().FindOrAddIndex("shelves"));
    for (int i = 0; i < points; ++i) {
      auto point = std::make_unique<WRLoot_Point>();
      point->position = Vector3(x, 0.0f, z);
      point->flags = kLootPointMemory;
      container.AddPoint(std::move(point));
    }
    WRLoot_Group& added = Loot().AddStaticGroup(std::move(group));
    Loot().BindDefinitions(added);
    return added;
  }
  WRStatItem& Type(const std::string& name, int32_t category, std::vector<int32_t> tags = {}) {
    WRClass& economyClass = AddPublicClass(name);
    economyClass.category = category;
    economyClass.tags = tags;
    WRStatItem& type = *economyClass.statItem;
    type.tags = std::move(tags);
    type.nominal = 10;
    return type;
  }
};

TEST_F(LootMapTest, EachExecutionOfAMapWritesANumberedImageOfTheDay) {
  for (const char* name : {"Apple", "Pear"}) {
    FakeEntity& item = world_.entities.emplace_back();
    item.name = name;
    item.classes = {EconomyEntityClass::kEntityAI, EconomyEntityClass::kInventoryItem};
  }
  // Without an inventory: never projected.
  world_.entities.emplace_back().name = "Tree";
  Command({Text("map"), Text("all:*"), Number(60), Number(16)});
  Step(60.0f);
  Step(60.0f);
  EXPECT_TRUE(HasLogLine("Projection \"*\" 2 items."));
  for (const char* file : {"all_000_2026_12_29.tga", "all_001_2026_12_29.tga"}) {
    const std::filesystem::path path = LootMapFolder() / file;
    ASSERT_TRUE(std::filesystem::exists(path)) << file;
    EXPECT_EQ(std::filesystem::file_size(path), 18u + 16u * 16u * 3u) << file;
  }

  report_.lines.clear();
  Command({Text("map"), Text("Apple")});
  Command({Text("map"), Text("category:nothing")});
  Step(0.1f);
  EXPECT_TRUE(HasLogLine("Projection \"Apple\" 1 items."));
  EXPECT_TRUE(HasLogLine("Projection \"nothing\" 0 items."));
  EXPECT_EQ(Debug().Projection().Width(), 1024);
}

TEST_F(LootMapTest, MapNamesThatAreNotPlainWriteNothing) {
  Command({Text("map"), Text("..\\..\\x")});
  Command({Text("map"), Text("category:")});
  Step(0.1f);
  EXPECT_TRUE(HasLogLine(
      "[autotest:Error] Map name \"..\\..\\x\" refused: letters, digits, '_', '.' and '-' only"));
  EXPECT_FALSE(std::filesystem::exists(LootMapFolder()));
  EXPECT_TRUE(Debug().Nodes().empty());
}

TEST_F(LootMapTest, ProxyMapsCountThePointsOfTheChosenGroups) {
  Definition("house", {1});
  Group("house", 10.0f, 10.0f, 3, 0);
  // A group without definition is abandoned.
  Group("ruin", 20.0f, 20.0f, 5, 0);
  Command({Text("map"), Text("all:proxystatic"), Number(0), Number(4)});
  Step(0.1f);
  float total = 0.0f;
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t column = 0; column < 4; ++column) total += Debug().Projection().Cell(column, row);
  }
  EXPECT_EQ(total, 3.0f);
  EXPECT_TRUE(HasLogLine("Projection \"proxystatic\" 0 items."));
}

TEST_F(LootMapTest, SpawnAttemptSaysWhichTestsPassed) {
  EXPECT_FALSE(Debug().SpawnAttempt(Economy(), "Unknown"));
  Definition("house", {1});
  Group("house", 10.0f, 10.0f, 4, 1);
  Type("TunaCan", 1);
  Type("Wrench", 2);
  ASSERT_TRUE(Debug().SpawnAttempt(Economy(), "TunaCan"));
  for (const char* line :
       {"  001 functional record in database: Yes", "  004 group matched: Yes",
        "  008 item has tags: No", "  016 selection available Yes",
        "  032 free slots in building: Yes", "  064 spawnable: Yes"})
    EXPECT_TRUE(HasLogLine(line)) << line;
  report_.lines.clear();
  ASSERT_TRUE(Debug().SpawnAttempt(Economy(), "Wrench"));
  EXPECT_TRUE(HasLogLine("  004 group matched: Yes"));
  EXPECT_TRUE(HasLogLine("  016 selection available No"));
}

TEST_F(LootMapTest, SpawnAnalysisCountsHousesSelectionsAndSlots) {
  Definition("house", {1}, {7});
  Group("house", 10.0f, 10.0f, 4, 1);
  Group("house", 900.0f, 900.0f, 4, 6);
  WRStatItem& can = Type("TunaCan", 1, {7});
  const EconomyDebug::Evaluation result = Debug().Evaluate(Economy(), can, false);
  EXPECT_EQ(result.flags, 0x7F);
  // Houses, selections, slots, free houses, free selections, free slots.
  EXPECT_EQ(result.figures, (EconomyTypePositions{2, 2, 8, 1, 1, 3}));

  ASSERT_TRUE(Debug().SpawnAnalyze(Economy(), "TunaCan"));
  EXPECT_TRUE(std::filesystem::exists(LootMapFolder() / "SpawnAnalyze_TunaCan_2026_12_29.tga"));
  EXPECT_EQ(Debug().Projection().Width(), 512);
  EXPECT_FALSE(Debug().SpawnAnalyze(Economy(), "Unknown"));

  ASSERT_TRUE(Debug().SpawnAnalyze(Economy(), "*"));
  const std::string text = Read(std::string(kReportRoot) + "log\\spawn_analyze.csv");
  EXPECT_EQ(text.rfind("Class,Nominal,Total,Houses,Selections,Slots,FreeHouses,FreeSelections,FreeSlots\r\n", 0),
            0u);
  EXPECT_NE(text.find("TunaCan,10,0,2,2,8,1,1,3\r\n"), std::string::npos);
}

TEST(LootDefinitionMatchTest, TagMatchesNeedTheCategoryListedAndCountEqualTags) {
  WRLoot_ContainerDef shelves;
  shelves.AddCategory(1);
  shelves.categoryRange.Widen(1);
  for (const int32_t tag : {3, 4}) {
    shelves.AddTag(tag);
    shelves.tagRange.Widen(tag);
  }
  EXPECT_EQ(shelves.CountTagMatches(2, {}), 0);
  EXPECT_EQ(shelves.CountTagMatches(1, {}), 1);
  EXPECT_EQ(shelves.CountTagMatches(1, {3, 4, 9}), 2);
  EXPECT_EQ(shelves.CountTagMatches(1, {9}), 0);
  WRLoot_ContainerDef open;
  EXPECT_EQ(open.CountTagMatches(1, {}), 0);
}

}  // namespace
