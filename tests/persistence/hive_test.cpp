/*
 * Drives a Hive through start-up, sync, type reading, character calls and reset, and checks what
 * reaches its surroundings. Depending on the test these are mission files in a temporary folder, a
 * fake HTTP back end, or a recording character storage. The tests read results from process-wide
 * state, namely the economy settings and CentralEconomy::Get(), and from the captured report
 * lines. Requests after start-up run on a worker and take effect only at a tick, so those tests
 * follow one order: prepare the answer, make the call, WaitForRequests, then TickEvents.
 */
#include "persistence/hive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/hive_offline_loader.h"
#include "persistence/character_save_thread.h"
#include "persistence/hive_db_loader.h"
#include "persistence/lz4_frame.h"
#include "tests/economy/storage_folder_fixture.h"
#include "tests/persistence/back_end_type_settings.h"
#include "tests/persistence/fake_back_end.h"
#include "tests/world/test_entity.h"

namespace {

class HiveTest : public StorageFolderFixture {
 protected:
  // Compares whole lines, so the leading spaces in expected texts count. Lines pile up over a
  // test; one that expects the same text a second time has to clear report_.lines first.
  bool Logged(const std::string& text) const {
    for (const std::string& line : report_.lines) {
      if (line == text) return true;
    }
    return false;
  }
};

TEST_F(HiveTest, AnOfflineStartUpOpensTheServerWithTheOfflineLoader) {
  // The four files hold only an empty root element, which is enough for an offline start-up to
  // succeed with nothing defined.
  for (const char* file : {"economy.xml", "events.xml", "globals.xml", "types.xml"}) {
    dir_.Write(std::string("mpmissions/M.W/db/") + file, "<root/>");
  }
  Hive hive;
  HiveStartParams params;
  params.offline = true;
  ASSERT_TRUE(hive.StartUp(params));
  EXPECT_TRUE(hive.IsReady());
  // Offline there is no status object, in contrast to the start-up with a script-given host, where
  // GetStatus() is not null.
  EXPECT_EQ(hive.GetStatus(), nullptr);
  EXPECT_TRUE(hive.Sync());
  EXPECT_TRUE(hive.ReadTypes());
  EXPECT_TRUE(Logged("Reading types from hive..."));
  EXPECT_TRUE(hive.AddEvent(1, "restart", 120.0f));
  // Reset takes the economy down and ends readiness, while the event added above survives in the
  // hive itself.
  ASSERT_TRUE(hive.Reset());
  EXPECT_EQ(CentralEconomy::Get(), nullptr);
  EXPECT_FALSE(hive.IsReady());
  // The hive events outlive the mission.
  EXPECT_EQ(hive.Events().Events().size(), 1u);
}

// An empty initial data set: no kinds, events, variables or types.
std::string EmptyInitFrame() {
  // The record is four zero counts in a row, then packed as an LZ4 frame, the form in which the
  // start-up expects its initial data.
  ValuePackBuffer record;
  {
    ValuePackWriter out(record);
    for (int i = 0; i < 4; ++i) out.WriteRawInt32(0);
  }
  ValuePackBuffer frame;
  // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
  // returning void.
  EXPECT_TRUE(lz4_frame::CompressTo(record, frame));
  return std::string(reinterpret_cast<const char*>(frame.Data()),
                     static_cast<size_t>(frame.Size()));
}

// A start-up against the back end as the script's host, whose initial data
// is empty.
void StartWithScriptHost(FakeBackEnd& backEnd, Hive& hive) {
  ASSERT_TRUE(backEnd.Running());
  // The answer has to be in place before StartUp, which fetches the initial data before it
  // returns.
  backEnd.Answer(200, EmptyInitFrame());
  HiveStartParams params;
  params.host = backEnd.BaseUrl() + "/";
  params.customHost = true;
  ASSERT_TRUE(hive.StartUp(params));
}

TEST_F(HiveTest, AScriptGivenHostIsUsedWithShortPathsAndNoStatusProcessOrSync) {
  FakeBackEnd backEnd;
  Hive hive;
  StartWithScriptHost(backEnd, hive);
  const std::vector<FakeBackEnd::Request> requests = backEnd.Requests();
  // One request in total: the start-up asked for the initial data and for nothing else.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/init/init/");
  ASSERT_NE(hive.GetStatus(), nullptr);
  EXPECT_FALSE(GetCentralEconomySettings().backEndConnected);
  EXPECT_TRUE(Logged("  Loaded properly: 0 dynamic events 0 total types 0 total positions"));
  EXPECT_TRUE(hive.IsReady());
}

TEST_F(HiveTest, NoReachableEnvironmentFailsTheStartUpAndMarksPersistenceFailed) {
  RefusingAddress closed;
  ASSERT_TRUE(closed.Bound());
  // No host is set in the parameters here, so the start-up has to take it from the economy
  // settings, where the address refuses connections.
  TheEconomySettings().storageHostPrimary = closed.BaseUrl() + "/";
  GetCentralEconomySettings().shardInitRetryCount = 2;
  std::vector<int32_t> pauses;
  Hive hive;
  // The callback replaces the real waiting between attempts, so the test counts the pauses without
  // sleeping through them.
  hive.SetRetryPause([&pauses](int32_t seconds) { pauses.push_back(seconds); });
  HiveStartParams params;
  params.retryCount = 2;
  EXPECT_FALSE(hive.StartUp(params));
  // With both retry counts at 2 there are two pauses. Only their number is checked, not their
  // length.
  EXPECT_EQ(pauses.size(), 2u);
  EXPECT_TRUE(GetCentralEconomySettings().persistenceFailed);
  EXPECT_TRUE(Logged("!!! Server host unknown, set proper URL (NO REASON TO CONTINUE)"));
  EXPECT_TRUE(Logged("Error: hive data loader failed"));
  EXPECT_FALSE(hive.IsReady());
}

// Builds a successful sync answer by hand. The fields carry no names, so their order and their
// packed or raw form must match what the hive reads. The period is the second of the four raw
// integers and ends up in shardSyncTimerSeconds. Unlike the initial data, this answer is not an
// LZ4 frame.
std::string SyncAnswerWithPeriod(int32_t period) {
  ValuePackWriter out;
  out.WriteBool(true);
  out.WriteInt(0);
  out.WriteString("");
  out.WriteInt(0);
  out.WriteInt(0);
  out.WriteBool(false);
  out.WriteBool(true);
  out.WriteRawInt32(0);
  out.WriteRawInt32(period);
  out.WriteRawInt32(0);
  out.WriteRawInt32(0);
  return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

// The character storage as the hive uses it.
class FakeCharacters final : public IHiveCharacters {
 public:
  void UseBackEnd(const HiveRestClient& client, const HiveRequestSettings& settings) override {
    backEndHosts.push_back(client.ActiveHost());
    shardIds.push_back(settings.shardId);
  }
  void UseLocalStore() override { ++localStores; }
  // Keeps only the address, so tests check that the very same entity was passed on, and that
  // entity has to outlive the comparison.
  bool StoreAlive(const Entity& person) override {
    stored.push_back(&person);
    return storeAnswer;
  }
  bool StoreDead(const Entity& person) override {
    storedDead.push_back(&person);
    return storeAnswer;
  }
  void RequestCharacter(const std::string& uid) override { requested.push_back(uid); }
  void ExportTypes(std::vector<uint8_t> payload) override { exports.push_back(std::move(payload)); }
  // Returns at once instead of waiting. It notes whether the economy still existed at the moment
  // of the call, which is how a test can prove the order of draining and teardown.
  bool FlushAndWait(std::chrono::milliseconds limit) override {
    drainLimits.push_back(limit);
    economyAliveAtDrain.push_back(CentralEconomy::Get() != nullptr);
    return drainAnswer;
  }

  std::vector<std::string> backEndHosts;
  std::vector<std::string> shardIds;
  std::vector<const Entity*> stored;
  std::vector<const Entity*> storedDead;
  std::vector<std::string> requested;
  std::vector<std::vector<uint8_t>> exports;
  std::vector<std::chrono::milliseconds> drainLimits;
  std::vector<bool> economyAliveAtDrain;
  int localStores = 0;
  // Shared by StoreAlive and StoreDead; a test sets it to see that the storage's answer comes back
  // through the hive unchanged.
  bool storeAnswer = true;
  bool drainAnswer = true;
};

void WriteOfflineFiles(vorn::test::TempDir& dir) {
  for (const char* file : {"economy.xml", "events.xml", "globals.xml", "types.xml"}) {
    dir.Write(std::string("mpmissions/M.W/db/") + file, "<root/>");
  }
}

TEST_F(HiveTest, CharactersMoveToTheBackEndOnlyOnceItIsConnected) {
  enum class Mode { kOffline, kScriptHost, kBackEnd };
  // Only the third mode moves the characters. The script host and the back end mode are given the
  // same address and differ in customHost alone, so it is that flag, not the presence of a host,
  // that keeps the characters local.
  const struct {
    Mode mode;
    bool moved;
  } cases[] = {{Mode::kOffline, false}, {Mode::kScriptHost, false}, {Mode::kBackEnd, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    WriteOfflineFiles(dir_);
    FakeBackEnd backEnd;
    ASSERT_TRUE(backEnd.Running());
    backEnd.Answer(200, EmptyInitFrame());
    FakeCharacters characters;
    Hive hive(&characters);
    HiveStartParams params;
    params.offline = c.mode == Mode::kOffline;
    if (!params.offline) params.host = backEnd.BaseUrl() + "/";
    params.customHost = c.mode == Mode::kScriptHost;
    ASSERT_TRUE(hive.StartUp(params));
    // At most one entry is expected, and it equals params.host including the trailing slash.
    EXPECT_EQ(characters.backEndHosts,
              c.moved ? std::vector<std::string>{params.host} : std::vector<std::string>{});
    // Else the local file keeps them, which lets the saves go out.
    EXPECT_EQ(characters.localStores, c.moved ? 0 : 1);
    // A later mission's start-up does not move them again.
    ASSERT_TRUE(hive.Reset());
    backEnd.Answer(200, EmptyInitFrame());
    ASSERT_TRUE(hive.StartUp(params));
    // After a second start-up on the same Hive the count is still 1 for the back end mode, not 2.
    EXPECT_EQ(characters.backEndHosts.size(), c.moved ? 1u : 0u);
    ASSERT_TRUE(hive.Reset());
  }
}

TEST_F(HiveTest, AMissionEndDrainsTheCharacterSavesBeforeTheEconomyGoes) {
  // Runs once with the drain acknowledged and once with it timing out; the expectations are the
  // same for both.
  for (const bool acknowledged : {true, false}) {
    SCOPED_TRACE(acknowledged);
    WriteOfflineFiles(dir_);
    FakeCharacters characters;
    characters.drainAnswer = acknowledged;
    Hive hive(&characters);
    HiveStartParams params;
    params.offline = true;
    ASSERT_TRUE(hive.StartUp(params));
    // An unacknowledged rest stays queued; the mission still ends.
    ASSERT_TRUE(hive.Reset());
    // A single true says two things: the drain was asked for exactly once, and the economy was
    // still alive then.
    EXPECT_EQ(characters.economyAliveAtDrain, std::vector<bool>{true});
    EXPECT_EQ(characters.drainLimits, std::vector<std::chrono::milliseconds>{kSaveThreadJoinLimit});
    EXPECT_EQ(CentralEconomy::Get(), nullptr);
  }
}

TEST_F(HiveTest, CharacterStoresAndTheTypesExportGoToTheCharacterStorage) {
  FakeCharacters characters;
  Hive hive(&characters);
  vorn::test::TestEntity person;
  // The refusal comes first and the success second. Both calls reach the storage, so the same
  // address is expected twice.
  characters.storeAnswer = false;
  EXPECT_FALSE(hive.StoreCharacterAlive(person));
  characters.storeAnswer = true;
  EXPECT_TRUE(hive.StoreCharacterAlive(person));
  EXPECT_EQ(characters.stored, (std::vector<const Entity*>{&person, &person}));

  // Without an economy there are no types to export.
  EXPECT_FALSE(hive.ExportTypes());
  FakeBackEnd backEnd;
  StartWithScriptHost(backEnd, hive);
  ASSERT_TRUE(hive.ExportTypes());
  // The expected payload is written by the live class hierarchy itself, so the check is that the
  // export passes on those bytes unaltered, whatever the types are.
  ValuePackWriter expected;
  CentralEconomy::Get()->ClassHierarchy().WriteTypes(expected);
  ASSERT_EQ(characters.exports.size(), 1u);
  EXPECT_EQ(characters.exports[0],
            std::vector<uint8_t>(expected.Data(), expected.Data() + expected.Size()));
  // Ends the first mission so that the same Hive can be started again offline.
  ASSERT_TRUE(hive.Reset());

  // Offline the types stay with the mission's files.
  WriteOfflineFiles(dir_);
  HiveStartParams params;
  params.offline = true;
  ASSERT_TRUE(hive.StartUp(params));
  EXPECT_FALSE(hive.ExportTypes());
  // Still the one export from the online mission: the offline call returned false without touching
  // the storage.
  EXPECT_EQ(characters.exports.size(), 1u);
}

TEST_F(HiveTest, DeadStoresAndLoadRequestsGoToTheCharacterStorage) {
  FakeCharacters characters;
  Hive hive(&characters);
  // The calls go through the interface the economy uses rather than through Hive directly.
  IEconomyHive& seam = hive;
  vorn::test::TestEntity person;
  for (const bool taken : {true, false}) {
    characters.storeAnswer = taken;
    EXPECT_EQ(seam.StoreCharacterDead(person), taken);
  }
  EXPECT_EQ(characters.storedDead, (std::vector<const Entity*>{&person, &person}));
  // A dead character must not also be recorded as a living one.
  EXPECT_TRUE(characters.stored.empty());

  // Offline a character is loaded at its player's login only.
  for (const bool offline : {false, true}) {
    // Sets the global flag directly, without a start-up, since the request looks at that setting.
    GetCentralEconomySettings().offline = offline;
    // The result is true in both modes, even offline where nothing is passed on, so only the
    // recorded uids show the difference.
    EXPECT_TRUE(seam.RequestCharacter(offline ? "uid-offline" : "uid-7"));
  }
  EXPECT_EQ(characters.requested, std::vector<std::string>{"uid-7"});
}

TEST_F(HiveTest, ASyncIsSentOnAWorkerAndUsedAtTheNextTick) {
  FakeBackEnd backEnd;
  Hive hive;
  StartWithScriptHost(backEnd, hive);
  const int32_t before = GetCentralEconomySettings().shardSyncTimerSeconds;
  // The new period is derived from the current one, so it is sure to differ and a change cannot be
  // missed.
  backEnd.Answer(200, SyncAnswerWithPeriod(before + 100));
  ASSERT_TRUE(hive.Sync());
  // A second sync while one is in flight sends nothing more.
  ASSERT_TRUE(hive.Sync());
  // The answer has arrived once this returns, yet the settings are still the old ones; the tick
  // below applies them on the calling thread.
  hive.WaitForRequests();
  EXPECT_EQ(GetCentralEconomySettings().shardSyncTimerSeconds, before);
  EXPECT_FALSE(Logged("Sync success..."));
  hive.TickEvents(0.1f);
  EXPECT_EQ(GetCentralEconomySettings().shardSyncTimerSeconds, before + 100);
  EXPECT_TRUE(Logged("Sync success..."));
  size_t syncs = 0;
  // The start-up's own request is in the list as well, so the syncs are counted by path.
  for (const FakeBackEnd::Request& request : backEnd.Requests()) {
    syncs += request.path == "/init/sync/" ? 1 : 0;
  }
  EXPECT_EQ(syncs, 1u);

  // The type settings likewise: read at the tick after their answer.
  backEnd.Answer(200, std::string(4, '\0'));
  // Clears the sync's lines so that the checks below see only what reading the types reports.
  report_.lines.clear();
  ASSERT_TRUE(hive.ReadTypes());
  hive.WaitForRequests();
  EXPECT_FALSE(Logged("  Types Local: 0 DB: 0 Obsolete: 0 New: 0"));
  hive.TickEvents(0.1f);
  EXPECT_TRUE(Logged("  Types Local: 0 DB: 0 Obsolete: 0 New: 0"));
}

TEST_F(HiveTest, TypesTheBackEndLacksAreImportedOnAWorkerAndCountedAtALaterTick) {
  FakeBackEnd backEnd(FakeBackEnd::Threads::kPerConnection);
  Hive hive;
  StartWithScriptHost(backEnd, hive);
  AddPublicClass("Apple");
  AddPublicClass("Rope");
  WRClassHierarchy& types = Economy().ClassHierarchy();
  const int32_t apple = types.ClassIdOf("Apple");
  // The back end knows Apple but not Rope, which gives 2 local types, 1 in the database and 1 new.
  backEnd.AnswerPath("/types/get/", 200, TypeSettings({apple}));
  const std::string importPath = "/init/import/";
  backEnd.Hold(importPath);

  ASSERT_TRUE(hive.ReadTypes());
  hive.WaitForRequests();
  // The settings' tick starts the import; the back end holds it, and the
  // main thread goes on ticking meanwhile.
  hive.TickEvents(0.1f);
  EXPECT_TRUE(Logged("  Types Local: 2 DB: 1 Obsolete: 0 New: 1"));
  // Without this wait the next tick could run before the import was sent, and the check after it
  // would prove nothing about an import in flight.
  backEnd.WaitForEvent("arrived POST " + importPath);
  hive.TickEvents(0.1f);
  EXPECT_FALSE(Logged("  Added 1 new types to DB..."));
  backEnd.Release();
  // The import is finished now, but the count is still unreported until a tick picks it up.
  hive.WaitForRequests();
  EXPECT_FALSE(Logged("  Added 1 new types to DB..."));
  hive.TickEvents(0.1f);
  EXPECT_TRUE(Logged("  Added 1 new types to DB..."));
  std::vector<FakeBackEnd::Request> imports;
  for (const FakeBackEnd::Request& request : backEnd.Requests()) {
    if (request.path == importPath) imports.push_back(request);
  }
  ASSERT_EQ(imports.size(), 1u);
  ValuePackWriter expected;
  // Written after the import and still equal to the body that was sent, so a completed import does
  // not take Rope off the list of new types. The second ReadTypes below relies on this to import
  // again.
  types.WriteNewTypes(expected);
  EXPECT_EQ(imports[0].body,
            std::string(reinterpret_cast<const char*>(expected.Data()), expected.Size()));

  // A refused import is a failed load, said at its tick.
  backEnd.AnswerPath(importPath, 500, "");
  report_.lines.clear();
  ASSERT_TRUE(hive.ReadTypes());
  // Two rounds of wait and tick are needed: the first delivers the settings and starts the import,
  // the second delivers the import's refusal.
  hive.WaitForRequests();
  hive.TickEvents(0.1f);
  hive.WaitForRequests();
  hive.TickEvents(0.1f);
  EXPECT_TRUE(Logged("  Load [0] failed..."));
  EXPECT_FALSE(Logged("  Added 1 new types to DB..."));
}

}  // namespace
