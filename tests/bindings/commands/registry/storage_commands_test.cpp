// The storage back end's and the economy's commands as scripts call them,
// over a fixture person and a hive that records what reaches it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/freeze_watchdog.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/area_flags/area_flag_map.h"
#include "economy/loot_models.h"
#include "economy/economy_debug/economy_debug.h"
#include "bindings/commands/handlers/economy_area_lookup.h"
#include "bindings/commands/handlers/script_economy_debug.h"
#include "bindings/commands/handlers/script_storage_hive.h"
#include "bindings/commands/handlers/storage_commands.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_namespace.h"
#include "network/server/economy_settings.h"
#include "persistence/character_batch.h"
#include "persistence/character_save_thread.h"
#include "persistence/character_world.h"
#include "persistence/hive_character_storage.h"
#include "persistence/rest_character_store.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/bindings/commands/values/script_fixture_objects.h"
#include "tests/persistence/fake_back_end.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "world/world_network.h"

namespace vorn::test {
namespace {

class StoragePerson final : public ScriptObject, public ScriptPerson {
 public:
  RString GetDebugName() const override { return "fixture person"; }
  ScriptNetworkId GetNetworkId() const override { return {2, 17}; }
  Vector3 VisualPosition() const override { return {10.0f, 0.0f, 20.0f}; }
  bool IsDestroyed() const override { return false; }
  int32_t GetSideNumber() const override { return 0; }
  PersonStorageIds& StorageIds() override { return ids; }
  bool SetEntityVisible(bool shown) override {
    visible = shown;
    return true;
  }
  void ResetEconomyLifetime() override { ++lifetimeResets; }

  PersonStorageIds ids;
  bool visible = true;
  int lifetimeResets = 0;
};

class StorageHiveRecorder final : public ScriptStorageHive {
 public:
  StorageHiveRecorder() : previous_(InstallScriptStorageHive(this)) {}
  ~StorageHiveRecorder() override { InstallScriptStorageHive(previous_); }
  StorageHiveRecorder(const StorageHiveRecorder&) = delete;
  StorageHiveRecorder& operator=(const StorageHiveRecorder&) = delete;

  bool StartUp(const HiveStartParams& params) override {
    started.push_back(params);
    return false;
  }
  void RequestCharacter(const std::string& uid) override { requested.push_back(uid); }
  bool SaveCharacter(const std::string& uid, ScriptPerson&, ScriptNetworkId id) override {
    saved.push_back(uid);
    savedIds.push_back(id);
    return true;
  }
  bool SaveCharacterDead(const std::string& uid, ScriptPerson&, ScriptNetworkId) override {
    dead.push_back(uid);
    return deadAnswer;
  }

  std::vector<HiveStartParams> started;
  std::vector<std::string> requested;
  std::vector<std::string> saved;
  std::vector<ScriptNetworkId> savedIds;
  std::vector<std::string> dead;
  bool deadAnswer = true;

 private:
  ScriptStorageHive* previous_;
};

class StorageClientNetwork final : public WorldNetwork {
 public:
  StorageClientNetwork() : previous_(InstallWorldNetwork(this)) {}
  ~StorageClientNetwork() override { InstallWorldNetwork(previous_); }
  StorageClientNetwork(const StorageClientNetwork&) = delete;
  StorageClientNetwork& operator=(const StorageClientNetwork&) = delete;
  bool IsServer() override { return false; }

 private:
  WorldNetwork* previous_;
};

class StorageCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    Hold("dbPerson", &person_);
    Hold("dbTree", &tree_);
  }
  void TearDown() override {
    for (const char* name : held_)
      State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }
  void Hold(const char* name, ScriptObject* object) {
    State().VarSet(name, GameValueFromObject(object), false, false, &DefaultNamespace());
    held_.push_back(name);
  }

  FixtureObjectClasses classes_;
  StoragePerson person_;
  FixtureTree tree_;
  std::vector<const char*> held_;
};

using SelectShardTest = GameCommandsTest;

TEST_F(SelectShardTest, StoresTheShardIdByTheSharedRuleAndLogsTheRequest) {
  struct Case {
    const char* text;
    const char* stored;
    uint8_t kind;
  };
  const Case cases[] = {
      {"099999", "099999", ShardId::kPublic}, {"abc12z", "ABC12Z", ShardId::kPublic},
      {"ab12CD", "AB12CD", ShardId::kPublic}, {"042", "042", ShardId::kPrivate},
      {"123", "123", ShardId::kPrivateOne},   {"0a1", "", ShardId::kInvalid},
      {"0 1", "", ShardId::kInvalid},         {"ab-2cd", "", ShardId::kInvalid},
      {"", "", ShardId::kInvalid},
  };
  const ShardId before = TheEconomySettings().shard;
  for (const Case& c : cases) {
    ReportLogOpen open;
    RecordingFrameFunctions report;
    TheEconomySettings().shard = ValidateShardId("ZZZ999");
    const std::string script = std::string("dbSelectShard \"") + c.text + "\"";
    EXPECT_TRUE(Run(script.c_str()).IsNull()) << c.text;
    EXPECT_EQ(Error(), EvalOK) << c.text;
    EXPECT_EQ(TheEconomySettings().shard.Text(), c.stored) << c.text;
    EXPECT_EQ(TheEconomySettings().shard.kind, c.kind) << c.text;
    // An economy made already reads it from its own settings.
    EXPECT_EQ(GetCentralEconomySettings().shard.Text(), c.stored) << c.text;
    EXPECT_EQ(report.Texts(Slot::LstF),
              std::vector<std::string>{std::string("Select ShardId: ") + c.text});
  }
  TheEconomySettings().shard = before;
  GetCentralEconomySettings().shard = before;
}

TEST_F(SelectShardTest, ANonTextOperandIsATypeErrorAndChangesNothing) {
  TheEconomySettings().shard = ValidateShardId("042");
  Run("dbSelectShard 99999");
  EXPECT_EQ(Error(), EvalType);
  EXPECT_EQ(TheEconomySettings().shard.Text(), "042");
}

TEST_F(SelectShardTest, TheEnvironmentIsSetLowerCasedAndLoggedAsGiven) {
  ReportLogOpen open;
  RecordingFrameFunctions report;
  const CentralEconomySettings before = GetCentralEconomySettings();
  const std::optional<std::string> configured = TheEconomySettings().environmentType;
  Run("dbSelectEnviroment \"Stable\"");
  EXPECT_EQ(GetCentralEconomySettings().environmentType, kEnvironmentStable);
  EXPECT_EQ(GetCentralEconomySettings().environmentName, "stable");
  EXPECT_EQ(report.Texts(Slot::LstF), std::vector<std::string>{"Select Enviroment: Stable"});
  GetCentralEconomySettings() = before;
  TheEconomySettings().environmentType = configured;
}

TEST_F(StorageCommandsTest, InitEconomyChoosesOfflineOrTheBackEndAndAlwaysAnswersTrue) {
  struct Case {
    const char* script;
    bool hostsConfigured;
    bool offline;
    const char* host;
    int offlineLines;
  };
  const Case cases[] = {
      {"dbInitEconomy [true]", true, true, "", 2},
      {"dbInitEconomy [false]", true, false, "", 0},
      {"dbInitEconomy []", true, false, "", 0},
      {"dbInitEconomy [true, false]", true, false, "", 0},
      {"dbInitEconomy [\"https://hive.example/\"]", true, false, "https://hive.example/", 0},
      // A host the check refuses runs offline; it is never used.
      {"dbInitEconomy [\"http://hive.example/\"]", true, true, "", 2},
      // No host configured and none given: offline, no built-in host.
      {"dbInitEconomy []", false, true, "", 2},
  };
  FreezeCheck watchdog({false, true, false});
  FreezeCheck* const previousWatchdog = InstallFreezeCheck(&watchdog);
  const EconomySettings configured = TheEconomySettings();
  for (const Case& c : cases) {
    ReportLogOpen open;
    RecordingFrameFunctions report;
    StorageHiveRecorder hive;
    TheEconomySettings().storageHostPrimary = c.hostsConfigured ? "https://env.example/" : "";
    watchdog.SetTimeout(1000);
    EXPECT_EQ(Text(c.script), "true") << c.script;
    ASSERT_EQ(hive.started.size(), 1u) << c.script;
    EXPECT_EQ(hive.started[0].offline, c.offline) << c.script;
    EXPECT_EQ(hive.started[0].host, c.host) << c.script;
    EXPECT_GE(hive.started[0].retryCount, 1) << c.script;
    EXPECT_EQ(watchdog.Timeout(), 900'000) << c.script;
    int offlineLines = 0;
    for (const std::string& line : report.Texts(Slot::LstF))
      offlineLines += line == "[mission][db] info :: offline enabled" ? 1 : 0;
    EXPECT_EQ(offlineLines, c.offlineLines) << c.script;
  }
  TheEconomySettings() = configured;
  InstallFreezeCheck(previousWatchdog);
}

TEST_F(StorageCommandsTest, CharacterSavesCheckTheirOperandsAndTheServerRole) {
  struct Case {
    const char* script;
    std::string answer;
  };
  const Case cases[] = {
      {"dbServerSaveCharacter dbPerson", "false"},
      {"dbServerSaveCharacter [\"\", dbPerson]", "false"},
      {"dbServerSaveCharacter [\"uid7\", dbTree]", "false"},
      {"dbServerSaveCharacter [\"uid7\"]", "error " + std::to_string(EvalDim)},
      {"dbServerSaveCharacter [5, dbPerson]", "error " + std::to_string(EvalType)},
      {"dbDestroyCharacter dbPerson", "false"},
      {"dbDestroyCharacter [\"uid7\", 3]", "error " + std::to_string(EvalType)},
  };
  StorageHiveRecorder hive;
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  EXPECT_TRUE(hive.saved.empty());
  EXPECT_TRUE(hive.dead.empty());

  EXPECT_EQ(Text("dbServerSaveCharacter [\"uid7\", dbPerson]"), "true");
  ASSERT_EQ(hive.saved, std::vector<std::string>{"uid7"});
  EXPECT_EQ(hive.savedIds[0], (ScriptNetworkId{2, 17}));
  hive.deadAnswer = false;
  EXPECT_EQ(Text("dbDestroyCharacter [\"uid7\", dbPerson]"), "false");
  EXPECT_EQ(hive.dead, std::vector<std::string>{"uid7"});
}

TEST_F(StorageCommandsTest, AwayFromTheServerOnlyTheSaveAndTheLoadAreRefused) {
  StorageHiveRecorder hive;
  StorageClientNetwork client;
  EXPECT_EQ(Text("dbServerSaveCharacter [\"uid7\", dbPerson]"), "error " + std::to_string(EvalAccess));
  EXPECT_NE(ErrorText().find("dbServerSaveCharacter"), std::string::npos);
  EXPECT_EQ(Text("dbServerGetCharacter \"uid7\""), "error " + std::to_string(EvalAccess));
  EXPECT_NE(ErrorText().find("dbServerGetCharacter"), std::string::npos);
  EXPECT_EQ(Text("dbDestroyCharacter [\"uid7\", dbPerson]"), "true");
  EXPECT_TRUE(hive.saved.empty());
  EXPECT_TRUE(hive.requested.empty());
  EXPECT_EQ(hive.dead, std::vector<std::string>{"uid7"});
}

TEST_F(StorageCommandsTest, OfflineTheHiveSucceedsWithoutDoingAnything) {
  CentralEconomySettings& settings = GetCentralEconomySettings();
  const bool wasOffline = settings.offline;
  settings.offline = true;
  EXPECT_EQ(Text("dbServerSaveCharacter [\"uid7\", dbPerson]"), "true");
  EXPECT_EQ(Text("dbDestroyCharacter [\"uid7\", dbPerson]"), "true");
  EXPECT_EQ(Text("dbDestroyCharacter [\"uid7\", dbPerson]"), "true");
  EXPECT_EQ(Text("dbServerGetCharacter \"uid7\""), "<null>");
  settings.offline = wasOffline;
}

// The world's records of the fixture person (2, 17): the queue time and
// its type name alive, its ids and position dead.
class BackEndCharacterWorld final : public ICharacterWorld {
 public:
  bool Identify(const Entity&, NetworkId&, std::string&) override { return false; }
  bool WriteAlive(const NetworkId& person, int32_t queueTime, ValuePackWriter& out) override {
    if (person != kPerson) return false;
    out.WriteRawInt32(queueTime);
    out.WriteRawString("SurvivorM_Test");
    return true;
  }
  bool WriteDead(const NetworkId& person, ValuePackWriter& out) override {
    if (person != kPerson) return false;
    out.WriteRawInt32(person.creator);
    out.WriteRawInt32(static_cast<int32_t>(person.id));
    for (const float coordinate : {10.0f, 0.0f, 20.0f}) out.WriteRawFloat(coordinate);
    return true;
  }
  int32_t CreateCharacter(const CharacterAnswer&, std::span<const uint8_t>, int32_t, NetworkId&,
                          std::string&) override {
    return character_poll::kFailed;
  }

  static inline const NetworkId kPerson{2, 17};
};

// The economy online, its character storage posting to a back end on
// loopback that acknowledges every batch, reached by the script hive.
class OnlineStorageCommandsTest : public StorageCommandsTest {
 protected:
  static constexpr int32_t kQueueTime = 15;

  void SetUp() override {
    StorageCommandsTest::SetUp();
    ASSERT_TRUE(backEnd_.Running());
    wasOffline_ = std::exchange(GetCentralEconomySettings().offline, false);
    HiveRestClient client;
    client.SetHost(backEnd_.BaseUrl() + "/", true);
    store_ = std::make_unique<RestCharacterStore>(client, [] { return HiveRequestSettings{"", 0}; });
    HiveCharacterSettings settings;
    settings.queueTimeSameServer = [] { return kQueueTime; };
    storage_ = std::make_unique<HiveCharacterStorage>(*store_, settings, &world_);
    ASSERT_TRUE(storage_->StartSaveThread());
    hive_ = std::make_unique<ScriptStorageHive>(storage_.get());
    previous_ = InstallScriptStorageHive(hive_.get());
  }
  void TearDown() override {
    InstallScriptStorageHive(previous_);
    if (storage_) storage_->Finish();
    GetCentralEconomySettings().offline = wasOffline_;
    StorageCommandsTest::TearDown();
  }

  // The bodies of the batches posted, in order.
  std::vector<std::string> Posted() const {
    std::vector<std::string> bodies;
    for (const FakeBackEnd::Request& request : backEnd_.Requests()) {
      if (request.method == "POST" && request.path == "/players/process/")
        bodies.push_back(request.body);
    }
    return bodies;
  }
  // The stream of a batch of one record of the fixture person's, its
  // payload written by the world as the storage writes it.
  std::string BatchOf(int32_t kind) {
    ValuePackWriter payload;
    if (kind == character_kind::kAlive) {
      EXPECT_TRUE(world_.WriteAlive(BackEndCharacterWorld::kPerson, kQueueTime, payload));
    } else {
      EXPECT_TRUE(world_.WriteDead(BackEndCharacterWorld::kPerson, payload));
    }
    CharacterBatch batch;
    batch.records.push_back(
        {kind, "uid7", {payload.Data(), payload.Data() + payload.Size()}});
    ValuePackBuffer stream;
    stream.Init(static_cast<int32_t>(batch.StreamBytes()));
    EXPECT_TRUE(WriteCharacterBatchStream(batch, stream));
    return {reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(stream.Size())};
  }

  FakeBackEnd backEnd_;
  BackEndCharacterWorld world_;
  std::unique_ptr<RestCharacterStore> store_;
  std::unique_ptr<HiveCharacterStorage> storage_;
  std::unique_ptr<ScriptStorageHive> hive_;
  ScriptStorageHive* previous_ = nullptr;
  bool wasOffline_ = true;
};

TEST_F(OnlineStorageCommandsTest, ADeathIsPostedAtOnceAndOnlyOnce) {
  EXPECT_EQ(Text("dbDestroyCharacter [\"uid7\", dbPerson]"), "true");
  EXPECT_EQ(Text("dbDestroyCharacter [\"uid7\", dbPerson]"), "false");
  ASSERT_TRUE(storage_->FlushAndWait(kSaveThreadJoinLimit));
  EXPECT_EQ(Posted(), std::vector<std::string>{BatchOf(character_kind::kDead)});
}

TEST_F(OnlineStorageCommandsTest, ALivingCharacterGoesOutWithTheNextBatch) {
  EXPECT_EQ(Text("dbServerSaveCharacter [\"uid7\", dbPerson]"), "true");
  ASSERT_TRUE(storage_->FlushAndWait(kSaveThreadJoinLimit));
  EXPECT_EQ(Posted(), std::vector<std::string>{BatchOf(character_kind::kAlive)});
  // Refused operands reach no batch.
  EXPECT_EQ(Text("dbServerSaveCharacter [\"\", dbPerson]"), "false");
  EXPECT_EQ(Text("dbDestroyCharacter [\"uid7\", dbTree]"), "false");
  ASSERT_TRUE(storage_->FlushAndWait(kSaveThreadJoinLimit));
  EXPECT_EQ(Posted().size(), 1u);
}

TEST_F(StorageCommandsTest, StorageIdsAreTheNearestIntegersInSwappedOrder) {
  struct Case {
    const char* script;
    int32_t a;
    int32_t b;
  };
  const Case cases[] = {
      {"dbPerson initDBIDs [7, 9]", 9, 7},
      {"dbPerson initDBIDs [2.5, 3.5]", 4, 2},
      {"dbPerson initDBIDs [1]", -1, -1},
      {"dbPerson initDBIDs [1, \"2\"]", -1, -1},
      {"dbTree initDBIDs [1, 2]", -1, -1},
  };
  for (const Case& c : cases) {
    person_.ids = {-1, -1};
    Run(c.script);
    EXPECT_EQ(person_.ids.a, c.a) << c.script;
    EXPECT_EQ(person_.ids.b, c.b) << c.script;
  }
}

TEST_F(StorageCommandsTest, HidingAnObjectSwitchesItsEntityOnTheServerOnly) {
  Run("hideObject dbPerson");
  EXPECT_FALSE(person_.visible);
  Run("dbPerson hideObject false");
  EXPECT_TRUE(person_.visible);
  Run("dbPerson hideObject true");
  EXPECT_FALSE(person_.visible);
  person_.visible = true;
  Run("deleteCollection dbPerson");
  EXPECT_FALSE(person_.visible);
  EXPECT_EQ(Error(), EvalOK);
  Run("hideObject dbTree");

  person_.visible = true;
  StorageClientNetwork client;
  for (const char* script :
       {"hideObject dbPerson", "dbPerson hideObject true", "deleteCollection dbPerson"}) {
    EXPECT_EQ(Text(script), "error " + std::to_string(EvalAccess)) << script;
    const std::string named = std::string(script).find("deleteCollection") != std::string::npos
                                  ? "deleteCollection"
                                  : "hideObject";
    EXPECT_NE(ErrorText().find(named), std::string::npos) << ErrorText();
  }
  EXPECT_TRUE(person_.visible);
}

TEST_F(StorageCommandsTest, IncreaseLifetimeResetsAnEntitysEconomyLifetime) {
  Run("increaseLifetime dbPerson");
  Run("increaseLifetime dbTree");
  EXPECT_EQ(person_.lifetimeResets, 1);
  EXPECT_EQ(Error(), EvalOK);
}

class AutoTestDebug final : public ScriptEconomyDebug {
 public:
  AutoTestDebug() : previous_(InstallScriptEconomyDebug(this)) {}
  ~AutoTestDebug() override { InstallScriptEconomyDebug(previous_); }
  AutoTestDebug(const AutoTestDebug&) = delete;
  AutoTestDebug& operator=(const AutoTestDebug&) = delete;

  bool Present() override { return true; }
  AutoTestOutcome AutoTest(const std::vector<AutoTestArgument>& arguments) override {
    requests.push_back(arguments);
    return outcome;
  }
  bool SpawnAnalyze(const std::string& name) override {
    analyzed.push_back(name);
    return name == "Known";
  }
  bool SpawnAttempt(const std::string& name) override {
    attempted.push_back(name);
    return false;
  }

  std::vector<std::vector<AutoTestArgument>> requests;
  std::vector<std::string> analyzed;
  std::vector<std::string> attempted;
  AutoTestOutcome outcome;

 private:
  ScriptEconomyDebug* previous_;
};

// Creates the central economy for the test's life when it is not there.
class EconomyForTest {
 public:
  EconomyForTest() : made_(CentralEconomy::Get() == nullptr) { CentralEconomy::Create(); }
  ~EconomyForTest() {
    if (made_) CentralEconomy::Destroy();
  }
  EconomyForTest(const EconomyForTest&) = delete;
  EconomyForTest& operator=(const EconomyForTest&) = delete;

 private:
  bool made_;
};

TEST_F(StorageCommandsTest, AutoTestHandsTheConvertedElementsToTheDebugObject) {
  EconomyForTest economy;
  ReportLogOpen open;
  RecordingFrameFunctions report;
  Run("dbAutoTest [\"spawn\", 100, 200, 5, 10, \"Class\"]");
  EXPECT_TRUE(report.Contains(Slot::LstF, "[autotest:Off] Debug class not initiated..."));

  AutoTestDebug debug;
  Run("dbAutoTest [\"spawn\", 100, 200, 5, 10, \"Class\"]");
  ASSERT_EQ(debug.requests.size(), 1u);
  const std::vector<AutoTestArgument>& request = debug.requests[0];
  ASSERT_EQ(request.size(), 6u);
  EXPECT_EQ(request[0].text, "spawn");
  EXPECT_EQ(request[2].kind, AutoTestArgument::kNumber);
  EXPECT_EQ(request[2].number, 200.0f);
  EXPECT_EQ(request[5].kind, AutoTestArgument::kString);
  EXPECT_EQ(request[5].text, "Class");
  EXPECT_EQ(Error(), EvalOK);

  // The type the table refused is reported as the script's error.
  debug.outcome = {3, AutoTestArgument::kNumber};
  Run("dbAutoTest [\"spawn\", 100, 200, \"five\", 10, \"Class\"]");
  EXPECT_EQ(Error(), EvalType);
  EXPECT_EQ(debug.requests.size(), 2u);

  for (const char* script : {"dbAutoTest []", "dbAutoTest [\"\"]", "dbAutoTest [5]"}) {
    report.Clear();
    Run(script);
    EXPECT_TRUE(report.Contains(Slot::LstF, "[autotest:Error] Uknown or Empty name !?")) << script;
  }
  EXPECT_EQ(debug.requests.size(), 2u);
}

// The server's seam queues the request into the economy's own table.
TEST_F(StorageCommandsTest, TheInstalledDebugSeamQueuesIntoTheEconomy) {
  EconomyForTest economy;
  ReportLogOpen open;
  RecordingFrameFunctions report;
  InstallEconomyScriptDebug();
  const size_t before = CentralEconomy::Get()->Debug().Nodes().size();
  Run("dbAutoTest [\"Spawn\", 1, 2, 3, 4, \"Class\"]");
  Run("dbAutoTest [\"spawn\", 1, 2, \"three\", 4, \"Class\"]");
  EXPECT_EQ(Error(), EvalType);
  Run("dbSpawnAttempt \"NoSuchType\"");
  InstallScriptEconomyDebug(nullptr);
  EXPECT_TRUE(report.Contains(Slot::LstF, "SpawnAttempt: record for \"NoSuchType\" not found..."));
  EXPECT_TRUE(report.Contains(Slot::LstF, "[autotest:Error] Name \"Spawn\" will be ignored..."));
  EXPECT_TRUE(report.Contains(Slot::LstF, "[autotest:Enabled] spawn"));
  const auto& nodes = CentralEconomy::Get()->Debug().Nodes();
  ASSERT_EQ(nodes.size(), before + 1);
  EXPECT_EQ(nodes.back()->keyword->name, "spawn");
}

TEST_F(StorageCommandsTest, SpawnChecksSayWhatIsMissing) {
  ReportLogOpen open;
  RecordingFrameFunctions report;
  const bool hadEconomy = CentralEconomy::Get() != nullptr;
  if (!hadEconomy) {
    Run("dbSpawnAnalyze \"Known\"");
    Run("dbSpawnAttempt \"Known\"");
    EXPECT_TRUE(report.Contains(Slot::LstF, "SpawnAnalyze: Central Economy not initiated..."));
    EXPECT_TRUE(report.Contains(Slot::LstF, "SpawnAttempt: Central Economy not initiated..."));
  }
  EconomyForTest economy;
  report.Clear();
  Run("dbSpawnAnalyze \"Known\"");
  EXPECT_TRUE(report.Contains(Slot::LstF, "SpawnAnalyze: Debug class not initiated..."));

  AutoTestDebug debug;
  report.Clear();
  Run("dbSpawnAnalyze \"Known\"");
  Run("dbSpawnAnalyze \"Unknown\"");
  Run("dbSpawnAttempt \"Unknown\"");
  EXPECT_EQ(debug.analyzed, (std::vector<std::string>{"Known", "Unknown"}));
  EXPECT_EQ(report.Texts(Slot::LstF),
            (std::vector<std::string>{"SpawnAnalyze: record for \"Unknown\" not found...",
                                      "SpawnAttempt: record for \"Unknown\" not found..."}));
}

class EconomyAreasFixture final : public ScriptEconomyAreas {
 public:
  EconomyAreasFixture() : previous_(InstallScriptEconomyAreas(this)) {}
  ~EconomyAreasFixture() override { InstallScriptEconomyAreas(previous_); }
  EconomyAreasFixture(const EconomyAreasFixture&) = delete;
  EconomyAreasFixture& operator=(const EconomyAreasFixture&) = delete;

  std::optional<EconomyAreaFlagWords> FindArea(const Vector3& position) override {
    asked.push_back(position);
    return area;
  }

  std::optional<EconomyAreaFlagWords> area;
  std::vector<Vector3> asked;

 private:
  ScriptEconomyAreas* previous_;
};

TEST_F(StorageCommandsTest, AreaFlagsListTheAreasUpperFlagBitsAscending) {
  EXPECT_EQ(Text("areaFlags dbPerson"), "[]");
  EconomyForTest economy;
  EXPECT_EQ(Text("areaFlags dbPerson"), "[]");
  EconomyAreasFixture areas;
  EXPECT_EQ(Text("areaFlags dbPerson"), "[]");
  ASSERT_EQ(areas.asked.size(), 1u);
  EXPECT_EQ(areas.asked[0].x, 10.0f);
  areas.area = EconomyAreaFlagWords{0xFFu, 0xFFu, 0x800001FFu};
  EXPECT_EQ(Text("areaFlags dbPerson"), "[\"256\",\"2147483648\"]");
  EXPECT_EQ(Text("areaFlags dbTree"), "[]");
}

// The landscape's area-flag map the economy reads: 10 x 10 cells of 10 m.
class FlaggedSurface final : public IEconomySurface {
 public:
  FlaggedSurface() : previous_(InstallEconomySurface(this)) {
    map.SetBits(32);
    map.SetWorldSize(100.0f, 100.0f);
  }
  ~FlaggedSurface() override { InstallEconomySurface(previous_); }
  FlaggedSurface(const FlaggedSurface&) = delete;
  FlaggedSurface& operator=(const FlaggedSurface&) = delete;

  WRLoot_AreaFlagMap* LandscapeAreaFlags() const override { return &map; }

  mutable WRLoot_AreaFlagMap map{10, 10};

 private:
  const IEconomySurface* previous_;
};

TEST_F(StorageCommandsTest, AreaFlagsReadTheEconomysMapUnderTheObject) {
  EconomyForTest economy;
  EconomyAreaFlagLookup lookup;
  ScriptEconomyAreas* const previous = InstallScriptEconomyAreas(&lookup);
  FlaggedSurface surface;
  // The person stands at (10, 20): cell (1, 2).
  EXPECT_EQ(Text("areaFlags dbPerson"), "[]") << "no flag under it";
  surface.map.SetCell(1, 2, 0x80000100u);
  EXPECT_EQ(Text("areaFlags dbPerson"), "[\"256\",\"2147483648\"]");
  InstallScriptEconomyAreas(previous);

  // The separate-data maps give the two words; outside a map's world (where
  // it would read its edge cell) no map has an area.
  WRLoot_AreaFlagMap usage(10, 10);
  usage.SetBits(32);
  usage.SetWorldSize(100.0f, 100.0f);
  usage.SetCell(1, 2, 5u);
  const std::optional<EconomyAreaFlagWords> inside =
      AreaOfMaps(&usage, nullptr, &surface.map, {10.0f, 0.0f, 20.0f});
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->first, 5u);
  EXPECT_EQ(inside->second, 0u);
  EXPECT_EQ(inside->combined, 0x80000100u);
  for (const Vector3& outside : {Vector3{-1.0f, 0.0f, 20.0f}, Vector3{10.0f, 0.0f, 100.0f},
                                 Vector3{std::nanf(""), 0.0f, 20.0f}}) {
    EXPECT_FALSE(AreaOfMaps(&usage, nullptr, &surface.map, outside)) << outside.x << " " << outside.z;
  }
  EXPECT_FALSE(AreaOfMaps(nullptr, nullptr, nullptr, {10.0f, 0.0f, 20.0f}));
}

TEST_F(StorageCommandsTest, TheServersIdentityAndRegionAreItsNeutralOnes) {
  EXPECT_EQ(Text("dbIdentifyCharacter"), "\"ERROR\"");
  EXPECT_EQ(Text("distributionRegion"), "0");
  struct Case {
    LocalIdentity identity;
    const char* text;
  };
  const Case cases[] = {
      {{"player-1", 5, true, 9}, "player-1"},
      {{"", 5, true, 9}, "5"},
      {{"", 0, true, 76561197960287930ull}, "76561197960287930"},
      {{"", 0, false, 9}, "ERROR"},
  };
  for (const Case& c : cases) EXPECT_EQ(LocalIdentityText(c.identity), c.text);
  const std::pair<int32_t, int32_t> regions[] = {{0, 0}, {1484, 0}, {1485, 1}, {1494, 10}, {1495, 0}};
  for (const auto& [distribution, region] : regions)
    EXPECT_EQ(DistributionRegionOf(distribution), region) << distribution;
}

TEST_F(StorageCommandsTest, SpawnTestOnlySaysItIsObsolete) {
  ReportLogOpen open;
  RecordingFrameFunctions report;
  EXPECT_TRUE(Run("spawnTest [1, 2]").IsNull());
  EXPECT_EQ(report.Texts(Slot::LstF),
            std::vector<std::string>{"!!! SpawnTestProxy() IS NOW OBSOLETE, DO NOT USE IT ANYMORE !!!"});
}

}  // namespace
}  // namespace vorn::test
