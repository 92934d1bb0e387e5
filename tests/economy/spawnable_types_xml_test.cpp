/*
 * Checks how spawnable types XML completes economy classes that were built from the configuration
 * beforehand. The fixture parses a small configuration into config_; one test then builds the
 * classes and calls the reader directly, while the others go through InitTypes, which finds the
 * file in the mission folder. The reader looks each type up by name, so the classes have to exist
 * before the XML is read. The economy is one shared instance, and a test that runs InitTypes more
 * than once destroys it and resets the writer between runs.
 */
#include "economy/spawnable_types_xml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "app/console.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "economy/economy_class.h"
#include "economy/loot_manager.h"
#include "economy/name_table.h"
#include "economy/xml_readers.h"
#include "platform/path_resolver.h"
#include "tests/economy/storage_folder_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;
using Strings = std::vector<std::string>;

// Kit and Knife define nothing themselves, so a category or tag found on them before the XML is
// read was inherited from InventoryBase.
constexpr const char* kTypesConfig = R"(
class CfgVehicles
{
  class InventoryBase
  {
    scope = 2;
    lootCategory = "tools";
    lootTag[] = {"Shelves"};
  };
  class Kit : InventoryBase {};
  class Knife : InventoryBase {};
};
)";

// Holds the edge cases side by side: one type named twice in different case, a second category, a
// tag without a name, a repeated tag, an empty group, an empty entry name, an empty chance, a type
// with no class and a type with no name.
constexpr const char* kTypes = R"(<spawnabletypes>
  <type name="KIT">
    <category name="Tools"/>
    <category name="ignored"/>
    <tags><tag name="floor"/><tag/><tag name="floor"/></tags>
    <attachments>
      <attgroup chance="0.5"><type name="Knife" chance="0.2"/><type name="Rag" chance="0.3"/></attgroup>
      <attgroup/>
    </attachments>
    <cargo><cgroup><type name="Nail"/><type name=""/></cgroup></cargo>
  </type>
  <type name="Unknown"><category name="never"/></type>
  <type><category name="never"/></type>
  <type name="kit"><tags><tag name="village"/></tags><cargo><cgroup chance=""/></cargo></type>
  <type name="Knife"><category name=""/></type>
</spawnabletypes>)";

class SpawnableTypesTest : public StorageFolderFixture {
 protected:
  void SetUp() override {
    StorageFolderFixture::SetUp();
    const std::string path = dir_.Write("config.cpp", kTypesConfig).string();
    // A fatal failure in SetUp keeps the test body from running, so no test works with a
    // configuration that did not parse.
    ASSERT_EQ(config_.Parse(path.c_str()), LSOK);
  }
  // Turns the tag indexes into names, keeping their order and repeats, since both are part of what
  // the tests compare.
  Strings Tags(const WRClass& record) {
    Strings names;
    for (const int32_t tag : record.tags) names.push_back(Economy().TagNames().Name(tag));
    return names;
  }

  ParamFile config_;
};

TEST_F(SpawnableTypesTest, TypesCompleteTheirRecordsAndAppendEachTimeTheyAppear) {
  CentralEconomy& economy = Economy();
  economy.CreateRootClass();
  // In kAreaFlags mode the classes take their category and tags from the configuration, so the XML
  // below meets records that are already filled.
  WRClass::BuildFromConfig(economy, config_, WRClass::kTopLevel, EconomyDataMode::kAreaFlags);
  // The document owns the nodes that root points into, so it has to outlive the reading.
  TiXmlDocument document;
  const TiXmlElement* const root = ParseXmlRoot(document, kTypes);
  ASSERT_NE(root, nullptr);
  // FindClass matches "KIT" and "kit" to the class Kit, and finds nothing for "Unknown", whose
  // element is then passed over.
  ReadSpawnableTypes(
      *root, SpawnableTypesTarget{[&](std::string_view name) { return economy.FindClass(name); },
                                  economy.CategoryNames(), economy.TagNames()});

  const WRClass& kit = *economy.FindClass("Kit");
  // The first category element only; names as written, beside the
  // configuration's lower-case "tools".
  EXPECT_EQ(economy.CategoryNames().Name(kit.category), "Tools");
  // An index of -1 means the name never entered the table: elements that are passed over leave no
  // trace there either.
  EXPECT_EQ(economy.CategoryNames().IndexOf("ignored"), -1);
  EXPECT_EQ(economy.CategoryNames().IndexOf("never"), -1);
  // Appended to the inherited tags, twice where given twice, and again for
  // the type's second element.
  EXPECT_EQ(Tags(kit), (Strings{"shelves", "floor", "floor", "village"}));
  // The group without entries is kept as a group of its own, with the default chance of 1 and
  // nothing to pick.
  ASSERT_EQ(kit.attachmentGroups.size(), 2u);
  const WRClass_ItemGroup& first = *kit.attachmentGroups[0];
  EXPECT_EQ(first.chance, 0.5f);
  ASSERT_EQ(first.weighted.size(), 2u);
  EXPECT_EQ(first.weighted[0].name, "knife");
  EXPECT_EQ(first.weighted[0].chance, 0.2f);
  EXPECT_EQ(first.weighted[1].name, "rag");
  EXPECT_EQ(kit.attachmentGroups[1]->chance, 1.0f);
  EXPECT_TRUE(kit.attachmentGroups[1]->weighted.empty());
  ASSERT_EQ(kit.cargoGroups.size(), 2u);
  // The entry with the empty name is dropped, which leaves one of the two.
  ASSERT_EQ(kit.cargoGroups[0]->weighted.size(), 1u);
  EXPECT_EQ(kit.cargoGroups[0]->weighted[0].name, "nail");
  EXPECT_EQ(kit.cargoGroups[0]->weighted[0].chance, 1.0f);
  // An empty chance takes the default.
  EXPECT_EQ(kit.cargoGroups[1]->chance, 1.0f);
  // An empty category name leaves the category.
  EXPECT_EQ(economy.CategoryNames().Name(economy.FindClass("Knife")->category), "tools");

  // The group of chance 0.5 with entries of 0.2 and 0.3, by scripted draws.
  const auto draws = [](std::vector<float> values) {
    return [values, at = size_t{0}]() mutable { return values[at++]; };
  };
  struct Draw {
    float group;
    float entry;
    const char* picked;
  };
  // Both limits are inclusive. A group draw of 0.6 is above 0.5 and picks nothing, while 0.5 still
  // passes. The entry draw runs along the summed chances: up to 0.2 is knife, above that up to 0.2
  // + 0.3 = 0.5 is rag, and 0.51 lies past both, so nothing is picked.
  for (const Draw& draw :
       {Draw{0.6f, 0.0f, nullptr}, Draw{0.5f, 0.2f, "knife"}, Draw{0.1f, 0.21f, "rag"},
        Draw{0.1f, 0.5f, "rag"}, Draw{0.1f, 0.51f, nullptr}}) {
    const std::string* const picked = first.Pick(false, draws({draw.group, draw.entry}));
    if (draw.picked == nullptr) {
      EXPECT_EQ(picked, nullptr) << draw.group << " " << draw.entry;
    } else {
      ASSERT_NE(picked, nullptr) << draw.group << " " << draw.entry;
      EXPECT_EQ(*picked, draw.picked);
    }
  }
  // The draw of 0 passes the group's chance of 1, but there is no entry to pick.
  EXPECT_EQ(kit.attachmentGroups[1]->Pick(false, draws({0.0f, 0.0f})), nullptr);
}

TEST_F(SpawnableTypesTest, InitTypesReadsTheMissionFileOnlyInUsageValueMode) {
  dir_.Write("mpmissions/M.W/cfgSpawnableTypes.xml", kTypes);
  CentralEconomy& economy = Economy();
  ASSERT_TRUE(economy.Loot().InitTypes(economy, config_, EconomyDataMode::kUsageValue, false));
  EXPECT_TRUE(economy.Loot().TypesReady());
  const WRClass& kit = *economy.FindClass("Kit");
  EXPECT_EQ(economy.CategoryNames().Name(kit.category), "Tools");
  // No "shelves" in front: in kUsageValue mode the configuration's tags are not taken, and the
  // tags come from the file alone.
  EXPECT_EQ(Tags(kit), (Strings{"floor", "floor", "village"}));
  // The configuration's category is not taken either, and the empty name in the file sets none, so
  // the index stays at -1.
  EXPECT_EQ(economy.FindClass("Knife")->category, -1);
  // The class list closes the step.
  EXPECT_EQ(report_.lines, (Strings{"000", "001 InventoryBase", "002 Kit", "003 Knife"}));

  // The references economy and kit die with the instance here and must not be used below. The
  // mission file stays on disk, so the next run shows that the mode, not a missing file, keeps it
  // from being read.
  CentralEconomy::Destroy();
  ResetWriter();
  CentralEconomy& areaFlags = Economy();
  ASSERT_TRUE(areaFlags.Loot().InitTypes(areaFlags, config_, EconomyDataMode::kAreaFlags, false));
  EXPECT_EQ(Tags(*areaFlags.FindClass("Kit")), (Strings{"shelves"}));
}

TEST_F(SpawnableTypesTest, AMissingOrBrokenFileAddsNothing) {
  // The null entry comes first because it stands for no file at all, and later passes leave one
  // behind. Its cast gives the list a single element type.
  for (const char* text : {static_cast<const char*>(nullptr), "<spawnabletypes><type name=", ""}) {
    if (text != nullptr) dir_.Write("mpmissions/M.W/cfgSpawnableTypes.xml", text);
    CentralEconomy& economy = Economy();
    ASSERT_TRUE(economy.Loot().InitTypes(economy, config_, EconomyDataMode::kUsageValue, false));
    EXPECT_EQ(Tags(*economy.FindClass("Kit")), Strings{}) << (text ? text : "missing");
    EXPECT_EQ(economy.FindClass("Kit")->attachmentGroups.size(), 0u);
    CentralEconomy::Destroy();
    ResetWriter();
  }
}

}  // namespace
