// The character storage behind a real server on the loopback interface. A
// back end that is down while a player joins: the save batch waits to be
// acknowledged, retried after a doubling pause on the test's clock;
// meanwhile the joining player waits (one report line) and enters once the
// back end took the batch. A client that kills its character: the dead
// record is kept at once, and the character the player gets next is new.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "network/messages/network_bodies.h"
#include "network/server/network_server.h"
#include "network/server/server_records.h"
#include "persistence/character_store.h"
#include "persistence/hive_character_storage.h"
#include "persistence/loaded_character_bodies.h"
#include "persistence/sqlite_character_store.h"
#include "persistence/world_character_records.h"
#include "platform/thread.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace character_storage_loopback_test {
namespace {

using vorn::test::LoopbackServer;

// Refuses every batch while down; a load finds a new character.
class OutageStore final : public ICharacterStore {
 public:
  CharacterLoadAnswer Load(const std::string&) override {
    ValuePackWriter answer;
    answer.WriteBool(false);
    for (const int32_t field : {0, 4711, 0}) answer.WriteRawInt32(field);
    return {200, "", {answer.Data(), answer.Data() + answer.Size()}};
  }
  bool Commit(const CharacterBatch& batch, std::string& errorText) override {
    const std::lock_guard hold(mutex_);
    ++attempts_;
    if (down) {
      errorText = "Couldn't connect to server";
      return false;
    }
    kept_.push_back(batch);
    return true;
  }
  int Attempts() {
    const std::lock_guard hold(mutex_);
    return attempts_;
  }
  std::vector<CharacterBatch> Kept() {
    const std::lock_guard hold(mutex_);
    return kept_;
  }

  std::atomic<bool> down{true};

 private:
  std::mutex mutex_;
  int attempts_ = 0;
  std::vector<CharacterBatch> kept_;
};

// The pauses between attempts, taken on the test's clock: none is waited.
class RetryClock {
 public:
  void Wait(std::chrono::milliseconds pause) {
    {
      const std::lock_guard hold(mutex_);
      pauses_.push_back(pause);
    }
    // A moment of real time, so that a retrying thread does not spin.
    platform::SleepMs(5);
  }
  std::vector<std::chrono::milliseconds> Pauses() {
    const std::lock_guard hold(mutex_);
    return pauses_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::chrono::milliseconds> pauses_;
};

HiveCharacterSettings OutageSettings(RetryClock& clock) {
  HiveCharacterSettings settings;
  settings.saveThread.retryWait = [&clock](std::chrono::milliseconds pause) { clock.Wait(pause); };
  return settings;
}

bool WaitUntil(const std::function<bool()>& done) {
  for (int attempt = 0; attempt < 20000; ++attempt) {
    if (done()) return true;
    platform::SleepMs(1);
  }
  return done();
}

TEST(CharacterStorageLoopbackTest, JoiningPlayerWaitsForTheBatchTheBackEndRefusedAndEntersOnceItIsKept) {
  OutageStore store;
  RetryClock clock;
  HiveCharacterStorage storage(store, OutageSettings(clock));
  // Made before the save thread runs: it installs the log the thread's
  // retry lines go to.
  LoopbackServer loop(vorn::test::PersistentMissionOptions(storage));
  ASSERT_TRUE(storage.StartSaveThread());
  storage.ExportTypes({0x2a, 0x01, 0x02});
  EXPECT_FALSE(storage.FlushAndWait(std::chrono::milliseconds(0)));
  // The back end refused the batch a few times: it is held, not lost.
  ASSERT_TRUE(WaitUntil([&] { return store.Attempts() >= 8; }));
  EXPECT_TRUE(storage.IsPendingRequest());

  ASSERT_TRUE(loop.Create());
  ASSERT_TRUE(loop.PumpUntil(
      [&] { return loop.Server().State() == static_cast<int32_t>(NetworkServerState::Playing); }));
  HeadlessClient& client = loop.Connect("Waiting tester", "76561190000000091");
  ASSERT_TRUE(loop.PumpUntil([&] { return loop.ReportHas("waiting on IsPendingRequest"); }));
  loop.RunFrames(60);
  const int32_t player = LoopbackServer::Id(client);
  const NetworkPlayerInfo* const record = loop.Server().FindPlayerInfo(player);
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->inGame);
  // Many frames of waiting, one line.
  EXPECT_EQ(loop.ReportLinesWith("waiting on IsPendingRequest"), 1u);
  EXPECT_FALSE(loop.ReportHas("<LOAD NEW CHAR>:"));

  store.down = false;
  ASSERT_TRUE(loop.PumpUntil([&] {
    const NetworkPlayerInfo* const joined = loop.Server().FindPlayerInfo(player);
    return joined != nullptr && joined->inGame;
  })) << "the player never entered";
  EXPECT_TRUE(loop.ReportHas("<LOAD NEW CHAR>:"));
  EXPECT_FALSE(storage.IsPendingRequest());
  const std::vector<CharacterBatch> kept = store.Kept();
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_EQ(kept[0].records.size(), 1u);
  EXPECT_EQ(kept[0].records[0].kind, character_kind::kTypes);
  EXPECT_EQ(kept[0].records[0].payload, (std::vector<uint8_t>{0x2a, 0x01, 0x02}));
  // The pauses double from a second up to a minute and stay there.
  const std::vector<std::chrono::milliseconds> pauses = clock.Pauses();
  ASSERT_GE(pauses.size(), 8u);
  for (size_t at = 0; at < pauses.size(); ++at) {
    const auto expected = std::chrono::milliseconds(std::min<int64_t>(1000LL << std::min<size_t>(at, 20), 60000));
    EXPECT_EQ(pauses[at], expected) << at;
  }
}

// The loaded character's body: a scripted survivor the test keeps, entered
// under one network id.
class SurvivorType final : public EntityAIType {
 public:
  SurvivorType() : EntityAIType(ParamEntryPtr()) {}
  const RString& GetClassName() const override { return name_; }

 private:
  RString name_{"SurvivorM_Loopback"};
};

class KeptBodies final : public ILoadedCharacterBodies {
 public:
  Entity* Create(const std::string& typeName) override {
    if (typeName != "SurvivorM_Loopback") return nullptr;
    body = new ScriptedEntity(nullptr, type.Get(), CreationRecord{});
    return body.Get();
  }
  bool IsSurvivor(const Entity&) override { return true; }
  void Discard(Entity&) override { body = nullptr; }
  NetworkId Enter(Entity& entity, const Matrix4& transform) override {
    entity.SetTransform(transform);
    return kBodyId;
  }

  static constexpr NetworkId kBodyId{2, 77};
  Ref<SurvivorType> type{new SurvivorType};
  Ref<ScriptedEntity> body;
};

std::vector<uint8_t> StoredSurvivor() {
  ValuePackWriter out;
  out.WriteRawInt32(0);
  out.WritePackedVector(Vector3(150.0f, 12.0f, 260.0f));
  out.WritePackedVector(Vector3(0.0f, 0.0f, 1.0f));
  out.WritePackedVector(Vector3(0.0f, 1.0f, 0.0f));
  out.WriteRawString("SurvivorM_Loopback");
  for (const int32_t field : {2, 5, 0, 0, 0, 0}) out.WriteRawInt32(field);
  return {out.Data(), out.Data() + out.Size()};
}

// Whether the characters' file makes a new character of the uid.
bool LoadsNew(SqliteCharacterStore& store, const std::string& uid) {
  const CharacterLoadAnswer answer = store.Load(uid);
  ValuePackReader in(answer.bytes.data(), answer.bytes.size());
  return answer.status == 200 && !in.ReadBool() && !in.Failed();
}

TEST(CharacterStorageLoopbackTest, KilledCharacterIsStoredDeadAtOnceAndTheNextOneIsNew) {
  vorn::test::TempDir dir;
  const std::string uid = "76561190000000092";
  SqliteCharacterStore store((dir.Path() / "characters.sqlite").string());
  ASSERT_TRUE(store.Valid()) << store.Error();
  CharacterBatch seeded;
  seeded.records.push_back(CharacterRecord{character_kind::kAlive, uid, StoredSurvivor()});
  std::string error;
  ASSERT_TRUE(store.Commit(seeded, error)) << error;

  KeptBodies bodies;
  WorldCharacterRecords records(
      [&](const NetworkId& id) -> const Entity* {
        return id == KeptBodies::kBodyId ? bodies.body.Get() : nullptr;
      },
      {}, &bodies);
  HiveCharacterStorage storage(store, {}, &records);
  LoopbackServer loop(vorn::test::PersistentMissionOptions(storage));
  ASSERT_TRUE(storage.StartSaveThread());
  ASSERT_TRUE(loop.Create());
  ASSERT_TRUE(loop.PumpUntil(
      [&] { return loop.Server().State() == static_cast<int32_t>(NetworkServerState::Playing); }));
  HeadlessClient& client = loop.Connect("Phoenix", uid);
  const int32_t player = LoopbackServer::Id(client);
  ASSERT_TRUE(loop.PumpUntil([&] {
    const NetworkPlayerInfo* const record = loop.Server().FindPlayerInfo(player);
    return record != nullptr && record->inGame;
  })) << "the stored character never entered";
  EXPECT_TRUE(loop.ReportHas("<LOAD EXISTING CHAR>:"));
  EXPECT_EQ(loop.Server().FindPlayerInfo(player)->person, KeptBodies::kBodyId);
  EXPECT_FALSE(LoadsNew(store, uid));

  // The client gives its character up. No world frame runs the storage's
  // eighth-frame flush here: only the dead store's own flush sends it.
  RequestRespawnMessage respawn;
  respawn.dpid = player;
  client.Send(respawn, network_send_flag::kGuaranteed);
  ASSERT_TRUE(loop.PumpUntil([&] { return loop.ReportHas("CLIENT killed character"); }));
  ASSERT_TRUE(WaitUntil([&] { return LoadsNew(store, uid); })) << "the dead record was not kept";
  // The player's next character is a new one.
  ASSERT_TRUE(loop.PumpUntil([&] { return loop.ReportHas("<LOAD NEW CHAR>:"); }));
  EXPECT_TRUE(loop.ReportHas("    Phoenix (" + uid + ")"));

  // A second dead store of that body writes nothing.
  EXPECT_FALSE(storage.StoreDeadCharacter(KeptBodies::kBodyId, uid));
  EXPECT_FALSE(storage.IsPendingRequest());
}

}  // namespace
}  // namespace character_storage_loopback_test
