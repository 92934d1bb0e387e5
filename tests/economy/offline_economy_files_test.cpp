#include "economy/offline_economy_files.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/cleanup_queue.h"
#include "economy/dynamic_events.h"
#include "economy/event_spawner.h"
#include "economy/economy_variables.h"
#include "economy/hive_offline_loader.h"
#include "economy/name_hash.h"
#include "economy/xml_readers.h"
#include "tests/economy/storage_folder_fixture.h"
#include "tests/support/source_tree.h"

namespace {

const TiXmlElement& Root(TiXmlDocument& document, const std::string& text) {
  const TiXmlElement* const root = ParseXmlRoot(document, text);
  EXPECT_NE(root, nullptr) << text;
  static const TiXmlElement empty("empty");
  return root == nullptr ? empty : *root;
}

TEST(OfflineEconomyKinds, ItemsSetTheFlagsOfNamedKindsKeepingTheirCellSplit) {
  EconomyBackendSetup setup;
  TiXmlDocument document;
  ReadEconomyKindsXml(Root(document, R"(<economy>
      <item name="dynamic" flags="0"/>
      <item name="Static" flags="65"/>
      <item name="Animals"/>
      <item flags="3"/>
      <item name="Nothing" flags="7"/>
      <other name="Player" flags="0"/>
    </economy>)"),
                      setup);
  // Dynamic keeps its own 0x40; Static does not take the file's 0x40.
  EXPECT_EQ(setup.kinds[1].flags, EconomyCategoryEntry::kSplitIntoCells);
  EXPECT_EQ(setup.kinds[2].flags, 1);
  EXPECT_EQ(setup.kinds[3].flags, EconomyCategoryEntry::kDefaultFlags);
  EXPECT_EQ(setup.kinds[12].flags, EconomyCategoryEntry::kDefaultFlags);
}

TEST(OfflineEconomyEvents, CountsAreRaisedAndChildrenKeptOncePerClass) {
  DynamicEvents events;
  TiXmlDocument document;
  ReadEventsXml(Root(document, R"(<events>
      <event name="VehicleCar">
        <nominal>-5</nominal><min>4</min><max>2</max><lifetime>300</lifetime>
        <restock>60</restock><waves>2</waves><saferadius>500</saferadius>
        <distanceradius>40</distanceradius><cleanupradius>100</cleanupradius>
        <flags>65536</flags>
        <children>
          <child type="Sedan" min="-1" max="3" lootmin="5" lootmax="1" flags="2"/>
          <child type="SEDAN" min="9" max="9"/>
          <child type="Truck"/>
        </children>
      </event>
      <event name="LootCrate"/>
      <event><nominal>3</nominal></event>
      <event name="VehicleCar"><children><child type="sedan"/><child type="Bus"/></children></event>
    </events>)"),
                events);
  ASSERT_EQ(events.TypeCount(), 2);
  const DynamicEventType& car = events.Type(0);
  EXPECT_EQ(car.name, "VehicleCar");
  EXPECT_EQ(car.nameHash, EconomyNameHash("vehiclecar"));
  EXPECT_EQ(car.nominal, 0);
  EXPECT_EQ(car.minimum, 0);
  EXPECT_EQ(car.maximum, 0);
  EXPECT_EQ(car.waves, 0);
  ASSERT_EQ(car.children.size(), 3u);
  const DynamicEventChild& sedan = car.children[0];
  EXPECT_EQ(sedan.type, EconomyNameHash("sedan"));
  EXPECT_EQ(sedan.minimum, 0);
  EXPECT_EQ(sedan.maximum, 3);
  EXPECT_EQ(sedan.lootMinimum, 5);
  EXPECT_EQ(sedan.lootMaximum, 5);
  EXPECT_EQ(sedan.flags, 2);
  EXPECT_EQ(car.children[1].type, EconomyNameHash("truck"));
  EXPECT_EQ(car.children[2].type, EconomyNameHash("bus"));
  EXPECT_TRUE(events.Type(1).children.empty());
  EXPECT_EQ(events.CountChildren(), 3);
}

TEST(OfflineEconomyEvents, FieldsOfOneEventAreReadAsWritten) {
  DynamicEvents events;
  TiXmlDocument document;
  ReadEventsXml(Root(document, R"(<e><event name="Animal">
      <nominal>4</nominal><min>2</min><max>6</max><lifetime>300</lifetime>
      <restock>60</restock><waves>2</waves><saferadius>500</saferadius>
      <distanceradius>40</distanceradius><cleanupradius>100</cleanupradius>
      <flags>65536</flags></event></e>)"),
                events);
  ASSERT_EQ(events.TypeCount(), 1);
  const DynamicEventType& type = events.Type(0);
  EXPECT_EQ(type.nominal, 4);
  EXPECT_EQ(type.minimum, 2);
  EXPECT_EQ(type.maximum, 6);
  EXPECT_EQ(type.lifetime, 300.0f);
  EXPECT_EQ(type.restock, 60.0f);
  EXPECT_EQ(type.waves, 2);
  EXPECT_EQ(type.safeRadius, 500.0f);
  EXPECT_EQ(type.distanceRadius, 40.0f);
  EXPECT_EQ(type.cleanupRadius, 100.0f);
  EXPECT_EQ(type.flags, 65536);
}

TEST(OfflineEconomyGlobals, VarsBecomeVariablesOfTheirTypeFirstNameKept) {
  EconomyVariables variables;
  TiXmlDocument document;
  ReadGlobalsXml(Root(document, R"(<variables>
      <var name="Ratio" type="1" value="2.5"/>
      <var name="QueueTimeSameServer" type="0" value="45"/>
      <var name="queuetimesameserver" type="0" value="90"/>
      <var name="Motd" type="2" value="hello"/>
      <var name="NoType" value="3"/>
      <var name="Negative" type="-2" value="3"/>
      <var name="Unknown" type="7" value="3"/>
      <var name="Empty" type="0" value=""/>
      <var type="0" value="1"/>
    </variables>)"),
                 variables);
  const EconomyVariable* const ratio = variables.Find("ratio");
  ASSERT_NE(ratio, nullptr);
  EXPECT_EQ(ratio->kind, EconomyVariable::kFloat);
  EXPECT_FLOAT_EQ(ratio->floatValue, 2.5f);
  EXPECT_EQ(variables.GetInt("QueueTimeSameServer", 0), 45);
  ASSERT_NE(variables.Find("Motd"), nullptr);
  EXPECT_EQ(variables.Find("Motd")->text, "hello");
  for (const char* skipped : {"NoType", "Negative", "Unknown", "Empty", ""}) {
    EXPECT_EQ(variables.Find(skipped), nullptr) << skipped;
  }
  EXPECT_EQ(variables.Used(), 3u);
}

class OfflineEconomyTypes : public StorageFolderFixture {};

TEST_F(OfflineEconomyTypes, TypesTakeTheirCountsWithMinimumBelowNominal) {
  AddPublicClass("Apple");
  AddPublicClass("Rope");
  WRClassHierarchy& types = Economy().ClassHierarchy();
  WRStatItem& apple = *types.FindType("Apple");
  apple.flags |= WRStatItem::kDoesNotSpawn;
  const WRStatItem ropeBefore = *types.FindType("Rope");
  TiXmlDocument document;
  const int changed = ReadTypesXml(Root(document, R"(<types>
      <type name="APPLE"><nominal>10</nominal><min>20</min><max>-3</max><lifetime>7200</lifetime>
        <restock>1800</restock><quantmin>10</quantmin><quantmax>90</quantmax><cost>120</cost>
        <flags>3</flags><usageflags>4</usageflags><valueflags>8</valueflags></type>
      <type name="Ghost"><nominal>5</nominal></type>
      <type><nominal>5</nominal></type>
    </types>)"),
                                   types);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(apple.nominal, 10);
  EXPECT_EQ(apple.minimum, 10);
  EXPECT_EQ(apple.maximum, 0);
  EXPECT_EQ(apple.lifetime, 7200.0f);
  EXPECT_EQ(apple.restock, 1800.0f);
  EXPECT_EQ(apple.quantityMinimum, 10);
  EXPECT_EQ(apple.quantityMaximum, 90);
  EXPECT_EQ(apple.cost, 120);
  EXPECT_EQ(apple.countFlags, 3);
  EXPECT_EQ(apple.usageFlags, 4);
  EXPECT_EQ(apple.valueFlags, 8);
  EXPECT_EQ(apple.flags & WRStatItem::kDoesNotSpawn, 0);
  const WRStatItem& rope = *types.FindType("Rope");
  EXPECT_EQ(rope.nominal, ropeBefore.nominal);
  EXPECT_EQ(rope.cost, ropeBefore.cost);

  TiXmlDocument again;
  ReadTypesXml(
      Root(again, R"(<t><type name="Rope"><nominal>-1</nominal><flags>128</flags></type></t>)"),
      types);
  EXPECT_EQ(types.FindType("Rope")->nominal, 0);
  EXPECT_NE(types.FindType("Rope")->flags & WRStatItem::kDoesNotSpawn, 0);
}

// The loader over the mission "M" on "W" below the scratch folder.
class HiveOfflineLoaderTest : public StorageFolderFixture {
 protected:
  void WriteDb(const std::string& name, const std::string& text) {
    dir_.Write("mpmissions/M.W/db/" + name, text);
  }
  void WriteAll() {
    WriteDb("economy.xml", R"(<economy><item name="Dynamic" flags="0"/></economy>)");
    WriteDb(
        "events.xml",
        R"(<events><event name="Loot"><children><child type="Apple"/></children></event></events>)");
    WriteDb("globals.xml", R"(<variables><var name="QueueTimeSameServer" type="0" value="75"/>
                               <var name="CleanupLifetimeLimit" type="0" value="12"/>
                               <var name="RespawnTypes" type="0" value="4"/></variables>)");
    WriteDb("types.xml", R"(<types><type name="Apple"><nominal>7</nominal></type></types>)");
  }
  bool Reported(const std::string& text) const {
    for (const std::string& line : report_.lines) {
      if (line == text) return true;
    }
    return false;
  }
};

TEST_F(HiveOfflineLoaderTest, ConnectAndLoadInitApplyTheFourFiles) {
  AddPublicClass("Apple");
  WriteAll();
  HiveOfflineLoader loader;
  EXPECT_EQ(loader.Path(HiveOfflineLoader::kTypes), "MPMissions\\M.W\\db\\types.xml");
  ASSERT_TRUE(loader.Connect(false));
  EXPECT_EQ(GetCentralEconomySettings().backend.kinds[1].flags,
            EconomyCategoryEntry::kSplitIntoCells);
  ASSERT_TRUE(loader.LoadInit(false));
  CentralEconomy& economy = Economy();
  EXPECT_EQ(economy.Events().TypeCount(), 1);
  EXPECT_TRUE(Reported("  Loaded properly: 1 dynamic events 1 total types 0 total positions"));
  EXPECT_EQ(GetCentralEconomySettings().queueTimeSameServerSeconds, 75);
  EXPECT_EQ(economy.Cleanup().LifetimeLimit(), 12);
  EXPECT_EQ(economy.Cleanup().Avoidance(), 50);
  ASSERT_NE(economy.Events().Type(0).primarySpawner, nullptr);
  EXPECT_EQ(static_cast<WRSpawnerLoot&>(*economy.Events().Type(0).primarySpawner).respawnTypes, 4);
  EXPECT_EQ(economy.ClassHierarchy().FindType("Apple")->nominal, 7);
}

TEST_F(HiveOfflineLoaderTest, AFileThatCannotBeReadFailsItsStepNamingIt) {
  AddPublicClass("Apple");
  WriteAll();
  WriteDb("globals.xml", "<variables><var name=\"x\"");
  HiveOfflineLoader loader;
  EXPECT_TRUE(loader.Connect(false));
  EXPECT_FALSE(loader.LoadInit(false));
  EXPECT_TRUE(
      Reported("[misson][db][offline] warning :: failed to read global variables data "
               "file (MPMissions\\M.W\\db\\globals.xml)"));
  // The types after the failing file are not read.
  EXPECT_NE(Economy().ClassHierarchy().FindType("Apple")->nominal, 7);
  EXPECT_TRUE(loader.LoadTypes());
  EXPECT_EQ(Economy().ClassHierarchy().FindType("Apple")->nominal, 7);
}

TEST_F(HiveOfflineLoaderTest, AMissingEconomyFileFailsConnect) {
  HiveOfflineLoader loader;
  EXPECT_FALSE(loader.Connect(false));
  EXPECT_TRUE(
      Reported("[misson][db][offline] warning :: failed to read economy settings data "
               "file (M.W\\db\\economy.xml)"));
  EXPECT_FALSE(loader.LoadInit(false));
  EXPECT_TRUE(
      Reported("[misson][db][offline] warning :: failed to read dynamic events data "
               "file (M.W\\db\\events.xml)"));
}

}  // namespace

namespace {

// The sample mission's files, read where they are written.
class SampleEconomyFiles : public StorageFolderFixture {
 protected:
  void SetUp() override {
    StorageFolderFixture::SetUp();
    samplePaths_ = platform::DiskPaths().Roots();
    platform::DiskPaths().SetRoots({(vorn::test::SourceTree() / "data/sample").string()});
    world_.missionName = "demo";
    world_.worldName = "SampleIsland";
  }
  void TearDown() override {
    platform::DiskPaths().SetRoots(samplePaths_);
    StorageFolderFixture::TearDown();
  }
  std::vector<std::string> samplePaths_;
};

TEST_F(SampleEconomyFiles, TheSampleMissionsFilesAreReadWhole) {
  AddPublicClass("OutpostGenerator");
  HiveOfflineLoader loader;
  ASSERT_TRUE(loader.Connect(false));
  ASSERT_TRUE(loader.LoadInit(false));
  CentralEconomy& economy = Economy();
  ASSERT_EQ(economy.Events().TypeCount(), 1);
  const DynamicEventType& loot = economy.Events().Type(0);
  EXPECT_EQ(loot.name.rfind("Loot", 0), 0u);
  ASSERT_EQ(loot.children.size(), 1u);
  EXPECT_EQ(loot.children[0].type, EconomyNameHash("OutpostGenerator"));
  EXPECT_EQ(GetCentralEconomySettings().queueTimeSameServerSeconds, 30);
  EXPECT_EQ(economy.Cleanup().Avoidance(), 100);
  const WRStatItem& generator = *economy.ClassHierarchy().FindType("OutpostGenerator");
  EXPECT_EQ(generator.nominal, 2);
  EXPECT_EQ(generator.minimum, 1);
  const EconomyBackendSetup& setup = GetCentralEconomySettings().backend;
  EXPECT_EQ(setup.kinds[4].flags, 0);
  EXPECT_EQ(setup.kinds[1].flags & EconomyCategoryEntry::kSplitIntoCells,
            EconomyCategoryEntry::kSplitIntoCells);
  for (const std::string& line : report_.lines)
    EXPECT_EQ(line.find("[offline] warning"), std::string::npos) << line;
}

}  // namespace
