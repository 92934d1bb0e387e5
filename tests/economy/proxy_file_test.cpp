/*
 * Turns loot groups into proxy file bytes and reads them back, in memory and on disk, in both data
 * modes. FillOneGroup gives the tests one known group, BytesOf writes it through a short-lived
 * manager, and a second manager reads the result. The data mode decides the layout, so it is set
 * on a manager before it writes or reads. Damaged input is made by changing a good file at a known
 * offset. Report lines gather in report_ over a whole test, so it is cleared before a later step
 * whose lines are compared in full.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "economy/loot_manager.h"
#include "economy/loot_models.h"
#include "tests/economy/storage_folder_fixture.h"

namespace {

// Low byte first, as the file stores its numbers: 1000 is 0x3E8 and becomes E8 03 00 00. The cast
// to unsigned comes before the shift so that a negative value is cut up as plain bits.
std::vector<uint8_t> Int32Bytes(const std::vector<int32_t>& values) {
  std::vector<uint8_t> bytes;
  for (const int32_t value : values)
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
  return bytes;
}

// The reverse of Int32Bytes, built from the highest byte down. There is no range check: the caller
// must know that four bytes lie at the offset.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<size_t>(i)];
  return static_cast<int32_t>(value);
}

// Fills a manager with one group of two containers: a memory point and a
// proxy, the proxy occupied.
void FillOneGroup(WRLoot& loot) {
  // Names are held as indices into this manager's own tables, so the group can only be built
  // against the manager that will own it.
  auto group = std::make_unique<WRLoot_Group>(loot.GroupNames().FindOrAddIndex("Land_House"));
  WRLoot_Container& shelf = group->AddContainer(loot.LocationNames().FindOrAddIndex("shelf"));
  auto point = std::make_unique<WRLoot_Point>();
  point->position = {100.0f, 2.0f, 200.0f};
  point->headroom = 1.5f;
  point->flags = kLootPointMemory | kLootPointOnTerrain;
  shelf.AddPoint(std::move(point));
  WRLoot_Container& floor = group->AddContainer(loot.LocationNames().FindOrAddIndex("floor"));
  auto proxy = std::make_unique<WRLoot_Proxy>();
  proxy->position = {101.0f, 0.5f, 201.0f};
  // Both axes differ from those a plain point answers, (0, 0, 1) and (0, 1, 0), so a reader that
  // lost them would show.
  proxy->SetDirection({1.0f, 0.0f, 0.0f});
  proxy->SetUp({0.0f, 0.0f, 1.0f});
  proxy->flags = kLootPointOccupied;
  proxy->proxyModel = loot.ProxyModelNames().FindOrAddIndex("crate.p3d");
  floor.AddPoint(std::move(proxy));
  // Comes after both points are in, since the group's extent is drawn from them: x of 100 and 101
  // gives the centre 100.5 and the radius 0.5 checked below.
  group->Finalize();
  group->usageFlags = 0x30;
  group->valueFlags = 0x5;
  // The manager takes ownership here and the local pointer is empty afterwards, so the flags have
  // to be set before this line.
  loot.AddStaticGroup(std::move(group));
}

class ProxyFileTest : public StorageFolderFixture {
 protected:
  // Builds a new manager on each call and returns a copy of the bytes, so callers may alter them
  // freely. The mode is set before writing because it adds or leaves out the flag words.
  std::vector<uint8_t> BytesOf(EconomyDataMode mode) {
    WRLoot loot(1000.0f);
    loot.SetDataMode(mode);
    FillOneGroup(loot);
    return loot.ProxyFileBytes();
  }
};

TEST_F(ProxyFileTest, TheFileStartsWithItsVersionAndTagAndPointsTakeTheirRecordSizes) {
  const std::vector<uint8_t> bytes = BytesOf(EconomyDataMode::kAreaFlags);
  ASSERT_GE(bytes.size(), 28u);
  // Version 23 in four bytes, then the tag's length 22 in two, low byte first. The tag follows
  // without a closing zero, which puts the end of the head at 6 + 22 = 28.
  const uint8_t head[] = {0x17, 0x00, 0x00, 0x00, 0x16, 0x00};
  EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof head), 0);
  EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 28), "BINARIZED_PROXY_EXPORT");
  // Head 28; tables: 4 + (2 + 9), 4 + (2 + 10), 4 + (2 + 5) + (2 + 5);
  // group count 4; group: name, count, containers, position, radius, height.
  const size_t tables = 15 + 16 + 18;
  // Each container has 8 bytes for its name and point count. A plain point takes 24; a proxy takes
  // 28 more, for two axes of 12 and a model index of 4. The whole file is 28 + 49 + 4 + 8 + 92 +
  // 20 = 201 bytes, and 209 with the flag words.
  const size_t containers = (8 + 24) + (8 + 52);
  EXPECT_EQ(bytes.size(), 28 + tables + 4 + 8 + containers + 20);
  // Usage/value mode adds the two flag words of each group.
  EXPECT_EQ(BytesOf(EconomyDataMode::kUsageValue).size(), bytes.size() + 8);
}

TEST_F(ProxyFileTest, BothDataModesReadBackWhatTheyWrote) {
  for (const EconomyDataMode mode : {EconomyDataMode::kAreaFlags, EconomyDataMode::kUsageValue}) {
    const std::vector<uint8_t> bytes = BytesOf(mode);
    WRLoot loot(1000.0f);
    loot.SetDataMode(mode);
    ASSERT_TRUE(loot.ReadProxyFile(bytes.data(), bytes.size()));
    ASSERT_EQ(loot.StaticGroups().size(), 1u);
    const WRLoot_Group& group = *loot.StaticGroups()[0];
    EXPECT_EQ(*WRLoot::Entry(loot.GroupNames(), group.name), "Land_House");
    EXPECT_FLOAT_EQ(group.position.x, 100.5f);
    EXPECT_FLOAT_EQ(group.radius, 0.5f);
    // The group is filled with 0x30 in both modes, but the area-flag layout has no place for it,
    // so there it reads back as 0.
    EXPECT_EQ(group.usageFlags, mode == EconomyDataMode::kUsageValue ? 0x30 : 0);
    ASSERT_EQ(group.containers.size(), 2u);
    const WRLoot_Point& point = *group.containers[0]->points.at(0);
    EXPECT_EQ(point.flags, kLootPointMemory | kLootPointOnTerrain);
    EXPECT_FLOAT_EQ(point.headroom, 1.5f);
    // The 24 bytes of a plain point have no room for axes, so these are the fixed ones it answers,
    // not something read.
    EXPECT_EQ(point.GetDirection(), Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(point.GetUp(), Vector3(0.0f, 1.0f, 0.0f));
    const WRLoot_Point& proxy = *group.containers[1]->points.at(0);
    EXPECT_EQ(proxy.flags, kLootPointOccupied);  // the occupied bit comes back
    // The container's count has to agree with the occupied bits of its points; here one proxy has
    // the bit.
    EXPECT_EQ(group.containers[1]->occupied, 1);
    EXPECT_EQ(proxy.GetDirection(), Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(proxy.GetUp(), Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(*WRLoot::Entry(loot.ProxyModelNames(), proxy.proxyModel), "crate.p3d");
    EXPECT_EQ(*WRLoot::Entry(loot.LocationNames(), group.containers[1]->name), "floor");
    // What was read writes the same bytes again.
    EXPECT_EQ(loot.ProxyFileBytes(), bytes);
  }
}

// For one group the layouts differ by just the 8 bytes of flag words. A reader in usage/value mode
// runs short by 8 and one in area-flag mode has 8 left over, so both directions are tried.
TEST_F(ProxyFileTest, AFileOfTheOtherDataModeIsRefusedAsAStructureFault) {
  const std::vector<uint8_t> areaFlags = BytesOf(EconomyDataMode::kAreaFlags);
  const std::vector<uint8_t> usageValue = BytesOf(EconomyDataMode::kUsageValue);
  WRLoot reader(1000.0f);
  reader.SetDataMode(EconomyDataMode::kUsageValue);
  EXPECT_FALSE(reader.ReadProxyFile(areaFlags.data(), areaFlags.size()));
  reader.SetDataMode(EconomyDataMode::kAreaFlags);
  EXPECT_FALSE(reader.ReadProxyFile(usageValue.data(), usageValue.size()));
  EXPECT_TRUE(reader.StaticGroups().empty());
  // The name tables come before the groups in the file, so they are already read when the fault
  // shows and must be dropped again.
  EXPECT_EQ(reader.GroupNames().Count(), 0);  // nothing of a refused file stays
  EXPECT_NE(std::find(report_.lines.begin(), report_.lines.end(),
                      "!!! Failed to load [ProxyFile] - Structure fail!"),
            report_.lines.end());
}

TEST_F(ProxyFileTest, WrongVersionsTagsAndCutFilesAreRefusedWithTheirLines) {
  const std::vector<uint8_t> good = BytesOf(EconomyDataMode::kAreaFlags);
  std::vector<uint8_t> version22 = good;
  // 0x16 is 22, one below the version the reader accepts.
  version22[0] = 0x16;
  std::vector<uint8_t> badTag = good;
  // The tag starts at byte 6, so this changes its fifth letter and leaves version and length as
  // they were.
  badTag[10] = 'x';
  // Five bytes take away the group's last four-byte field and one byte of the field before it, so
  // the end falls inside a number.
  const std::vector<uint8_t> cut(good.begin(), good.end() - 5);
  std::vector<uint8_t> hugeCount = good;
  // The group count lies right after the tables.
  const size_t groupCountAt = 28 + 15 + 16 + 18;
  ASSERT_EQ(Int32At(hugeCount, groupCountAt), 1);
  // Setting the top byte turns the count 1 into 0x7F000001, over two thousand million groups. The
  // reader has to refuse it for want of bytes; the assertion before makes sure that the offset
  // really is the count's.
  hugeCount[groupCountAt + 3] = 0x7F;
  struct Case {
    const char* what;
    const std::vector<uint8_t>* bytes;
    const char* line;
  };
  const Case cases[] = {
      {"version 22", &version22, "!!! Failed to load [ProxyFile] - version 22, expected 23... Please regenerate!"},
      {"another tag", &badTag, "!!! Failed to load [ProxyFile] - Invalid format!"},
      {"cut", &cut, "!!! Failed to load [ProxyFile] - Structure fail!"},
      {"count beyond the bytes", &hugeCount, "!!! Failed to load [ProxyFile] - Structure fail!"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, because the comparison below takes the whole list: a refusal reports
    // exactly one line.
    report_.lines.clear();
    WRLoot loot(1000.0f);
    loot.SetDataMode(EconomyDataMode::kAreaFlags);
    EXPECT_FALSE(loot.ReadProxyFile(c.bytes->data(), c.bytes->size())) << c.what;
    EXPECT_EQ(report_.lines, std::vector<std::string>{c.line}) << c.what;
    EXPECT_TRUE(loot.StaticGroups().empty()) << c.what;
  }
}

TEST_F(ProxyFileTest, IndicesOutsideTheTablesGiveNoEntryAndNoGroupsKeepTheList) {
  WRLoot writer(1000.0f);
  writer.SetDataMode(EconomyDataMode::kAreaFlags);
  FillOneGroup(writer);
  // Neither index is in a table: 57 lies past the end and -9 below zero. Both read back as -1, the
  // value for no entry, and the file is still accepted.
  auto stray = std::make_unique<WRLoot_Group>(57);
  stray->AddContainer(-9);
  // This group has no points and is not finalized, so its position is given by hand.
  stray->position = {5.0f, 0.0f, 5.0f};
  writer.AddStaticGroup(std::move(stray));
  const std::vector<uint8_t> bytes = writer.ProxyFileBytes();
  WRLoot loot(1000.0f);
  loot.SetDataMode(EconomyDataMode::kAreaFlags);
  ASSERT_TRUE(loot.ReadProxyFile(bytes.data(), bytes.size()));
  ASSERT_EQ(loot.StaticGroups().size(), 2u);
  EXPECT_EQ(loot.StaticGroups()[1]->name, -1);
  EXPECT_EQ(loot.StaticGroups()[1]->containers[0]->name, -1);

  // A file of no groups leaves the groups there are.
  WRLoot empty(1000.0f);
  empty.SetDataMode(EconomyDataMode::kAreaFlags);
  const std::vector<uint8_t> none = empty.ProxyFileBytes();
  // The load succeeds with zero groups, yet the two groups read before stay; a file with groups
  // replaces the list instead.
  ASSERT_TRUE(loot.ReadProxyFile(none.data(), none.size()));
  EXPECT_EQ(loot.StaticGroups().size(), 2u);
}

// The landscape's area-flag map, as the landscape would hold it.
class AreaFlagSurface final : public IEconomySurface {
 public:
  // Gives out a pointer to its own member, so the surface keeps ownership and must outlive its
  // installation.
  WRLoot_AreaFlagMap* LandscapeAreaFlags() const override { return &map; }
  // Mutable because the const accessor above hands it out for writing.
  mutable WRLoot_AreaFlagMap map{4, 4};
};

TEST_F(ProxyFileTest, GroupsTakeTheirAreaFlagsFromTheLandscapesMapWhichStaysLoaded) {
  AreaFlagSurface surface;
  surface.map.SetBits(8);
  surface.map.SetWorldSize(1000.0f, 1000.0f);
  surface.map.SetCell(0, 0, 0x11);  // the group lies at 100.5, 200.5: cell (0, 0)
  const IEconomySurface* const previous = InstallEconomySurface(&surface);
  const std::vector<uint8_t> bytes = BytesOf(EconomyDataMode::kAreaFlags);
  WRLoot loot(1000.0f);
  loot.SetDataMode(EconomyDataMode::kAreaFlags);
  const bool read = loot.ReadProxyFile(bytes.data(), bytes.size());
  // Put back before the assertion: a failed ASSERT_TRUE returns at once and would leave a pointer
  // to the local surface installed.
  InstallEconomySurface(previous);
  ASSERT_TRUE(read);
  EXPECT_EQ(loot.StaticGroups()[0]->areaFlags, 0x11);
  // Scripts ask it for the areas while the mission runs.
  EXPECT_TRUE(surface.map.HasData());
}

TEST_F(ProxyFileTest, InUsageValueModeTheMissionsAreaFlagsMapIsOredIn) {
  Economy();
  // 4 x 2 cells over 1000 m; 16-bit cells, 2 per word.
  const std::vector<uint8_t> map = Int32Bytes({4, 2, 1000, 1000, 16, 0x01000000, 0, 0, 0,  // usage
                                               8, 0x40000000, 0});                       // value
  // The map is looked for in the mission's folder, which has to exist before the file can be
  // written.
  std::filesystem::create_directories(dir_.Path() / "mpmissions" / "M.W");
  dir_.Write("mpmissions/M.W/areaflags.map", std::string(map.begin(), map.end()));
  const std::vector<uint8_t> bytes = BytesOf(EconomyDataMode::kUsageValue);
  WRLoot loot(1000.0f);
  loot.SetDataMode(EconomyDataMode::kUsageValue);
  ASSERT_TRUE(loot.ReadProxyFile(bytes.data(), bytes.size()));
  // Cells are 250 m by 500 m, so the group at (100.5, 200.5) lies in the first one. That cell is
  // in the high bits of its word: 0x01000000 gives 0x0100 for usage, and 0x40000000 gives 0x40 for
  // value with 8-bit cells. The file's own flags stay set beside them.
  EXPECT_EQ(loot.StaticGroups()[0]->usageFlags, 0x30 | 0x100);
  EXPECT_EQ(loot.StaticGroups()[0]->valueFlags, 0x5 | 0x40);
  // Kept for the scripts' area lookups.
  ASSERT_NE(loot.UsageMap(), nullptr);
  EXPECT_EQ(loot.UsageMap()->ValueAt(100.0f, 100.0f), 0x0100);

  std::filesystem::remove(dir_.Path() / "mpmissions" / "M.W" / "areaflags.map");
  report_.lines.clear();
  ASSERT_TRUE(loot.ReadProxyFile(bytes.data(), bytes.size()));
  // Without the map only the file's flags are left. Had the earlier group stayed in the list,
  // 0x130 would still be here.
  EXPECT_EQ(loot.StaticGroups()[0]->usageFlags, 0x30);
  EXPECT_EQ(loot.UsageMap(), nullptr);
  EXPECT_EQ(report_.lines,
            (std::vector<std::string>{
                "[mission][economy] warning :: failed to read area flags map file (areaflags.map)",
                "[mission][economy] warning:: failed to read area flags map (areaflags.map)"}));
}

// The mode picks the file: proxyexport.W in the base folder for area flags, proxyexport.bin in the
// mission folder for usage/value. Both exist when the loop starts, and since each layout is
// refused in the other mode, a successful load also shows that the right one was opened.
TEST_F(ProxyFileTest, SavedFilesAreFoundAgainInBothModes) {
  CentralEconomy& economy = Economy();
  WRLoot& loot = economy.Loot();
  loot.SetDataMode(EconomyDataMode::kAreaFlags);
  FillOneGroup(loot);
  // Static, so it works on the central economy's own manager, the one filled just above.
  EXPECT_TRUE(WRLoot::ExportProxies());
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "proxyexport.W"));
  loot.SetDataMode(EconomyDataMode::kUsageValue);
  ASSERT_TRUE(loot.SaveProxyFile());
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "mpmissions" / "M.W" / "proxyexport.bin"));

  for (const EconomyDataMode mode : {EconomyDataMode::kAreaFlags, EconomyDataMode::kUsageValue}) {
    WRLoot again(1000.0f);
    again.SetDataMode(mode);
    ASSERT_TRUE(again.LoadProxyFile());
    EXPECT_EQ(again.StaticGroups().size(), 1u);
  }
  EXPECT_NE(std::find(report_.lines.begin(), report_.lines.end(), "Local [ProxyFile] found, loading ... "),
            report_.lines.end());
  EXPECT_NE(std::find(report_.lines.begin(), report_.lines.end(), "PROXY_EXPORT: saved to file..."),
            report_.lines.end());
}

// Area-flag mode tries a local file and then a default one and reports both misses; usage/value
// mode has a single place to look and reports one.
TEST_F(ProxyFileTest, MissingFilesAnswerFalseWithTheirLines) {
  Economy();
  WRLoot loot(1000.0f);
  loot.SetDataMode(EconomyDataMode::kAreaFlags);
  EXPECT_FALSE(loot.LoadProxyFile());
  EXPECT_EQ(report_.lines,
            (std::vector<std::string>{
                "Local [ProxyFile] \"proxyexport.W\" not found, trying to load a default one ...",
                "Default [ProxyFile] not found, regeneration process will be executed..."}));
  EXPECT_TRUE(loot.ProxyFileAbsent());
  EXPECT_EQ(loot.ProxyFileShown(), "proxyexport.W");
  report_.lines.clear();
  loot.SetDataMode(EconomyDataMode::kUsageValue);
  EXPECT_FALSE(loot.LoadProxyFile());
  EXPECT_EQ(report_.lines, (std::vector<std::string>{
                               "ERROR : WR LOOT : proxy file \"mpmissions/M.W/proxyexport.bin\" "
                               "not found"}));
  EXPECT_TRUE(loot.ProxyFileAbsent());

  // A file that is there and does not read is no absent one, and is named.
  const struct {
    EconomyDataMode mode;
    std::filesystem::path file;
    std::string line;
  } damaged[] = {
      {EconomyDataMode::kAreaFlags, dir_.Path() / "proxyexport.W",
       "!!! Failed to load [ProxyFile] \"proxyexport.W\" - version 7, expected 23... Please "
       "regenerate!"},
      {EconomyDataMode::kUsageValue, dir_.Path() / "mpmissions" / "M.W" / "proxyexport.bin",
       "!!! Failed to load [ProxyFile] \"mpmissions/M.W/proxyexport.bin\" - version 7, expected "
       "23... Please regenerate!"},
  };
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.line);
    std::filesystem::create_directories(c.file.parent_path());
    // The length is given because a string made from the literal alone would end at its first zero
    // byte. The temporary stream closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(c.file, std::ios::binary) << std::string("\x07\0\0\0", 4);
    report_.lines.clear();
    loot.SetDataMode(c.mode);
    EXPECT_FALSE(loot.LoadProxyFile());
    // Absent and unreadable are kept apart: the flag was true after the misses above and must turn
    // false once a file is found, even a bad one.
    EXPECT_FALSE(loot.ProxyFileAbsent());
    EXPECT_NE(std::find(report_.lines.begin(), report_.lines.end(), c.line), report_.lines.end());
    std::filesystem::remove(c.file);
  }
  // A world name that is not a plain file name names no file.
  world_.worldName = "../up";
  loot.SetDataMode(EconomyDataMode::kAreaFlags);
  EXPECT_FALSE(loot.SaveProxyFile());
  EXPECT_FALSE(std::filesystem::exists(dir_.Path().parent_path() / "up"));
}

// A plain test without the fixture, so no central economy has been made for the export to draw on.
TEST(ExportProxies, WithoutTheCentralEconomyNothingIsWritten) {
  EXPECT_FALSE(WRLoot::ExportProxies());
}

}  // namespace
