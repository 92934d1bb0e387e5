/*
 * Loads loot definitions from XML text and from a configuration class, then checks the groups,
 * containers, locations, categories and tags that result. Definitions store categories and tags as
 * indices into name tables held by the economy, while group and location names are in tables of
 * the loot object. Configuration tests have to parse their text into config_ before calling a
 * loader. That form can also be written out as XML, which one test reads back into a second loot
 * object. Failed loads are checked through the lines they report.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_class.h"
#include "config/param_file.h"
#include "economy/loot_manager.h"
#include "tests/economy/storage_folder_fixture.h"

namespace {

// The sample mixes valid entries with ones the loader has to drop or replace: a second default, an
// empty lootmax, a location, a container and a group without names, and a category listed twice.
constexpr const char* kSpawnsXml = R"(<?xml version="1.0"?>
<lootspawndef>
  <default grouplootmax="6" containerlootmax="3"/>
  <default grouplootmax="99"/>
  <group name="Land_House" lootmax="" usage_flags="5">
    <container name="shelves" lootmax="7">
      <locations><loc name="Shelf_A" count="2"/><loc/><loc name="shelf_b"/></locations>
      <categories><cat name="Tools"/><cat name="Tools"/><cat name="food"/></categories>
      <tags><tag name="floor"/></tags>
    </container>
    <container name="empty"/>
    <container><locations><loc name="nameless"/></locations></container>
  </group>
  <group name="Land_Shed">
    <container name="floor">
      <locations><loc name="floor"/></locations>
      <categories><cat name="Tools"/></categories>
    </container>
  </group>
  <group><container name="lost"/></group>
</lootspawndef>
)";

class LootSpawnsTest : public StorageFolderFixture {
 protected:
  WRLoot& Loot() { return Economy().Loot(); }
  // The parser takes a path, so the text goes through a file in the scratch folder. Anything but
  // LSOK counts as failure.
  bool ParseConfig(const char* text) {
    const std::string path = dir_.Write("config.cpp", text).string();
    return config_.Parse(path.c_str()) == LSOK;
  }
  ParamFile config_;
};

TEST_F(LootSpawnsTest, TheXmlFormFillsDefinitionsLocationsCategoriesAndTags) {
  CentralEconomy& economy = Economy();
  WRLoot& loot = economy.Loot();
  ASSERT_TRUE(loot.LoadLootSpawnsXmlText(kSpawnsXml, economy.CategoryNames(), economy.TagNames()));
  EXPECT_TRUE(loot.SpawnsLoaded());
  ASSERT_EQ(loot.GroupDefs().size(), 2u);  // the nameless group is skipped
  const WRLoot_GroupDef& house = *loot.GroupDefs()[0];
  EXPECT_EQ(house.lootmax, 6);  // empty attribute: the first default's
  EXPECT_EQ(house.usageFlags, 5);
  ASSERT_EQ(house.containers.size(), 2u);  // the nameless container is skipped
  const WRLoot_ContainerDef& shelves = *house.containers[0];
  EXPECT_EQ(shelves.lootmax, 7);
  // Three locations are listed, but the one without a name is dropped.
  ASSERT_EQ(shelves.locations.size(), 2u);
  // Location names are stored in lower case, while the category name below keeps its capital
  // letter in this form.
  EXPECT_EQ(shelves.locations[0]->name, "shelf_a");
  EXPECT_EQ(shelves.locations[0]->count, 2);
  EXPECT_EQ(shelves.locations[0]->container, &shelves);
  EXPECT_GE(loot.LocationNames().IndexOf("shelf_a"), 0);
  EXPECT_EQ(shelves.categories.size(), 2u);  // "Tools" once
  EXPECT_EQ(economy.CategoryNames().Name(shelves.categories[0]), "Tools");
  EXPECT_EQ(shelves.tags.size(), 1u);
  // The container gives no lootmax of its own and takes 3 from the first default.
  EXPECT_EQ(house.containers[1]->lootmax, 3);
  EXPECT_TRUE(house.containers[1]->locations.empty());
  EXPECT_EQ(house.FindLocation("shelf_b"), shelves.locations[1].get());
  // The lookup compares exactly, so a caller has to pass the lower-case form that the loader
  // stored.
  EXPECT_EQ(house.FindLocation("Shelf_B"), nullptr);
  // Only a container with tags puts its group's name in the table.
  EXPECT_GE(loot.GroupNames().IndexOf("Land_House"), 0);
  EXPECT_EQ(loot.GroupNames().IndexOf("Land_Shed"), -1);
  // The same category in two containers is in both.
  EXPECT_EQ(loot.GroupDefs()[1]->containers[0]->categories, (std::vector<int32_t>{shelves.categories[0]}));
}

TEST_F(LootSpawnsTest, AMissingOrBrokenXmlFileIsReportedTwice) {
  WRLoot& loot = Loot();
  EXPECT_FALSE(loot.LoadLootSpawnsXml());
  EXPECT_FALSE(loot.SpawnsLoaded());
  // The two lines differ only in the space before the colons, so they have to be compared as whole
  // strings.
  const std::vector<std::string> expected = {
      "[mission][economy] warning :: failed to read spawnable types configuration file (cfgLootSpawns.xml)",
      "[mission][economy] warning:: failed to read spawnable types configuration file (cfgLootSpawns.xml)"};
  EXPECT_EQ(report_.lines, expected);
  // Clearing the lines lets the next load be counted alone: one line with the parser's reason,
  // then the same two warnings.
  report_.lines.clear();
  std::filesystem::create_directories(dir_.Path() / "mpmissions" / "M.W");
  dir_.Write("mpmissions/M.W/cfgLootSpawns.xml", "<lootspawndef><group name=\"x\">");
  EXPECT_FALSE(loot.LoadLootSpawnsXml());
  ASSERT_EQ(report_.lines.size(), 3u);
  EXPECT_TRUE(report_.lines[0].starts_with("Can't read MPMissions\\M.W\\cfgLootSpawns.xml: "))
      << "the parser's reason first: " << report_.lines[0];
  EXPECT_EQ(std::vector<std::string>(report_.lines.begin() + 1, report_.lines.end()), expected);
  dir_.Write("mpmissions/M.W/cfgLootSpawns.xml", kSpawnsXml);
  // Two failed loads leave the object usable, and a good file fills it as if it were the first.
  EXPECT_TRUE(loot.LoadLootSpawnsXml());
  EXPECT_EQ(loot.GroupDefs().size(), 2u);
}

// Land_House inherits from HouseBase but declares its own Spawns class without a base, so the
// location named base is not passed on. The other entries try malformed locations, names differing
// only in case, a limit given after the tags and a limit that is text.
constexpr const char* kSpawnsConfig = R"(
class cfgLootSpawns
{
  class HouseBase
  {
    lootMax = 5;
    class Spawns
    {
      class Base { locations[] = {{"base"}}; };
    };
  };
  class Land_House : HouseBase
  {
    class Spawns
    {
      class Shelves
      {
        lootMax = 6;
        locations[] = {{1, "Shelf", 3}, {"Other"}, "stray", {}};
        lootCategory[] = {"Tools", "TOOLS"};
        lootTag[] = {"Abandoned", "floor"};
      };
      class Tagged
      {
        lootTag[] = {"roof"};
        lootMax = 8;
        locations[] = {{"roof"}};
      };
      class Empty {};
    };
  };
  class Land_Fence { lootMax = "many"; class Spawns { class Only { lootCategory[] = {"tools"}; }; }; };
  class Land_Plain { lootMax = 2; };
};
)";

TEST_F(LootSpawnsTest, TheConfigurationFormReadsEntriesInOrder) {
  ASSERT_TRUE(ParseConfig(kSpawnsConfig));
  CentralEconomy& economy = Economy();
  WRLoot& loot = economy.Loot();
  // Loading replaces what was there: this definition is gone afterwards, or the count below would
  // be 4.
  loot.AddGroupDef("left over", 1);
  ASSERT_TRUE(loot.LoadLootSpawnsConfig(economy, config_, false));
  // Land_Plain has a limit but no Spawns class, and so gives no definition.
  ASSERT_EQ(loot.GroupDefs().size(), 3u);  // HouseBase, Land_House, Land_Fence
  EXPECT_EQ(loot.GroupDefs()[0]->name, "HouseBase");
  const WRLoot_GroupDef& house = *loot.GroupDefs()[1];
  EXPECT_EQ(house.lootmax, 5);  // from the base class
  EXPECT_TRUE(house.abandoned);
  // Three classes are listed, but Empty has no entries and makes no container.
  ASSERT_EQ(house.containers.size(), 2u);
  const WRLoot_ContainerDef& shelves = *house.containers[0];
  EXPECT_EQ(shelves.lootmax, 6);
  // Of the four entries, the bare string and the empty array are dropped. In the first entry the
  // name follows a number and the last value is the count, and an entry with a name alone has
  // count 0.
  ASSERT_EQ(shelves.locations.size(), 2u);
  EXPECT_EQ(shelves.locations[0]->name, "shelf");
  EXPECT_EQ(shelves.locations[0]->count, 3);
  EXPECT_EQ(shelves.locations[1]->name, "other");
  EXPECT_EQ(shelves.locations[1]->count, 0);
  EXPECT_EQ(shelves.categories.size(), 1u);  // "Tools" and "TOOLS" are one lower-case name
  ASSERT_EQ(shelves.tags.size(), 1u);        // "abandoned" is no tag
  EXPECT_EQ(economy.TagNames().Name(shelves.tags[0]), "floor");
  EXPECT_EQ(house.containers[1]->lootmax, 2);  // made by lootTag, before its lootMax
  EXPECT_EQ(loot.GroupDefs()[2]->lootmax, 4);   // not an integer
}

TEST_F(LootSpawnsTest, TheConfigurationFormIsWrittenAsTheXmlFormWhenAsked) {
  ASSERT_TRUE(ParseConfig(kSpawnsConfig));
  CentralEconomy& economy = Economy();
  ASSERT_TRUE(economy.Loot().LoadLootSpawnsConfig(economy, config_, true));
  const std::string written = Read("MPMissions\\M.W\\cfgLootSpawns.xml");
  EXPECT_NE(written.find("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"), std::string::npos);
  EXPECT_NE(written.find("<default grouplootmax=\"4\" containerlootmax=\"2\" />"), std::string::npos);
  // The container's lootmax is the sum of its locations' counts.
  EXPECT_NE(written.find("<container name=\"Shelves\" lootmax=\"3\">"), std::string::npos) << written;
  EXPECT_NE(written.find("<loc name=\"shelf\" />"), std::string::npos);
  EXPECT_NE(written.find("<cat name=\"tools\" />"), std::string::npos);
  EXPECT_NE(written.find("<tag name=\"floor\" />"), std::string::npos);
  // The abandoned mark is a flag on the group and not a tag, and it is not written to the XML
  // form.
  EXPECT_EQ(written.find("abandoned"), std::string::npos);
  EXPECT_EQ(written.find("usage_flags"), std::string::npos);

  // Read back, the XML form gives the same definitions.
  WRLoot again(1000.0f);
  // The second loot object shares the economy's category and tag tables, so names resolve to the
  // indices they already have.
  ASSERT_TRUE(again.LoadLootSpawnsXmlText(written, economy.CategoryNames(), economy.TagNames()));
  ASSERT_EQ(again.GroupDefs().size(), 3u);
  // This is the written sum of the location counts, so the configuration's limit of 6 does not
  // survive the round trip.
  EXPECT_EQ(again.GroupDefs()[1]->containers[0]->lootmax, 3);
  EXPECT_EQ(again.GroupDefs()[1]->containers[0]->locations.size(), 2u);
}

TEST_F(LootSpawnsTest, GroupNamesComeFromClassesWithLocationsButNeverHouseBase) {
  ASSERT_TRUE(ParseConfig(kSpawnsConfig));
  WRLoot& loot = Loot();
  ASSERT_TRUE(loot.LoadLootSpawns(config_));
  EXPECT_GE(loot.GroupNames().IndexOf("Land_House"), 0);
  // HouseBase does list a location and is left out by its name, whereas Land_Fence and Land_Plain
  // are left out because they have none.
  EXPECT_EQ(loot.GroupNames().IndexOf("HouseBase"), -1);
  EXPECT_EQ(loot.GroupNames().IndexOf("Land_Fence"), -1);
  EXPECT_EQ(loot.GroupNames().IndexOf("Land_Plain"), -1);
}

TEST_F(LootSpawnsTest, WithoutTheClassNoLootCanBeSpawned) {
  ASSERT_TRUE(ParseConfig("class Other {};\n"));
  CentralEconomy& economy = Economy();
  economy.Loot().AddGroupDef("old", 1);
  EXPECT_FALSE(economy.Loot().LoadLootSpawnsConfig(economy, config_, false));
  // The old definitions are removed even though the load fails, so no earlier loot stays in use.
  EXPECT_TRUE(economy.Loot().GroupDefs().empty());
  EXPECT_FALSE(economy.Loot().LoadLootSpawns(config_));
  // The two loaders fail separately, and each reports the same line once.
  EXPECT_EQ(report_.lines, (std::vector<std::string>{
                               "!!! Failed to load \"cfgLootSpawns\" - No loot can be spawned.",
                               "!!! Failed to load \"cfgLootSpawns\" - No loot can be spawned."}));
}

}  // namespace
