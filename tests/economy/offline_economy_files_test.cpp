/*
 * Runs the readers of the four offline economy XML files on small inline documents, then the
 * loader that applies those files to an economy. A reader test parses its text with Root, hands
 * the element and an XmlValueWarnings to one reader and checks the stored fields; the bad-value
 * tests check the warning lines that reach the fixture's report instead. The loader tests write
 * files below a scratch folder: Connect reads economy.xml, and LoadInit reads events.xml,
 * globals.xml and types.xml in that order, stopping at the first that fails. The last test makes
 * the same two calls on the sample mission and accepts no offline warning.
 */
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
#include "economy/xml_value_warnings.h"
#include "tests/economy/storage_folder_fixture.h"
#include "tests/support/source_tree.h"

namespace {

// The returned element belongs to the document, so the document must outlive its use. A text that
// does not parse is recorded as a failure, and a static empty element is returned in its place, so
// the caller can go on without a null check.
const TiXmlElement& Root(TiXmlDocument& document, const std::string& text) {
  const TiXmlElement* const root = ParseXmlRoot(document, text);
  EXPECT_NE(root, nullptr) << text;
  static const TiXmlElement empty("empty");
  return root == nullptr ? empty : *root;
}

// Names match without regard to case. The value 65 is 64 + 1, and Static ends at 1 because the
// 0x40 bit comes from the kind's own setup and not from the file. An item without flags, and an
// element that is not an <item>, leave their kinds at the default flags.
TEST(OfflineEconomyKinds, ItemsSetTheFlagsOfNamedKindsKeepingTheirCellSplit) {
  EconomyBackendSetup setup;
  TiXmlDocument document;
  XmlValueWarnings warnings("test.xml");
  ReadEconomyKindsXml(Root(document, R"(<economy>
      <item name="dynamic" flags="0"/>
      <item name="Static" flags="65"/>
      <item name="Animals"/>
      <item flags="3"/>
      <item name="Nothing" flags="7"/>
      <other name="Player" flags="0"/>
    </economy>)"),
                      setup, warnings);
  // Dynamic keeps its own 0x40; Static does not take the file's 0x40.
  EXPECT_EQ(setup.kinds[1].flags, EconomyCategoryEntry::kSplitIntoCells);
  EXPECT_EQ(setup.kinds[2].flags, 1);
  EXPECT_EQ(setup.kinds[3].flags, EconomyCategoryEntry::kDefaultFlags);
  EXPECT_EQ(setup.kinds[12].flags, EconomyCategoryEntry::kDefaultFlags);
}

// "VehicleCar" comes twice: the second element adds its children to the first type instead of
// making a new one, and the event without a name is dropped, which leaves two types. The four
// counts stand at 0 once the whole file is read, although the first element writes min 4, max 2
// and waves 2.
TEST(OfflineEconomyEvents, CountsAreRaisedAndChildrenKeptOncePerClass) {
  DynamicEvents events;
  TiXmlDocument document;
  XmlValueWarnings warnings("test.xml");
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
                events, warnings);
  ASSERT_EQ(events.TypeCount(), 2);
  const DynamicEventType& car = events.Type(0);
  EXPECT_EQ(car.name, "VehicleCar");
  EXPECT_EQ(car.nameHash, EconomyNameHash("vehiclecar"));
  EXPECT_EQ(car.nominal, 0);
  EXPECT_EQ(car.minimum, 0);
  EXPECT_EQ(car.maximum, 0);
  EXPECT_EQ(car.waves, 0);
  // Five child elements name the car's classes, but "SEDAN" and "sedan" repeat "Sedan" by hash, so
  // Sedan, Truck and Bus remain in the order they were first seen.
  ASSERT_EQ(car.children.size(), 3u);
  const DynamicEventChild& sedan = car.children[0];
  EXPECT_EQ(sedan.type, EconomyNameHash("sedan"));
  // A minimum of -1 is raised to 0, and the maximum stays at the 3 of the first element, not the 9
  // of its repeat.
  EXPECT_EQ(sedan.minimum, 0);
  EXPECT_EQ(sedan.maximum, 3);
  EXPECT_EQ(sedan.lootMinimum, 5);
  // A loot maximum of 1 lies below the loot minimum of 5 and is raised to it.
  EXPECT_EQ(sedan.lootMaximum, 5);
  EXPECT_EQ(sedan.flags, 2);
  EXPECT_EQ(car.children[1].type, EconomyNameHash("truck"));
  EXPECT_EQ(car.children[2].type, EconomyNameHash("bus"));
  EXPECT_TRUE(events.Type(1).children.empty());
  // Three children of the car plus none of LootCrate.
  EXPECT_EQ(events.CountChildren(), 3);
}

// With values that agree with each other (min 2, nominal 4, max 6) the reader changes nothing, so
// each field can be compared with the text. The values differ almost throughout, which would
// expose a swap of two fields.
TEST(OfflineEconomyEvents, FieldsOfOneEventAreReadAsWritten) {
  DynamicEvents events;
  TiXmlDocument document;
  XmlValueWarnings warnings("test.xml");
  ReadEventsXml(Root(document, R"(<e><event name="Animal">
      <nominal>4</nominal><min>2</min><max>6</max><lifetime>300</lifetime>
      <restock>60</restock><waves>2</waves><saferadius>500</saferadius>
      <distanceradius>40</distanceradius><cleanupradius>100</cleanupradius>
      <flags>65536</flags></event></e>)"),
                events, warnings);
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

// Three of the nine elements survive: one for each of the types 0 (integer), 1 (float) and 2
// (text). Names are compared without case, so the second queue time of 90 does not replace the
// first of 45. A missing name, a missing or unknown type and an empty integer value each drop
// their element.
TEST(OfflineEconomyGlobals, VarsBecomeVariablesOfTheirTypeFirstNameKept) {
  EconomyVariables variables;
  TiXmlDocument document;
  XmlValueWarnings warnings("test.xml");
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
                 variables, warnings);
  const EconomyVariable* const ratio = variables.Find("ratio");
  ASSERT_NE(ratio, nullptr);
  EXPECT_EQ(ratio->kind, EconomyVariable::kFloat);
  EXPECT_FLOAT_EQ(ratio->floatValue, 2.5f);
  EXPECT_EQ(variables.GetInt("QueueTimeSameServer", 0), 45);
  ASSERT_NE(variables.Find("Motd"), nullptr);
  EXPECT_EQ(variables.Find("Motd")->text, "hello");
  // The empty string stands for the last element, which has no name attribute.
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
  // A reference into the hierarchy, so the checks below see what the reader writes.
  WRStatItem& apple = *types.FindType("Apple");
  // Set beforehand so that the read has to clear it: the file's flags of 3 lack the 128 that turns
  // it on in the second document.
  apple.flags |= WRStatItem::kDoesNotSpawn;
  // A copy, not a reference: comparing a reference with the same item later would prove nothing.
  const WRStatItem ropeBefore = *types.FindType("Rope");
  TiXmlDocument document;
  XmlValueWarnings warnings("test.xml");
  const int changed = ReadTypesXml(Root(document, R"(<types>
      <type name="APPLE"><nominal>10</nominal><min>20</min><max>-3</max><lifetime>7200</lifetime>
        <restock>1800</restock><quantmin>10</quantmin><quantmax>90</quantmax><cost>120</cost>
        <flags>3</flags><usageflags>4</usageflags><valueflags>8</valueflags></type>
      <type name="Ghost"><nominal>5</nominal></type>
      <type><nominal>5</nominal></type>
    </types>)"),
                                   types, warnings);
  // Only Apple counts as changed; "Ghost" names no known class and the third element has no name.
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(apple.nominal, 10);
  // The written minimum of 20 is cut to the nominal of 10, and the maximum of -3 is raised to 0.
  EXPECT_EQ(apple.minimum, 10);
  EXPECT_EQ(apple.maximum, 0);
  EXPECT_EQ(apple.lifetime, 7200.0f);
  EXPECT_EQ(apple.restock, 1800.0f);
  EXPECT_EQ(apple.quantityMinimum, 10);
  EXPECT_EQ(apple.quantityMaximum, 90);
  EXPECT_EQ(apple.cost, 120);
  // The number in <flags> goes to countFlags, while the item's own flags field only has its spawn
  // bit changed by it.
  EXPECT_EQ(apple.countFlags, 3);
  EXPECT_EQ(apple.usageFlags, 4);
  EXPECT_EQ(apple.valueFlags, 8);
  EXPECT_EQ(apple.flags & WRStatItem::kDoesNotSpawn, 0);
  // Rope is not named in the first document, so its values must be those of the copy taken before
  // the read.
  const WRStatItem& rope = *types.FindType("Rope");
  EXPECT_EQ(rope.nominal, ropeBefore.nominal);
  EXPECT_EQ(rope.cost, ropeBefore.cost);

  // The second read shows the opposite direction: flags of 128 set the bit that 3 cleared, and a
  // nominal of -1 becomes 0.
  TiXmlDocument again;
  ReadTypesXml(
      Root(again, R"(<t><type name="Rope"><nominal>-1</nominal><flags>128</flags></type></t>)"),
      types, warnings);
  EXPECT_EQ(types.FindType("Rope")->nominal, 0);
  EXPECT_NE(types.FindType("Rope")->flags & WRStatItem::kDoesNotSpawn, 0);
}

// Values an admin may write that their field does not take: each is one
// line naming the file, the element, the field as written and what is used.
class OfflineEconomyBadValues : public StorageFolderFixture {
 protected:
  // The report also receives lines that are no warnings, so those are filtered out; the order of
  // the rest is kept because the tests compare by position.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> lines;
    for (const std::string& line : report_.lines) {
      if (line.find("warning ::") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(OfflineEconomyBadValues, EachBadValueIsNamedWithWhatIsUsedInstead) {
  AddPublicClass("Apple");
  // The path is given to XmlValueWarnings as "MPMissions\M.W\db\x.xml" but printed with forward
  // slashes and a lower-case first folder, while "M.W" keeps its case.
  const std::string lead = "[misson][db][offline] warning :: mpmissions/M.W/db/x.xml: ";
  struct Case {
    const char* what;
    int file;  // 0 economy, 1 events, 2 globals, 3 types
    const char* xml;
    std::vector<std::string> lines;
  };
  // The replacement depends on the field. A bad global variable is left unset, a bad lifetime
  // becomes 1, a bad nominal or cell flag becomes 0, and a value on the wrong side of another
  // takes that other value: min 9 with nominal 5 gives 5. "1e39" is a valid number but exceeds the
  // largest float, about 3.4e38. Pear and Plum are counted together in one line that quotes the
  // first, and so are repeats.
  const std::vector<Case> cases = {
      {"NaN float", 2, R"(<v><var name="LootDamageMax" type="1" value="NaN"/></v>)",
       {R"(<var name="LootDamageMax"> value="NaN": not a finite number; the variable is not set, its default applies)"}},
      {"float beyond the float range", 2, R"(<v><var name="Ratio" type="1" value="1e39"/></v>)",
       {R"(<var name="Ratio"> value="1e39": not a finite number; the variable is not set, its default applies)"}},
      {"integer of letters", 2, R"(<v><var name="Limit" type="0" value="lots"/></v>)",
       {R"(<var name="Limit"> value="lots": not a number; the variable is not set, its default applies)"}},
      {"unknown type", 2, R"(<v><var name="Limit" type="7" value="3"/></v>)",
       {R"(<var name="Limit"> type="7": not 0 (integer), 1 (float) or 2 (text); the variable is not set, its default applies)"}},
      {"nominal of letters", 3, R"(<t><type name="Apple"><nominal>lots</nominal></type></t>)",
       {R"(<type name="Apple"> <nominal>lots</nominal>: not a number; 0 is used)"}},
      {"min beyond 32 bits", 3, R"(<t><type name="Apple"><nominal>5</nominal><min>-99999999999</min></type></t>)",
       {R"(<type name="Apple"> <min>-99999999999</min>: beyond 32 bits, below 0; 0 is used)"}},
      {"min above nominal", 3, R"(<t><type name="Apple"><nominal>5</nominal><min>9</min></type></t>)",
       {R"(<type name="Apple"> <min>9</min>: above nominal 5; 5 is used)"}},
      {"lifetime not whole", 3, R"(<t><type name="Apple"><lifetime>1e999</lifetime></type></t>)",
       {R"(<type name="Apple"> <lifetime>1e999</lifetime>: not a whole number; 1 is used)"}},
      {"unknown names", 3, R"(<t><type name="Pear"/><type name="Plum"/><type name="Apple"/><type name="apple"/></t>)",
       {R"(2 <type> elements name no class of the economy (the first "Pear"); they are skipped)",
        R"(1 <type> elements repeat a name read before (the first "apple"); the last of each name holds)"}},
      {"attributes not read", 0, R"(<e><item name="Dynamic" init="yes" load="-7" flags="23"/></e>)",
       {R"(<item name="Dynamic"> init="yes": not an attribute this file takes; ignored)",
        R"(<item name="Dynamic"> load="-7": not an attribute this file takes; ignored)"}},
      {"flags not a number", 0, R"(<e><item name="Dynamic" flags="all"/></e>)",
       {R"(<item name="Dynamic"> flags="all": not a number; 0 is used)"}},
      {"element not read", 0, R"(<e><dynamic init="1"/></e>)",
       {R"(<dynamic> element: not an element this file takes (only <item name="..." flags="...">); ignored)"}},
      {"event max below min", 1, R"(<e><event name="Loot"><min>3</min><max>1</max><children><child type="Apple" lootmin="x"/></children></event></e>)",
       {R"(<event name="Loot"> <max>1</max>: below min; 3 is used)",
        R"(<event name="Loot"> <child type="Apple"> lootmin="x": not a number; 0 is used)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture and its report are shared by all cases, so lines of the previous case would
    // otherwise be compared again. The economy's class hierarchy is shared too and keeps what
    // earlier cases stored in Apple.
    report_.lines.clear();
    TiXmlDocument document;
    EconomyBackendSetup setup;
    DynamicEvents events;
    EconomyVariables variables;
    {
      // This scope ends the life of the warnings object before the report is read. The lines that
      // count unknown or repeated names can be complete only after the last element.
      XmlValueWarnings warnings("MPMissions\\M.W\\db\\x.xml");
      const TiXmlElement& root = Root(document, c.xml);
      switch (c.file) {
        case 0: ReadEconomyKindsXml(root, setup, warnings); break;
        case 1: ReadEventsXml(root, events, warnings); break;
        case 2: ReadGlobalsXml(root, variables, warnings); break;
        default: ReadTypesXml(root, Economy().ClassHierarchy(), warnings); break;
      }
    }
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(lead + line);
    // The whole list is compared, so an extra warning fails the case just as a missing one does.
    EXPECT_EQ(Warnings(), expected);
    // No value that failed its check is stored, NaN least of all.
    EXPECT_EQ(variables.Used(), 0u);
  }
}

// The 25 elements write costs x0 to x24, none of them a number. The first 20 get a line each, then
// one line counts the 24 repeats of the name and one counts the 5 values left out: 20 + 1 + 1 =
// 22. The repeats do not use up the limit of twenty.
TEST_F(OfflineEconomyBadValues, AFileListsTwentyValuesThenCountsTheRest) {
  AddPublicClass("Apple");
  std::string xml = "<t>";
  for (int i = 0; i < 25; ++i) xml += "<type name=\"Apple\"><cost>x" + std::to_string(i) + "</cost></type>";
  xml += "</t>";
  TiXmlDocument document;
  {
    XmlValueWarnings warnings("MPMissions\\M.W\\db\\types.xml");
    ReadTypesXml(Root(document, xml), Economy().ClassHierarchy(), warnings);
  }
  const std::vector<std::string> lines = Warnings();
  ASSERT_EQ(lines.size(), 22u);
  // Index 19 is the twentieth value, the last to be listed by itself.
  EXPECT_NE(lines[19].find("<cost>x19</cost>"), std::string::npos) << lines[19];
  EXPECT_EQ(lines[20],
            "[misson][db][offline] warning :: mpmissions/M.W/db/types.xml: 24 <type> elements "
            "repeat a name read before (the first \"Apple\"); the last of each name holds");
  EXPECT_EQ(lines[21],
            "[misson][db][offline] warning :: mpmissions/M.W/db/types.xml: 5 more values not listed");
}

// The loader over the mission "M" on "W" below the scratch folder.
class HiveOfflineLoaderTest : public StorageFolderFixture {
 protected:
  // Written below "mpmissions" in lower case, while the loader's own path says "MPMissions" with
  // backslashes; the tests therefore also rely on the path lookup bridging that difference.
  void WriteDb(const std::string& name, const std::string& text) {
    dir_.Write("mpmissions/M.W/db/" + name, text);
  }
  // The numbers 75, 12, 4 and 7 differ from each other, so a check that finds one of them shows
  // which entry it came from.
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
  // Compares whole lines, so a message with the right text but another prefix or path does not
  // count.
  bool Reported(const std::string& text) const {
    for (const std::string& line : report_.lines) {
      if (line == text) return true;
    }
    return false;
  }
};

// The class must exist before loading, since types.xml only changes classes the hierarchy already
// knows. The mission "M" on the world "W" gives the folder "M.W" in the path.
TEST_F(HiveOfflineLoaderTest, ConnectAndLoadInitApplyTheFourFiles) {
  AddPublicClass("Apple");
  WriteAll();
  HiveOfflineLoader loader;
  EXPECT_EQ(loader.Path(HiveOfflineLoader::kTypes), "MPMissions\\M.W\\db\\types.xml");
  ASSERT_TRUE(loader.Connect(false));
  // Checked between the two calls because economy.xml belongs to Connect and not to LoadInit.
  EXPECT_EQ(GetCentralEconomySettings().backend.kinds[1].flags,
            EconomyCategoryEntry::kSplitIntoCells);
  ASSERT_TRUE(loader.LoadInit(false));
  CentralEconomy& economy = Economy();
  EXPECT_EQ(economy.Events().TypeCount(), 1);
  EXPECT_TRUE(Reported("  Loaded properly: 1 dynamic events 1 total types 0 total positions"));
  EXPECT_EQ(GetCentralEconomySettings().queueTimeSameServerSeconds, 75);
  EXPECT_EQ(economy.Cleanup().LifetimeLimit(), 12);
  // No entry in globals.xml sets the avoidance, so it has its value of 50 without one.
  EXPECT_EQ(economy.Cleanup().Avoidance(), 50);
  // Must come before the next line, which dereferences the spawner.
  ASSERT_NE(economy.Events().Type(0).primarySpawner, nullptr);
  // The static cast is valid only while the primary spawner of the "Loot" event is a
  // WRSpawnerLoot. RespawnTypes is written in globals.xml, yet the value arrives in a spawner that
  // belongs to an event from events.xml.
  EXPECT_EQ(static_cast<WRSpawnerLoot&>(*economy.Events().Type(0).primarySpawner).respawnTypes, 4);
  EXPECT_EQ(economy.ClassHierarchy().FindType("Apple")->nominal, 7);
}

TEST_F(HiveOfflineLoaderTest, AFileThatCannotBeReadFailsItsStepNamingIt) {
  AddPublicClass("Apple");
  WriteAll();
  // Replaces the valid file with one that breaks off inside a tag. The other three stay readable,
  // so Connect, which needs only economy.xml, still succeeds.
  WriteDb("globals.xml", "<variables><var name=\"x\"");
  HiveOfflineLoader loader;
  EXPECT_TRUE(loader.Connect(false));
  EXPECT_FALSE(loader.LoadInit(false));
  EXPECT_TRUE(
      Reported("[misson][db][offline] warning :: failed to read global variables data "
               "file (mpmissions/M.W/db/globals.xml)"));
  // The types after the failing file are not read.
  EXPECT_NE(Economy().ClassHierarchy().FindType("Apple")->nominal, 7);
  // A single step can be run by itself after LoadInit has failed, and it applies types.xml
  // although globals.xml is still broken.
  EXPECT_TRUE(loader.LoadTypes());
  EXPECT_EQ(Economy().ClassHierarchy().FindType("Apple")->nominal, 7);
}

// No file is written here, so each call stops at the first file it wants.
TEST_F(HiveOfflineLoaderTest, AMissingEconomyFileFailsConnect) {
  HiveOfflineLoader loader;
  EXPECT_FALSE(loader.Connect(false));
  EXPECT_TRUE(
      Reported("[misson][db][offline] warning :: failed to read economy settings data "
               "file (mpmissions/M.W/db/economy.xml)"));
  // LoadInit does not depend on a successful Connect: it goes on to its own first file,
  // events.xml, and names that one.
  EXPECT_FALSE(loader.LoadInit(false));
  EXPECT_TRUE(
      Reported("[misson][db][offline] warning :: failed to read dynamic events data "
               "file (mpmissions/M.W/db/events.xml)"));
}

}  // namespace

namespace {

// The sample mission's files, read where they are written.
class SampleEconomyFiles : public StorageFolderFixture {
 protected:
  // The base comes first because its setup has to be in place before the roots are read and
  // replaced. The mission "demo" on "SampleIsland" makes the loader look in "demo.SampleIsland",
  // built as "M.W" is in the tests above.
  void SetUp() override {
    StorageFolderFixture::SetUp();
    samplePaths_ = platform::DiskPaths().Roots();
    platform::DiskPaths().SetRoots({(vorn::test::SourceTree() / "data/sample").string()});
    world_.missionName = "demo";
    world_.worldName = "SampleIsland";
  }
  // Undoes SetUp in reverse, so that the base tears down with the roots it had set up.
  void TearDown() override {
    platform::DiskPaths().SetRoots(samplePaths_);
    StorageFolderFixture::TearDown();
  }
  // Holds the roots in force before the sample folder was set, not the sample folder itself.
  std::vector<std::string> samplePaths_;
};

TEST_F(SampleEconomyFiles, TheSampleMissionsFilesAreReadWhole) {
  // A type element that names no known class causes a warning, and the loop at the end accepts
  // none. A class added to the sample types.xml therefore has to be added here as well.
  for (const char* name :
       {"OutpostGenerator", "Hammer", "CannedBeans", "Mag_Sample30", "Land_fireplace",
        "ZombieM_Sample", "Car_Sample", "Deer_Sample", "Wolf_Sample"}) {
    AddPublicClass(name);
  }
  HiveOfflineLoader loader;
  ASSERT_TRUE(loader.Connect(false));
  ASSERT_TRUE(loader.LoadInit(false));
  CentralEconomy& economy = Economy();
  // The checks below address events by index, so they also pin the order of the events in the
  // sample file.
  ASSERT_EQ(economy.Events().TypeCount(), 6);
  const DynamicEventType& loot = economy.Events().Type(0);
  // rfind with position 0 can match only at the start, which makes this a test for the prefix.
  EXPECT_EQ(loot.name.rfind("Loot", 0), 0u);
  ASSERT_EQ(loot.children.size(), 1u);
  EXPECT_EQ(loot.children[0].type, EconomyNameHash("OutpostGenerator"));
  // The infected event only counts players in its zone: it has no children.
  const DynamicEventType& infected = economy.Events().Type(1);
  EXPECT_EQ(infected.name.rfind("Infected", 0), 0u);
  EXPECT_TRUE(infected.children.empty());
  // The sample infected's event keeps one of its class.
  const DynamicEventType& sample = economy.Events().Type(2);
  EXPECT_EQ(sample.name, "InfectedSample");
  ASSERT_EQ(sample.children.size(), 1u);
  EXPECT_EQ(sample.children[0].type, EconomyNameHash("ZombieM_Sample"));
  // The sample car's event keeps one car at its own positions.
  const DynamicEventType& car = economy.Events().Type(3);
  EXPECT_EQ(car.name, "VehicleCarSample");
  ASSERT_EQ(car.children.size(), 1u);
  EXPECT_EQ(car.children[0].type, EconomyNameHash("Car_Sample"));
  // The animal event keeps one herd of three or four deer.
  const DynamicEventType& herd = economy.Events().Type(4);
  EXPECT_EQ(herd.name, "AnimalDeer");
  ASSERT_EQ(herd.children.size(), 1u);
  EXPECT_EQ(herd.children[0].type, EconomyNameHash("Deer_Sample"));
  EXPECT_EQ(herd.children[0].minimum, 3);
  EXPECT_EQ(herd.children[0].maximum, 4);
  // And one pack of three or four wolves.
  const DynamicEventType& pack = economy.Events().Type(5);
  EXPECT_EQ(pack.name, "AnimalWolf");
  ASSERT_EQ(pack.children.size(), 1u);
  EXPECT_EQ(pack.children[0].type, EconomyNameHash("Wolf_Sample"));
  EXPECT_EQ(pack.children[0].maximum, 4);
  EXPECT_EQ(GetCentralEconomySettings().queueTimeSameServerSeconds, 30);
  // The sample gives its own avoidance, unlike the scratch files above, which leave it at 50.
  EXPECT_EQ(economy.Cleanup().Avoidance(), 100);
  const WRStatItem& generator = *economy.ClassHierarchy().FindType("OutpostGenerator");
  EXPECT_EQ(generator.nominal, 2);
  EXPECT_EQ(generator.minimum, 1);
  const EconomyBackendSetup& setup = GetCentralEconomySettings().backend;
  // The infected spawn at start and respawn, and are neither loaded nor
  // saved.
  EXPECT_EQ(setup.kinds[4].flags, 17);
  // The animals (the hens near players, the herd) spawn at start and are neither
  // loaded nor saved.
  EXPECT_EQ(setup.kinds[3].flags, EconomyCategoryEntry::kInitialSpawn);
  // Masked, so the kind's other flags may change without failing this check.
  EXPECT_EQ(setup.kinds[1].flags & EconomyCategoryEntry::kSplitIntoCells,
            EconomyCategoryEntry::kSplitIntoCells);
  // Catches values that are wrong in the sample files but replaced by a usable one, which Connect
  // and LoadInit would still report as success.
  for (const std::string& line : report_.lines)
    EXPECT_EQ(line.find("[offline] warning"), std::string::npos) << line;
}

}  // namespace
