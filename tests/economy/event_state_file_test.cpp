#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/value_pack.h"
#include "economy/dynamic_events.h"
#include "economy/name_hash.h"
#include "economy/storage_category.h"
#include "tests/economy/storage_folder_fixture.h"

namespace {

class EventStateFileTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = InstallFrameFunctions(&log_); }
  void TearDown() override { InstallFrameFunctions(previous_); }
  bool Logged(const std::string& line) const {
    return std::find(log_.lines.begin(), log_.lines.end(), line) != log_.lines.end();
  }
  static std::vector<uint8_t> Written(const DynamicEvents& events) {
    ValuePackWriter out;
    events.WriteState(out);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
  }
  bool Read(DynamicEvents& events, const std::vector<uint8_t>& bytes) {
    ValuePackReader in(bytes.data(), bytes.size());
    return events.ReadState(in, 0, "events.bin");
  }

  ReportLogLines log_;

 private:
  AppFrameFunctions* previous_ = nullptr;
};

TEST_F(EventStateFileTest, SavedRegistryComesBackWithItsSpawnerStates) {
  DynamicEvents saved;
  saved.currentSpawnId = 17;
  DynamicEventType& heli = saved.FindOrAddType("StaticHeli");
  heli.flags = 0x40000000 | 0x20000;
  heli.waves = 2;
  heli.currentCount = 3;
  heli.nominal = 4;
  heli.minimum = 1;
  heli.maximum = 6;
  heli.lifetime = 3600.0f;
  heli.restock = 120.0f;
  heli.timer = 7.5f;
  heli.safeRadius = 500.0f;
  heli.distanceRadius = 200.0f;
  heli.cleanupRadius = 50.0f;
  heli.initialSpawnPending = false;
  heli.spawnedSinceCount = false;
  heli.positions = {{10.0f, 1.0f, 20.0f, -1.0f}, {30.0f, 0.0f, 40.0f, 90.0f}};
  DynamicEventChild child;
  child.type = EconomyNameHash("Wreck_Heli");
  child.minimum = 1;
  child.maximum = 2;
  child.lootMinimum = 3;
  child.lootMaximum = 5;
  child.flags = 9;
  heli.AddChild(child);
  saved.FindOrAddType("InfectedArmy");
  ASSERT_TRUE(saved.ChainEvents());

  DynamicEvents loaded;
  ASSERT_TRUE(Read(loaded, Written(saved)));
  EXPECT_EQ(loaded.currentSpawnId, 17);
  ASSERT_EQ(loaded.TypeCount(), 2);
  const DynamicEventType& back = loaded.Type(0);
  EXPECT_EQ(back.name, "StaticHeli");
  EXPECT_EQ(back.nameHash, heli.nameHash);
  EXPECT_EQ(back.flags, heli.flags);
  EXPECT_EQ(back.waves, 2);
  EXPECT_EQ(back.currentCount, 3);
  EXPECT_EQ(back.nominal, 4);
  EXPECT_EQ(back.minimum, 1);
  EXPECT_EQ(back.maximum, 6);
  EXPECT_EQ(back.lifetime, 3600.0f);
  EXPECT_EQ(back.restock, 120.0f);
  EXPECT_EQ(back.timer, 7.5f);
  EXPECT_EQ(back.safeRadius, 500.0f);
  EXPECT_EQ(back.distanceRadius, 200.0f);
  EXPECT_EQ(back.cleanupRadius, 0.0f);  // not stored
  EXPECT_FALSE(back.initialSpawnPending);
  EXPECT_FALSE(back.spawnedSinceCount);
  ASSERT_EQ(back.positions.size(), 2u);
  EXPECT_EQ(back.positions[0].y, 1.0f);
  EXPECT_EQ(back.positions[1].angle, 90.0f);
  ASSERT_EQ(back.children.size(), 1u);
  EXPECT_EQ(back.children[0].type, child.type);
  EXPECT_EQ(back.children[0].lootMaximum, 5);
  EXPECT_EQ(back.children[0].flags, 9);
  EXPECT_EQ(back.chainedEvent, &loaded.Type(1));
  ASSERT_NE(back.secondarySpawner, nullptr);
  EXPECT_EQ(back.secondarySpawner->secondary, 1);
  EXPECT_TRUE(Logged("  Events:[2] Primary spawners: 2 Secondary spawners: 1"));
}

TEST_F(EventStateFileTest, AnEventWithoutAPrimaryLeavesTheNextOnesStateInPlace) {
  DynamicEvents saved;
  saved.FindOrAddType("Wolves");  // no category: no spawner
  saved.FindOrAddType("LootCity");
  EXPECT_FALSE(saved.ChainEvents());
  // A mark that only the second event's block carries.
  saved.Type(1).primarySpawner->secondary = 1;

  DynamicEvents loaded;
  ASSERT_TRUE(Read(loaded, Written(saved)));
  EXPECT_EQ(loaded.Type(0).primarySpawner, nullptr);
  ASSERT_NE(loaded.Type(1).primarySpawner, nullptr);
  EXPECT_EQ(loaded.Type(1).primarySpawner->secondary, 1);
  EXPECT_TRUE(Logged("  Events:[2] Primary spawners: 1 Secondary spawners: 0"));
}

TEST_F(EventStateFileTest, ARepeatedNameGivesTwoTypes) {
  DynamicEvents saved;
  saved.AddType().SetName("StaticA");
  saved.AddType().SetName("StaticA");
  DynamicEvents loaded;
  ASSERT_TRUE(Read(loaded, Written(saved)));
  ASSERT_EQ(loaded.TypeCount(), 2);
  EXPECT_EQ(loaded.Type(1).name, "StaticA");
  EXPECT_EQ(loaded.Type(1).index, 1);
}

TEST_F(EventStateFileTest, ABlockEndingOutsideTheFileOrBeforeItsStartStopsTheReading) {
  DynamicEvents saved;
  saved.FindOrAddType("StaticA");
  ASSERT_TRUE(saved.ChainEvents());
  const std::vector<uint8_t> good = Written(saved);
  // The tail: presence, end offset, the state byte, no secondary.
  const size_t endAt = good.size() - 6;
  const int32_t ends[] = {static_cast<int32_t>(endAt), static_cast<int32_t>(endAt) - 40,
                          static_cast<int32_t>(good.size()) + 100, -1};
  for (const int32_t end : ends) {
    SCOPED_TRACE(end);
    log_.lines.clear();
    std::vector<uint8_t> bytes = good;
    std::memcpy(bytes.data() + endAt, &end, sizeof end);
    DynamicEvents loaded;
    ASSERT_TRUE(Read(loaded, bytes));
    EXPECT_TRUE(Logged("!!! DynamicEvent Types file [events.bin]: a block ends at offset " +
                       std::to_string(end) +
                       ", outside the file or before its start; the rest is not read."));
    EXPECT_TRUE(Logged("  Events:[1] Primary spawners: 0 Secondary spawners: 0"));
  }
}

TEST_F(EventStateFileTest, CountsThatDoNotFitOrCutRecordsAreRefused) {
  DynamicEvents saved;
  DynamicEventType& type = saved.FindOrAddType("StaticA");
  type.positions.resize(3);
  const std::vector<uint8_t> good = Written(saved);

  std::vector<uint8_t> tooMany = good;
  const int32_t huge = 1 << 28;
  std::memcpy(tooMany.data() + 4, &huge, sizeof huge);
  DynamicEvents a;
  EXPECT_FALSE(Read(a, tooMany));
  EXPECT_TRUE(Logged("!!! DynamicEvent Types file [events.bin] refused: its event count does "
                     "not fit it."));
  EXPECT_EQ(a.TypeCount(), 0);

  // Cut inside the positions: the position count no longer fits.
  const std::vector<uint8_t> cut(good.begin(), good.begin() + 80);
  DynamicEvents b;
  EXPECT_FALSE(Read(b, cut));
  EXPECT_TRUE(Logged("!!! DynamicEvent Types file [events.bin] refused: its records are cut."));
}

class EventStateStorageTest : public StorageFolderFixture {};

TEST_F(EventStateStorageTest, TheEventsFileIsWrittenAndReadThroughStorage) {
  CentralEconomy& economy = Economy();
  economy.UpdateStoragePaths();
  WRStorageCategory& category = *economy.FindStorageCategory(3);
  ASSERT_TRUE(category.CreateFolders(1));
  DynamicEvents& events = economy.Events();
  events.currentSpawnId = 5;
  events.FindOrAddType("StaticHeli").positions.resize(2);
  ASSERT_TRUE(events.ChainEvents());
  ASSERT_TRUE(events.SaveTypes(category, 1, nullptr));
  EXPECT_TRUE(std::any_of(report_.lines.begin(), report_.lines.end(), [](const std::string& l) {
    return l.starts_with("Saved [DynamicEvent Types] file [") && l.ends_with("] [1] event types.");
  }));

  DynamicEvents fresh(&GetCentralEconomySettings());
  ASSERT_TRUE(fresh.LoadTypes(category, 1, true));
  EXPECT_EQ(fresh.currentSpawnId, 5);
  ASSERT_EQ(fresh.TypeCount(), 1);
  EXPECT_EQ(fresh.Type(0).positions.size(), 2u);
  EXPECT_NE(fresh.Type(0).primarySpawner, nullptr);
}

}  // namespace
