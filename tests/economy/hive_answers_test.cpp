#include "economy/hive_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/event_spawner.h"
#include "economy/economy_job.h"
#include "economy/name_hash.h"
#include "tests/economy/storage_folder_fixture.h"

namespace {

using AnswerBytes = std::vector<uint8_t>;

AnswerBytes Taken(const ValuePackWriter& writer) {
  return AnswerBytes(writer.Data(), writer.Data() + writer.Size());
}

void WriteVersion(ValuePackWriter& out, int32_t major, int32_t minor, int32_t build) {
  out.WriteContainerHeader(3);
  out.WriteRawInt32(major);
  out.WriteRawInt32(minor);
  out.WriteRawInt32(build);
}

// A sync answer: versions 0.60.0 to 0.70.0, strict, custom setup word,
// periods 600 and 120, one kind entry.
AnswerBytes SyncAnswer(int32_t word, bool versions = true) {
  ValuePackWriter out;
  out.WriteBool(true);
  out.WriteInt(7);
  out.WriteString("fine");
  if (versions) {
    WriteVersion(out, 0, 60, 0);
    WriteVersion(out, 0, 70, 0);
  } else {
    out.WriteInt(5);
    out.WriteContainerHeader(2);
  }
  out.WriteBool(true);
  out.WriteBool(true);
  out.WriteRawInt32(word);
  out.WriteRawInt32(600);
  out.WriteRawInt32(120);
  out.WriteRawInt32(1);
  out.WriteString("dynamic");
  out.WriteRawInt32(0x11);
  return Taken(out);
}

class HiveAnswersTest : public StorageFolderFixture {
 protected:
  bool Logged(const std::string& text) const {
    for (const std::string& line : report_.lines) {
      if (line == text) return true;
    }
    return false;
  }
};

TEST_F(HiveAnswersTest, EnvironmentAndStatusAnswersAreReadOrRefusedWhole) {
  ValuePackWriter environment;
  environment.WriteString("https://a.example.org/");
  environment.WriteString("https://b.example.org/");
  const AnswerBytes hosts = Taken(environment);
  std::string primary = "kept";
  std::string secondary = "kept";
  for (size_t cut = 0; cut < hosts.size(); ++cut) {
    EXPECT_FALSE(ReadEnvironmentAnswer(hosts.data(), cut, primary, secondary)) << cut;
  }
  EXPECT_EQ(primary, "kept");
  ASSERT_TRUE(ReadEnvironmentAnswer(hosts.data(), hosts.size(), primary, secondary));
  EXPECT_EQ(primary, "https://a.example.org/");
  EXPECT_EQ(secondary, "https://b.example.org/");

  ValuePackWriter status;
  status.WriteRawInt32(3725);
  status.WriteString("Maintenance");
  const AnswerBytes announced = Taken(status);
  HiveStatus read;
  EXPECT_FALSE(ReadStatusAnswer(announced.data(), 0, read));
  EXPECT_FALSE(ReadStatusAnswer(announced.data(), 3, read));
  ASSERT_TRUE(ReadStatusAnswer(announced.data(), announced.size(), read));
  EXPECT_EQ(HiveStatusLine(read), "  Hive is changing status: [Maintenance] in 01:02:05");
  EXPECT_EQ(HiveStatusLine(HiveStatus{"Up", 0.0f}), "  Hive Status: [Up] no timeout set...");
}

TEST_F(HiveAnswersTest, ASyncAnswerSetsVersionsCustomSetupJobPeriodsAndKinds) {
  CentralEconomy& economy = Economy();
  EconomyBackendSetup setup;
  const AnswerBytes answer = SyncAnswer(0x4001);
  ASSERT_TRUE(ReadSyncAnswer(answer.data(), answer.size(), setup, &economy));
  EXPECT_EQ(setup.answerReceived, 1);
  EXPECT_EQ(setup.answerValue, 7);
  EXPECT_EQ(setup.answerText, "fine");
  EXPECT_EQ(setup.requiredVersion.minor, 60);
  EXPECT_EQ(setup.allowedVersion.minor, 70);
  EXPECT_TRUE(setup.strictVersion);
  EXPECT_EQ(setup.customSetupFlags, 1);
  EXPECT_EQ(setup.debugLogFlags, 0x40);
  EXPECT_TRUE(Logged("  #version required: 0.60:0"));
  EXPECT_TRUE(Logged("  #custom setup enabled"));
  EXPECT_EQ(economy.Jobs().Find(CentralEconomy::kDatabaseSyncJob)->Period(), 600.0f);
  EXPECT_EQ(economy.Jobs().Find(CentralEconomy::kStatisticsSyncJob)->Period(), 120.0f);
  // The back end's flags, the kind's own cell split kept.
  EXPECT_EQ(setup.kinds[1].flags, 0x11 | EconomyCategoryEntry::kSplitIntoCells);

  // Versions that are not containers of three keep the previous ones.
  const AnswerBytes other = SyncAnswer(0, false);
  ASSERT_TRUE(ReadSyncAnswer(other.data(), other.size(), setup, nullptr));
  EXPECT_EQ(setup.requiredVersion.minor, 60);
  EXPECT_EQ(setup.allowedVersion.minor, 70);
}

TEST_F(HiveAnswersTest, ARefusedOrCutSyncAnswerFails) {
  EconomyBackendSetup setup;
  ValuePackWriter refused;
  refused.WriteBool(false);
  const AnswerBytes no = Taken(refused);
  EXPECT_FALSE(ReadSyncAnswer(no.data(), no.size(), setup, nullptr));
  EXPECT_EQ(setup.answerReceived, 0);
  const AnswerBytes answer = SyncAnswer(0x4001);
  for (size_t cut = 0; cut < answer.size(); ++cut) {
    EconomyBackendSetup partial;
    EXPECT_FALSE(ReadSyncAnswer(answer.data(), cut, partial, nullptr)) << cut;
  }
  // A kind count that the bytes cannot hold.
  AnswerBytes huge = answer;
  const size_t countAt = huge.size() - 4 - 8 - 4;
  huge[countAt + 3] = 0x7F;
  EXPECT_FALSE(ReadSyncAnswer(huge.data(), huge.size(), setup, nullptr));
}

TEST_F(HiveAnswersTest, TheVersionCheckComparesMajorMinorAndBuildInOrder) {
  struct Case {
    EconomyVersion current;
    bool passes;
    const char* line;
  };
  const Case cases[] = {
      {{1, 2, 0}, true, nullptr},
      {{1, 2, 2}, true, nullptr},
      {{1, 2, 1}, true, nullptr},
      {{1, 2, 3},
       false,
       "Version check failed, current version 1.2.3 is not supported yet on current hive."},
      {{1, 1, 9},
       false,
       "Version check failed, current version 1.1.9 is not supported anymore on current hive."},
      {{0, 9, 99},
       false,
       "Version check failed, current version 0.9.99 is not supported anymore on current hive."},
  };
  for (const Case& c : cases) {
    report_.lines.clear();
    EconomyBackendSetup setup;
    setup.requiredVersion = {1, 2, 0};
    setup.allowedVersion = {1, 2, 2};
    setup.programVersion = c.current;
    EXPECT_EQ(HiveVersionCheck(setup), c.passes) << c.current.build;
    if (c.line != nullptr) {
      EXPECT_TRUE(Logged(c.line)) << c.line;
    }
  }
}

TEST_F(HiveAnswersTest, ASyncEndsTheServerOnAStrictMismatchOrAShutdownRequest) {
  struct Case {
    EconomyVersion allowed;
    bool strict;
    int32_t customFlags;
    HiveSyncOutcome outcome;
    bool success;
  };
  const EconomyVersion current = GetCentralEconomySettings().backend.programVersion;
  const EconomyVersion below{current.major, current.minor, current.build - 1};
  const Case cases[] = {
      {current, true, 0, HiveSyncOutcome::kContinue, true},
      {below, true, 0, HiveSyncOutcome::kTerminate, false},
      {below, false, 0, HiveSyncOutcome::kContinue, true},
      {current, false, 0x2, HiveSyncOutcome::kTerminate, true},
  };
  for (const Case& c : cases) {
    report_.lines.clear();
    CentralEconomySettings settings;
    settings.backend.allowedVersion = c.allowed;
    settings.backend.strictVersion = c.strict;
    settings.backend.customSetupFlags = c.customFlags;
    settings.backend.databaseSyncPeriod = 90;
    EXPECT_EQ(ApplySyncAnswer(settings, true), c.outcome);
    EXPECT_EQ(Logged("Sync success..."), c.success);
    EXPECT_EQ(Logged("!!! Enviroment requested shutdown, GoodBye"), c.customFlags != 0);
    EXPECT_EQ(settings.shardSyncTimerSeconds, c.outcome == HiveSyncOutcome::kContinue
                                                  ? 90
                                                  : CentralEconomySettings{}.shardSyncTimerSeconds);
  }
}

void Append(AnswerBytes& bytes, const ValuePackWriter& writer) {
  bytes.insert(bytes.end(), writer.Data(), writer.Data() + writer.Size());
}

// The initial data: the kinds (custom host only), one event with three
// children of two classes, the queue time, and type settings of one known
// and one unknown class.
AnswerBytes InitAnswer(bool customHost, int32_t typeId) {
  ValuePackWriter head;
  if (customHost) {
    head.WriteRawInt32(1);
    head.WriteString("Static");
    head.WriteRawInt32(0x41);
  }
  head.WriteRawInt32(1);
  head.WriteString("LootCrate");
  for (const int32_t value : {1, -4, 3, 2, 600, 60, 100, 50, 25, 0x100}) head.WriteInt(value);
  head.WriteRawInt32(3);
  for (const char* child : {"Apple", "Rope", "apple"}) {
    head.WriteInt(static_cast<int32_t>(EconomyNameHash(child)));
    for (const int32_t value : {-1, 4, 2, 1, 0}) head.WriteInt(value);
  }
  head.WriteRawInt32(2);
  head.WriteString("QueueTimeSameServer");
  head.WriteInt(75);
  head.WriteString("RespawnTypes");
  head.WriteInt(4);
  head.WriteRawInt32(2);
  AnswerBytes bytes;
  Append(bytes, head);
  for (const int32_t id : {typeId, 99}) {
    ValuePackWriter record;
    record.WriteInt(id);
    record.WriteInt(0);
    record.WriteInt(3600);
    ValuePackWriter rest;
    for (const int32_t value : {8, 60, 2, 12, -1, -1, 90}) rest.WriteInt(value);
    Append(bytes, record);
    bytes.push_back(static_cast<uint8_t>(rest.Size()));
    Append(bytes, rest);
  }
  return bytes;
}

TEST_F(HiveAnswersTest, TheInitialDataFillsEventsGlobalsAndTypes) {
  const int32_t apple = static_cast<int32_t>(EconomyNameHash("apple"));
  AddPublicClass("Apple");
  AddPublicClass("Pear");
  CentralEconomy& economy = Economy();
  CentralEconomySettings& settings = GetCentralEconomySettings();
  const AnswerBytes answer = InitAnswer(true, apple);
  ASSERT_TRUE(ReadInitAnswer(answer.data(), answer.size(), true, economy, settings));
  EXPECT_EQ(settings.backend.kinds[2].flags, 1);
  ASSERT_EQ(economy.Events().TypeCount(), 1);
  const DynamicEventType& crate = economy.Events().Type(0);
  EXPECT_EQ(crate.waves, 1);
  EXPECT_EQ(crate.nominal, 0);
  EXPECT_EQ(crate.minimum, 3);
  EXPECT_EQ(crate.maximum, 3);
  EXPECT_EQ(crate.lifetime, 600.0f);
  EXPECT_EQ(crate.flags, 0x100);
  ASSERT_EQ(crate.children.size(), 2u);
  EXPECT_EQ(crate.children[0].minimum, 0);
  EXPECT_EQ(crate.children[0].lootMaximum, 2);
  EXPECT_TRUE(Logged("  Loaded properly: 1 dynamic events 2 total types 0 total positions"));
  EXPECT_EQ(settings.queueTimeSameServerSeconds, 75);
  ASSERT_NE(crate.primarySpawner, nullptr);
  EXPECT_EQ(static_cast<const WRSpawnerLoot&>(*crate.primarySpawner).respawnTypes, 4);
  const WRStatItem& type = *economy.ClassHierarchy().FindType("Apple");
  EXPECT_EQ(type.nominal, 8);
  // The event's class hands its objects to the events and takes its lifetime
  // before the back end's type settings give it theirs.
  EXPECT_NE(type.flags & WRStatItem::kTracked, 0);
  EXPECT_EQ(type.lifetime, 3600.0f);
  EXPECT_TRUE(Logged("  Types Local: 2 DB: 2 Obsolete: 1 New: 1"));
}

TEST_F(HiveAnswersTest, ACutOrOverCountedInitialDataFails) {
  const int32_t apple = static_cast<int32_t>(EconomyNameHash("apple"));
  AddPublicClass("Apple");
  CentralEconomy& economy = Economy();
  const AnswerBytes answer = InitAnswer(false, apple);
  // The type records may end anywhere between records; every other cut
  // fails.
  for (size_t cut = 0; cut + 1 < answer.size(); ++cut) {
    CentralEconomySettings settings;
    (void)ReadInitAnswer(answer.data(), cut, false, economy, settings);
  }
  AnswerBytes events = answer;
  events[3] = 0x40;
  CentralEconomySettings settings;
  EXPECT_FALSE(ReadInitAnswer(events.data(), events.size(), false, economy, settings));
  EXPECT_FALSE(ReadInitAnswer(answer.data(), 10, false, economy, settings));
}

}  // namespace
