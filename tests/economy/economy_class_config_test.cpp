/*
 * Parses a small config text and checks the class tree that WRClass::BuildFromConfig makes from it
 * in the usage/value and area flag modes. The fixture swaps in a fake source of model shapes and a
 * capturing report log, so a test can see which models were asked for and what was reported.
 * Control runs from SetUp, which parses the text, to Built, which creates the root class and
 * converts the config, and then to lookups through the economy. Model shapes must be registered
 * before Built, because the build is what asks for them.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/console.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "economy/economy_class.h"
#include "economy/economy_model_bounds.h"
#include "economy/name_table.h"
#include "tests/economy/economy_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

// Models by path; every other path is not loaded.
class FakeModelBounds final : public IEconomyModelBounds {
 public:
  // Logs the path before the lookup, so asked holds the requests in order, repeats and misses
  // included. The match is exact: dz\hidden and dz\hidden.p3d are two different models here.
  EconomyModelShape Shape(std::string_view modelPath) const override {
    asked.emplace_back(modelPath);
    const auto found = shapes.find(std::string(modelPath));
    return found != shapes.end() ? found->second : EconomyModelShape{};
  }
  std::map<std::string, EconomyModelShape> shapes;
  // Mutable because Shape is const in the interface and still has to record its calls.
  mutable std::vector<std::string> asked;
};

// A raw string, so the backslashes are literal and a model path begins with a single one. The
// order of the classes matters, since a class is attached only to a base that already has a
// record. Hidden's model has no extension, which is where the two modes ask for different paths.
constexpr const char* kConfig = R"(
class CfgVehicles
{
  class InventoryBase
  {
    scope = 0;
    storageCategory = 1;
    lootCategory = "Tools";
    lootTag[] = {"Floor", "Shelves"};
    model = "\dz\base.p3d";
    rotateY = 1;
  };
  class Tool : InventoryBase
  {
    scope = 2;
    rotateZ = 1;
  };
  class Hidden : Tool
  {
    scope = 1;
    rotateY = 0;
    model = "\dz\hidden";
  };
  class Handmade : Tool
  {
    lootCategory = "Crafted";
    lootTag[] = {"Village", "floor"};
  };
  class Kit : Tool
  {
    baseAttachments[] = {"Battery9V", 5};
    itemsCargo[] = {"Rag"};
    randomAttachments[] = {{"CanOpener", "Knife"}, {}, "loose"};
    itemsRandom[] = {{"Nail"}};
  };
  class Car_VX
  {
    scope = 2;
    storageCategory = "7";
  };
  class Sedan : Car_VX
  {
    storageCategory = 7;
  };
  class Loose
  {
    scope = 2;
  };
  notAClass = 3;
};
class CfgWeapons
{
  class DefaultWeapon
  {
    scope = 2;
  };
  class Rifle : DefaultWeapon
  {
    storageCategory = 2;
    model = "\dz\rifle.p3d";
  };
  class TOOL
  {
    scope = 2;
  };
};
class CfgMagazines
{
  class SurvivorBase
  {
    scope = 2;
  };
};
)";

class EconomyClassConfigTest : public EconomyFixture {
 protected:
  // The replaced bounds and log functions are kept so that TearDown can put them back. A config
  // that fails to parse stops the test here, before a build could run on an empty file.
  void SetUp() override {
    EconomyFixture::SetUp();
    previousBounds_ = InstallEconomyModelBounds(&bounds_);
    previousFunctions_ = InstallFrameFunctions(&report_);
    path_ = dir_.Write("config.cpp", kConfig).string();
    ASSERT_EQ(config_.Parse(path_.c_str()), LSOK);
  }
  // Undoes SetUp in reverse order. The globals must stop pointing at bounds_ and report_ before
  // these members are destroyed with the fixture.
  void TearDown() override {
    InstallFrameFunctions(previousFunctions_);
    InstallEconomyModelBounds(previousBounds_);
    EconomyFixture::TearDown();
  }
  // The root class has to exist first, since the converted classes are hung below it. The number
  // of classes added is left in added_, and the returned economy is the fixture's own, so a test
  // calls this once.
  CentralEconomy& Built(EconomyDataMode mode) {
    CentralEconomy& economy = Economy();
    economy.CreateRootClass();
    added_ = WRClass::BuildFromConfig(economy, config_, WRClass::kTopLevel, mode);
    return economy;
  }
  // Records hold tags as numbers; this turns them back into names in their stored order, so a test
  // can compare text.
  std::vector<std::string> TagNames(const WRClass& record) {
    std::vector<std::string> names;
    for (const int32_t tag : record.tags) names.push_back(Economy().TagNames().Name(tag));
    return names;
  }

  TempDir dir_;
  std::string path_;
  ParamFile config_;
  FakeModelBounds bounds_;
  ReportLogLines report_;
  // The report log is silenced while tests run.
  ReportLinesWhileSilenced reportWritten_;
  int32_t added_ = 0;

 private:
  const IEconomyModelBounds* previousBounds_ = nullptr;
  AppFrameFunctions* previousFunctions_ = nullptr;
};

TEST_F(EconomyClassConfigTest, TheTreeFollowsTheBaseClassesWithTheirFlagsAndLevels) {
  CentralEconomy& economy = Built(EconomyDataMode::kUsageValue);
  // Loose has no base and is no root class; TOOL repeats Tool in other case;
  // notAClass is a value.
  EXPECT_EQ(added_, 10);
  // The ten are seven from CfgVehicles (InventoryBase, Tool, Hidden, Handmade, Kit, Car_VX,
  // Sedan), two from CfgWeapons (DefaultWeapon, Rifle) and SurvivorBase. Classes of the three
  // sections share one root, in the order they were read.
  WRClass& root = *economy.RootClass();
  std::vector<std::string> top;
  for (const WRClass* child : root.children) top.push_back(child->name);
  EXPECT_EQ(top,
            (std::vector<std::string>{"InventoryBase", "Car_VX", "DefaultWeapon", "SurvivorBase"}));
  EXPECT_EQ(economy.FindClass("loose"), nullptr);
  // Lookup ignores case, and the record keeps the spelling of the class that came first.
  EXPECT_EQ(economy.FindClass("TOOL")->name, "Tool");

  const WRClass& base = *economy.FindClass("InventoryBase");
  const WRClass& tool = *economy.FindClass("Tool");
  const WRClass& hidden = *economy.FindClass("Hidden");
  // The level starts at 10 below the root and drops by one with each generation.
  EXPECT_EQ(base.level, 10);
  EXPECT_EQ(tool.level, 9);
  EXPECT_EQ(hidden.level, 8);
  EXPECT_EQ(hidden.parent, &tool);
  EXPECT_EQ(base.flags, WRClass::kRotateY);
  // Tool sets only rotateZ and scope itself; the rotateY bit comes from InventoryBase.
  EXPECT_EQ(tool.flags, WRClass::kRotateY | WRClass::kRotateZ | WRClass::kPublic);
  // scope 1 clears the public bit of its parent; rotateY = 0 clears the
  // inherited bit.
  EXPECT_EQ(hidden.flags, WRClass::kRotateZ);
  // The storage category comes from the class or its bases, integers only.
  EXPECT_EQ(hidden.storageCategory, 1);
  // The quoted "7" is a string, so it does not count and the category stays 0, while Sedan's
  // unquoted 7 is taken.
  EXPECT_EQ(economy.FindClass("Car_VX")->storageCategory, 0);
  EXPECT_EQ(economy.FindClass("Car_VX")->flags, WRClass::kCarRoot | WRClass::kPublic);
  // Sedan declares neither a scope nor a root name, so both bits are inherited from Car_VX.
  EXPECT_EQ(economy.FindClass("Sedan")->flags, WRClass::kCarRoot | WRClass::kPublic);
  EXPECT_EQ(economy.FindClass("Sedan")->storageCategory, 7);
  EXPECT_EQ(economy.FindClass("SurvivorBase")->flags, WRClass::kCharacterRoot | WRClass::kPublic);
  // Public classes got type records; the non-public base did not.
  EXPECT_NE(tool.statItem, nullptr);
  // InventoryBase has scope 0 and still gets a record in the tree, because Tool needs it as a
  // parent.
  EXPECT_EQ(base.statItem, nullptr);
  // Usage/value mode leaves the loot data to the types file.
  EXPECT_EQ(base.category, -1);
  EXPECT_TRUE(base.tags.empty());
  EXPECT_TRUE(economy.FindClass("Kit")->baseAttachments.empty());
}

// Uses the same config as the previous test, but here the loot category, tags, attachments and
// cargo are expected to be read from it.
TEST_F(EconomyClassConfigTest, AreaFlagModeReadsTheLootDataAndInheritsIt) {
  CentralEconomy& economy = Built(EconomyDataMode::kAreaFlags);
  const WRClass& base = *economy.FindClass("InventoryBase");
  const WRClass& tool = *economy.FindClass("Tool");
  const WRClass& handmade = *economy.FindClass("Handmade");
  EXPECT_EQ(economy.CategoryNames().Name(base.category), "tools");
  // Equal numbers, not just equal names: Tool takes over the category of its base.
  EXPECT_EQ(tool.category, base.category);
  EXPECT_EQ(TagNames(tool), (std::vector<std::string>{"floor", "shelves"}));
  // Its own tags replace the inherited ones; "Crafted" is lower-cased first.
  EXPECT_EQ(TagNames(handmade), (std::vector<std::string>{"village", "floor"}));
  EXPECT_EQ(economy.CategoryNames().Name(handmade.category), "crafted");
  // The crafted bit follows from the category, so Handmade has it and its base Tool does not.
  EXPECT_NE(handmade.flags & WRClass::kCrafted, 0);
  EXPECT_EQ(tool.flags & WRClass::kCrafted, 0);

  const WRClass& kit = *economy.FindClass("Kit");
  // The 5 in the array is not a string and is skipped without losing the entry before it; names
  // are stored in lower case.
  EXPECT_EQ(kit.baseAttachments, (std::vector<std::string>{"battery9v"}));
  EXPECT_EQ(kit.cargoItems, (std::vector<std::string>{"rag"}));
  // Three entries give two groups: the empty array counts as a group and keeps index 1, while the
  // bare string "loose" makes none.
  ASSERT_EQ(kit.attachmentGroups.size(), 2u);
  EXPECT_EQ(kit.attachmentGroups[0]->plain, (std::vector<std::string>{"canopener", "knife"}));
  EXPECT_TRUE(kit.attachmentGroups[1]->plain.empty());
  ASSERT_EQ(kit.cargoGroups.size(), 1u);
  EXPECT_EQ(kit.cargoGroups[0]->plain, (std::vector<std::string>{"nail"}));
}

TEST_F(EconomyClassConfigTest, OnlyAClassWithItsOwnModelGetsABox) {
  EconomyModelShape base;
  base.loaded = true;
  base.hasMemoryLevel = true;
  // The corners are crossed on x and z, so the expected box shows that minimum and maximum are
  // sorted per axis: x of 1 and -1 becomes -1 to 1. The model's own box of -9 must not show up,
  // because memory points take precedence.
  base.memoryMinimum = Vector3(1.0f, -2.0f, 3.0f);
  base.memoryMaximum = Vector3(-1.0f, 2.0f, -3.0f);
  base.boxMinimum = Vector3(-9.0f, -9.0f, -9.0f);
  base.radius = 4.0f;
  base.house = true;
  // The key has no leading backslash although the config has one, since the build strips it before
  // asking.
  bounds_.shapes["dz\\base.p3d"] = base;
  EconomyModelShape rifle;
  rifle.loaded = true;
  rifle.boxMinimum = Vector3(-1.0f, 0.0f, -2.0f);
  rifle.boxMaximum = Vector3(1.0f, 0.5f, 2.0f);
  rifle.radius = 2.5f;
  bounds_.shapes["dz\\rifle.p3d"] = rifle;

  CentralEconomy& economy = Built(EconomyDataMode::kUsageValue);
  const WRClass& inventory = *economy.FindClass("InventoryBase");
  EXPECT_EQ(inventory.boxMinimum, Vector3(-1.0f, -2.0f, -3.0f));
  EXPECT_EQ(inventory.boxMaximum, Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(inventory.radius, 4.0f);
  // The house bit is the area flag mode's.
  EXPECT_EQ(inventory.flags & WRClass::kHouse, 0);
  // Tool inherits flags and category from InventoryBase but not the box, and no shape is requested
  // for it.
  const WRClass& tool = *economy.FindClass("Tool");
  EXPECT_EQ(tool.boxMaximum, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(tool.radius, 0.0f);
  // Without both memory points the model's own box.
  EXPECT_EQ(economy.FindClass("Rifle")->boxMinimum, Vector3(-1.0f, 0.0f, -2.0f));
  // Usage/value mode drops the first character and nothing else.
  EXPECT_EQ(bounds_.asked,
            (std::vector<std::string>{"dz\\base.p3d", "dz\\hidden", "dz\\rifle.p3d"}));
  // Hidden's model is not there and its category needs a box.
  EXPECT_EQ(report_.lines, (std::vector<std::string>{
                               "!!! Shape Hidden does not have defined min&max for loot's BBox."}));
}

TEST_F(EconomyClassConfigTest, AreaFlagModeNormalisesModelsAndReadsTheHouseProperty) {
  EconomyModelShape house;
  house.loaded = true;
  house.radius = 12.0f;
  house.house = true;
  // Registered with the extension that the config leaves out; this mode adds it before asking.
  bounds_.shapes["dz\\hidden.p3d"] = house;
  CentralEconomy& economy = Built(EconomyDataMode::kAreaFlags);
  // The bit comes from the model's house property, so it reaches the class that names the model
  // and not its parent.
  EXPECT_NE(economy.FindClass("Hidden")->flags & WRClass::kHouse, 0);
  EXPECT_EQ(economy.FindClass("Tool")->flags & WRClass::kHouse, 0);
  EXPECT_EQ(bounds_.asked,
            (std::vector<std::string>{"dz\\base.p3d", "dz\\hidden.p3d", "dz\\rifle.p3d"}));
  // Hidden's model is loaded but has no memory level, which gives a different message that names
  // the path instead of the class. The other two models are not loaded.
  EXPECT_EQ(report_.lines,
            (std::vector<std::string>{
                "!!! Shape InventoryBase does not have defined min&max for loot's BBox.",
                "!!! No Memory Level found for dz\\hidden.p3d",
                "!!! Shape Rifle does not have defined min&max for loot's BBox."}));
}

// The config is converted in one forward pass: when Early is reached, its base Late has no record
// yet, so Early is skipped rather than put under the root.
TEST_F(EconomyClassConfigTest, AClassListedBeforeItsBaseIsLeftOut) {
  ParamClass& magazines = *config_.FindEntry("CfgMagazines")->GetClassInterface();
  // Early is added first and given its base afterwards, which produces an order where the derived
  // class precedes its base.
  ParamClass& early = *magazines.AddClass("Early");
  ParamClass& late = *magazines.AddClass("Late");
  late.SetBase(config_.FindEntry("CfgMagazines")
                   ->GetClassInterface()
                   ->FindEntry("SurvivorBase")
                   ->GetClassInterface());
  early.SetBase(&late);
  CentralEconomy& economy = Built(EconomyDataMode::kUsageValue);
  EXPECT_EQ(economy.FindClass("Early"), nullptr);
  ASSERT_NE(economy.FindClass("Late"), nullptr);
  EXPECT_EQ(economy.FindClass("Late")->parent, economy.FindClass("SurvivorBase"));
  // A second build finds the base now and adds the class, nothing else.
  const int32_t before = economy.ClassCount();
  // Classes that already have records are not added again, so the return value counts only Early.
  EXPECT_EQ(
      WRClass::BuildFromConfig(economy, config_, WRClass::kTopLevel, EconomyDataMode::kUsageValue),
      1);
  EXPECT_EQ(economy.ClassCount(), before + 1);
  EXPECT_EQ(economy.FindClass("Early")->parent, economy.FindClass("Late"));
}

}  // namespace
