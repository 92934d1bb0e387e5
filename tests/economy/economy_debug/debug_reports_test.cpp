// The autotests' "log" reports and "observe" files in the storage folder.

#include <filesystem>

#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_class.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/infected_spawner.h"
#include "economy/infected_zone.h"
#include "economy/loot_manager.h"
#include "economy/name_hash.h"
#include "tests/economy/economy_debug/autotest_elements.h"
#include "tests/economy/storage_folder_fixture.h"

namespace {


class DebugReportsTest : public StorageFolderFixture {
 protected:
  EconomyDebug& Debug() { return Economy().Debug(); }
  void Command(const std::vector<AutoTestArgument>& arguments) {
    Debug().AutoTestCommand(Economy(), arguments);
  }
  void Step(float seconds) {
    Debug().Tick(Economy(), seconds);
    Debug().DeleteFinished();
  }
  void MakeReady() { Economy().EstimateStep(0.0f, 0.0f, 1.0f); }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(DiskPath(std::string(kReportRoot) + relative));
  }
  std::string File(const std::string& relative) const { return Read(std::string(kReportRoot) + relative); }
  WRStatItem& Type(const std::string& name) {
    WRClass& record = AddPublicClass(name);
    return *Economy().ClassHierarchy().FindType(record.name);
  }
  bool HasLogLine(const std::string& line) const {
    return std::find(report_.lines.begin(), report_.lines.end(), line) != report_.lines.end();
  }
};

TEST_F(DebugReportsTest, EconomyReportsWaitForTheEconomyAndAreNumberedByExecution) {
  Type("TunaCan").nominal = 5;
  Command({Text("log"), Text("economy"), Number(60)});
  const AutoTest& node = *Debug().Nodes().back();
  Step(60.0f);
  // Not ready: retried on every tick, nothing written.
  EXPECT_EQ(node.executions, 0);
  Step(0.1f);
  EXPECT_FALSE(Exists("log\\economy_0000.csv"));
  MakeReady();
  for (int i = 0; i < 3; ++i) Step(i == 0 ? 0.1f : 60.0f);
  EXPECT_EQ(node.executions, 3);
  for (const char* file : {"log\\economy_0000.csv", "log\\economy_0001.csv", "log\\economy_0002.csv"}) {
    const std::string text = File(file);
    EXPECT_EQ(text.rfind("Class,Nominal,Total,Map,Cargo,Attachment,Player,Infected,Animal,Vehicle\r\n", 0),
              0u)
        << file;
    EXPECT_NE(text.find("TunaCan"), std::string::npos) << file;
  }
  EXPECT_FALSE(Exists("log\\economy_0003.csv"));
}

TEST_F(DebugReportsTest, SetupListsHaveTheirTitlesAndLines) {
  AddPublicClass("TunaCan");
  Economy().CategoryNames().FindOrAdd("food");
  Command({Text("log"), Text("class")});
  Command({Text("log"), Text("category")});
  Command({Text("log"), Text("storage")});
  Command({Text("log"), Text("unknown_report")});
  Step(0.1f);
  EXPECT_TRUE(Debug().Nodes().empty());
  EXPECT_EQ(File("log\\list_class.txt"),
            "Class Setup\r\n\r\ncount=2\r\n\r\n0000  : \r\n0001 TunaCan : \r\n");
  EXPECT_EQ(File("log\\list_category.txt").rfind("Category List\r\n\r\ncount=1\r\n", 0), 0u);
  EXPECT_EQ(File("log\\storagecategory.csv"),
            "Class,Parent,StorageCategory\r\n_root,_root,base\r\nTunaCan,_root,core\r\n");
  EXPECT_FALSE(Exists("log\\unknown_report.txt"));
}

TEST_F(DebugReportsTest, AreaFlagsAreListedUnderEachOfTheirBits) {
  Economy().Loot().SetDataMode(EconomyDataMode::kAreaFlags);
  Type("Flagged").areaFlags = 300;
  Type("Plain").areaFlags = 3;
  Command({Text("log"), Text("s_areaflags")});
  Step(0.1f);
  const std::string text = File("log\\setup_areaflags.txt");
  const std::string without = "Classes without [Area Flags]";
  const size_t split = text.find(without);
  ASSERT_NE(split, std::string::npos);
  std::vector<int> bits;
  for (int bit = 0; bit < 32; ++bit) {
    const std::string heading = "  [" + std::to_string(bit) + "] flag:" + std::to_string(bit) +
                                ", value:" + std::to_string(static_cast<int32_t>(1u << bit)) + "\r\n";
    const size_t at = text.find(heading);
    ASSERT_NE(at, std::string::npos) << bit;
    if (text.compare(at + heading.size(), 13, " 0000 Flagged") == 0) bits.push_back(bit);
  }
  EXPECT_EQ(bits, (std::vector<int>{2, 3, 5, 8}));
  const std::string after = text.substr(split);
  EXPECT_EQ(after.find("Flagged"), std::string::npos);
  EXPECT_NE(after.find(" 0000 Plain"), std::string::npos);
}

TEST_F(DebugReportsTest, AnObservationStartsEachDaysFileWithItsHeader) {
  WRStatItem& can = Type("TunaCan");
  can.count = 4;
  can.cargo = 2;
  // The cargo is counted in the map already (count flag 0x2).
  // 2026-12-29 10:00:00 local, then the next day.
  std::tm local{};
  local.tm_year = 126;
  local.tm_mon = 11;
  local.tm_mday = 29;
  local.tm_hour = 10;
  local.tm_isdst = -1;
  std::time_t now = std::mktime(&local);
  Debug().clock = [&now] { return now; };
  Command({Text("observe"), Text("type"), Number(10), Text("TunaCan")});
  Step(10.0f);
  EXPECT_FALSE(Exists("observe\\TunaCan_2026_12_29.csv"));
  MakeReady();
  // The counting pass emptied the counts.
  can.count = 4;
  can.cargo = 2;
  Step(0.1f);
  now += 10;
  Step(10.0f);
  EXPECT_EQ(File("observe\\TunaCan_2026_12_29.csv"),
            "Date,Total,World,Player,Cargo,Attachment,Vehicle,Infected,Animal\n"
            "10:00:00,4,4,0,2,0,0,0,0\n"
            "10:00:10,4,4,0,2,0,0,0,0\n");
  now += 24 * 3600;
  Step(10.0f);
  EXPECT_EQ(File("observe\\TunaCan_2026_12_30.csv"),
            "Date,Total,World,Player,Cargo,Attachment,Vehicle,Infected,Animal\n"
            "10:00:10,4,4,0,2,0,0,0,0\n");
}

TEST_F(DebugReportsTest, AnObservationNameThatIsNotPlainWritesNothing) {
  MakeReady();
  for (const char* name : {"..\\..\\evil", "a/b", "", "..", "x y"}) {
    report_.lines.clear();
    Command({Text("observe"), Text("type"), Number(0), Text(name)});
    Step(0.1f);
    EXPECT_TRUE(HasLogLine(std::string("[autotest:Error] Observation name \"") + name +
                           "\" refused: letters, digits, '_', '.' and '-' only"))
        << name;
  }
  EXPECT_FALSE(std::filesystem::exists(DiskPath(std::string(kReportRoot) + "observe")));
  EXPECT_TRUE(Debug().Nodes().empty());
}

TEST_F(DebugReportsTest, InfectedZonesAreReportedAndObservedPerZone) {
  DynamicEventType& event = Economy().Events().FindOrAddType("InfectedVillage");
  AddPublicClass("ZmbM_Farmer", 4);
  DynamicEventChild child;
  child.maximum = 100;
  child.type = EconomyNameHash("ZmbM_Farmer");
  event.AddChild(child);
  ASSERT_TRUE(Economy().Events().ChainEvents());
  auto* const spawner = dynamic_cast<WRSpawnerZombies*>(event.primarySpawner.get());
  ASSERT_NE(spawner, nullptr);
  for (int i = 0; i < 3; ++i) {
    InfectedZone& zone = *spawner->CreateZone({100.0f * static_cast<float>(i), 0.0f, 0.0f}, 10.0f);
    zone.owner = spawner;
  }
  Command({Text("log"), Text("infected_zone")});
  Command({Text("observe"), Text("infected_zone"), Number(0), Text("InfectedVillage")});
  Step(0.1f);
  EXPECT_EQ(Debug().Nodes().size(), 2u);
  MakeReady();
  spawner->Zone(0).alive = 2;
  spawner->Zone(2).alive = 5;
  spawner->Zone(1).playersInside = 1;
  Step(0.1f);
  EXPECT_TRUE(Debug().Nodes().empty());
  std::string zones;
  spawner->WriteZoneReport(zones);
  EXPECT_EQ(File("log\\infected_zone_0000.txt"), "Infected Zone\r\n\r\n" + zones);
  std::string observed;
  for (const auto& entry : std::filesystem::directory_iterator(DiskPath(std::string(kReportRoot) + "observe")))
    observed = vorn::test::TempDir::Read(entry.path());
  ASSERT_FALSE(observed.empty());
  EXPECT_EQ(observed.substr(0, observed.find('\n')), "Date,Total,Players,Respawns,Z00,Z01,Z02");
  const std::string line = observed.substr(observed.find('\n') + 1);
  EXPECT_EQ(line.substr(8), ",7,1,0,2,0,5\n");
}

}  // namespace
