/*
 * Runs the character storage against a real SQLite file, a fake HTTP back end and a store that
 * fails each call, with a fake world in place of the game. A save goes from the storage through
 * the world's WriteAlive or WriteDead into a batch, which the save thread commits to the store. A
 * load comes back as bytes, which PollCharacterInfo decodes into a CharacterAnswer and
 * LoadCharacter hands to the world's CreateCharacter. A request has to be joined before it is
 * polled for a final result, and polled before LoadCharacter. The last test skips the storage and
 * feeds hand-built bytes to the answer reader.
 */
#include "persistence/hive_character_storage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "persistence/character_answer.h"
#include "persistence/character_load_thread.h"
#include "persistence/rest_character_store.h"
#include "persistence/sqlite_character_store.h"
#include "tests/persistence/fake_back_end.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tests/world/test_entity.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// WriteAlive writes these fields in this order, behind the queue time. The state has to stay last
// because it is written without a length.
struct FakePerson {
  Vector3 position;
  Vector3 direction;
  Vector3 up;
  std::string type;
  std::string state;
};

// The world's side: persons by network id writing the stored layout, and
// the characters made from loaded answers.
class FakeCharacterWorld final : public ICharacterWorld {
 public:
  // Looks the entity up by its address, so a test decides who counts as a player's character by
  // filling players. An entity that is not in the map leaves id and uid untouched.
  bool Identify(const Entity& person, NetworkId& id, std::string& uid) override {
    const auto found = players.find(&person);
    if (found == players.end()) return false;
    id = found->second.first;
    uid = found->second.second;
    return true;
  }
  // Only the id half of the network id selects the person, so NetworkId(2, 5) finds persons[5]. An
  // unknown person returns false before anything is written, which leaves no half record in out.
  bool WriteAlive(const NetworkId& person, int32_t queueTime, ValuePackWriter& out) override {
    const auto found = persons.find(person.id);
    if (found == persons.end()) return false;
    out.WriteRawInt32(queueTime);
    out.WritePackedVector(found->second.position);
    out.WritePackedVector(found->second.direction);
    out.WritePackedVector(found->second.up);
    // The state follows the type name as bare bytes with no length of its own. A reader therefore
    // takes everything after the name as state, and nothing may be written behind it.
    out.WriteRawString(found->second.type);
    (void)out.Buffer().Put(found->second.state.data(), found->second.state.size());
    return true;
  }
  // A death record holds the creator, the id and three raw floats. For NetworkId(2, 5) that is 2,
  // 5, 100.5, 2.0, -30.25.
  bool WriteDead(const NetworkId& person, ValuePackWriter& out) override {
    if (persons.count(person.id) == 0) return false;
    out.WriteRawInt32(person.creator);
    out.WriteRawInt32(static_cast<int32_t>(person.id));
    // The operator[] lookup cannot insert an empty person here, since the count check above has
    // already returned for unknown ids.
    for (int i = 0; i < 3; ++i) out.WriteRawFloat(persons[person.id].position[i]);
    return true;
  }
  // Accepts a single type name, so a test can make creation fail just by storing another one. On
  // success it keeps the answer and the state bytes for the test to compare.
  int32_t CreateCharacter(const CharacterAnswer& answer, std::span<const uint8_t> state,
                          int32_t player, NetworkId& character, std::string& failureLine) override {
    if (answer.text != "SurvivorM_Test") {
      failureLine = "dbServerLoadCharacter: cannot create character of type " + answer.text +
                    " for player " + std::to_string(player);
      return character_poll::kFailed;
    }
    created = answer;
    createdState.assign(state.begin(), state.end());
    // The id differs from the saved person's (2, 5), so a test can tell that the id it receives
    // was made here and not carried over from the record.
    character = NetworkId(2, 99);
    return character_poll::kReady;
  }
  std::map<int64_t, FakePerson> persons;
  // The entities that are players' characters.
  std::map<const Entity*, std::pair<NetworkId, std::string>> players;
  // Both fields hold the last successful creation only; a refused type leaves them as they were.
  CharacterAnswer created;
  std::string createdState;
};

class HiveCharacterStorageTest : public ::testing::Test {
 protected:
  HiveCharacterStorageTest() {
    // The coordinates 100.5 and -30.25 are exact in binary floating point, so the tests can
    // compare them with EXPECT_EQ after the round trip.
    world_.persons[5] = {{100.5f, 2.0f, -30.25f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f},
                         "SurvivorM_Test", "own state"};
  }
  // The storage works on the caller's store, so each test declares the store first and C++ then
  // destroys the storage before it. The lambda for savePlayers captures the fixture, which
  // outlives both.
  std::unique_ptr<HiveCharacterStorage> MakeStorage(ICharacterStore& store) {
    HiveCharacterSettings settings;
    // A constant queue time makes the stored value predictable: the 15 has to come back as
    // answer.queueTime after a restart.
    settings.queueTimeSameServer = [] { return 15; };
    settings.savePlayers = [this] { ++savePlayerRuns_; };
    auto storage = std::make_unique<HiveCharacterStorage>(store, settings, &world_);
    // FlushAndWait and Finish in the tests need this thread to commit what was queued. EXPECT and
    // not ASSERT is used because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(storage->StartSaveThread());
    return storage;
  }
  // Starts a load for the uid and waits for its answer.
  std::unique_ptr<CharacterLoadRequest> Load(HiveCharacterStorage& storage, const std::string& uid) {
    // The callback fills this variable, and it is dereferenced right after RequestCharacter, so
    // the callback has to have run by the time that call returns.
    std::unique_ptr<CharacterLoadRequest> request;
    storage.RequestCharacter(uid, [&](const std::string& path, const std::string& requested) {
      request = storage.StartLoad(path, requested, "Player " + requested);
    });
    // The number is set on the request after the load has started. It is what the log lines show
    // later, as in "dpnid 7" and "for player 7".
    request->player = 7;
    // Join makes the later poll deterministic: the answer is there, so a test never sees the
    // result for a load still running. The cast relies on StartLoad creating a
    // CharacterLoadThread.
    static_cast<CharacterLoadThread&>(*request).Join();
    return request;
  }
  // The same path for the whole test lets a second store open the file that the first one wrote.
  std::string Path() const { return dir_.File("characters.sqlite").string(); }

  vorn::test::TempDir dir_;
  FakeCharacterWorld world_;
  int savePlayerRuns_ = 0;
  RecordingFrameFunctions report_;
};

// The inner scope plays the first server run. Leaving it destroys the storage and the store, so
// whatever the second half finds can only come from the database file.
TEST_F(HiveCharacterStorageTest, CharacterSavedAtTheEndLoadsAgainAfterARestart) {
  {
    SqliteCharacterStore store(Path());
    std::unique_ptr<HiveCharacterStorage> storage = MakeStorage(store);
    std::unique_ptr<CharacterLoadRequest> request = Load(*storage, "uid-5");
    CharacterAnswer answer;
    ASSERT_EQ(storage->PollCharacterInfo(*request, "uid-5", answer), character_poll::kReady);
    // The uid has no record yet, so the load answers with a new character and a player id above
    // zero instead of failing.
    EXPECT_TRUE(answer.newCharacter);
    EXPECT_GT(answer.backendPlayerId, 0);
    EXPECT_TRUE(report_.Contains(Slot::LstF, "<LOAD NEW CHAR>:"));
    EXPECT_TRUE(report_.Contains(Slot::LstF, "    Player uid-5 (uid-5)"));
    EXPECT_TRUE(report_.Contains(Slot::LstF, "    dpnid 7"));

    // The record only enters the queue here; there is no flush before Finish, so Finish itself has
    // to bring it to the store.
    ASSERT_TRUE(storage->StoreAliveCharacter(NetworkId(2, 5), "uid-5"));
    // The second call has to do nothing: the counter stays at 1, so the players are not saved
    // again on a repeated shutdown.
    storage->Finish();
    storage->Finish();
    EXPECT_EQ(savePlayerRuns_, 1);
  }
  SqliteCharacterStore store(Path());
  std::unique_ptr<HiveCharacterStorage> storage = MakeStorage(store);
  std::unique_ptr<CharacterLoadRequest> request = Load(*storage, "uid-5");
  CharacterAnswer answer;
  ASSERT_EQ(storage->PollCharacterInfo(*request, "uid-5", answer), character_poll::kReady);
  EXPECT_FALSE(answer.newCharacter);
  EXPECT_EQ(answer.queueTime, 15);
  EXPECT_EQ(answer.text, "SurvivorM_Test");
  EXPECT_EQ(answer.startPosition.x, 100.5f);
  EXPECT_EQ(answer.startPosition.z, -30.25f);
  NetworkId character;
  ASSERT_EQ(storage->LoadCharacter(request.get(), "uid-5", character), character_poll::kReady);
  EXPECT_EQ(character, NetworkId(2, 99));
  // These are the bytes that WriteAlive put behind the type name, handed back unchanged as the
  // state span.
  EXPECT_EQ(world_.createdState, "own state");
  EXPECT_TRUE(report_.Contains(Slot::LstF, "<LOAD EXISTING CHAR>:"));
}

// A death has to replace the saved character. The alive record is committed first so that the
// later load would find an existing character if the death were lost.
TEST_F(HiveCharacterStorageTest, DeadStoreCommitsAtOnceAndOnlyOnce) {
  SqliteCharacterStore store(Path());
  std::unique_ptr<HiveCharacterStorage> storage = MakeStorage(store);
  ASSERT_TRUE(storage->StoreAliveCharacter(NetworkId(2, 5), "uid-5"));
  storage->FlushNow();
  ASSERT_TRUE(storage->FlushAndWait(kSaveThreadJoinLimit));
  {
    // Inside the frame's span: no frame flush runs before the wait.
    storage->Lock();
    ASSERT_TRUE(storage->StoreDeadCharacter(NetworkId(2, 5), "uid-5"));
    // The repeated call returns false, so one death cannot be recorded twice even before the first
    // has been waited for.
    EXPECT_FALSE(storage->StoreDeadCharacter(NetworkId(2, 5), "uid-5"));
    // Zero open bytes mean that the death record has already left the open batch, although nobody
    // called FlushNow.
    EXPECT_EQ(storage->Queue().OpenBytes(), 0u);
    storage->Queue().Lock().unlock();
  }
  // There is no FlushAndWait before this load, yet it has to see the death and answer with a new
  // character.
  std::unique_ptr<CharacterLoadRequest> request = Load(*storage, "uid-5");
  CharacterAnswer answer;
  ASSERT_EQ(storage->PollCharacterInfo(*request, "uid-5", answer), character_poll::kReady);
  EXPECT_TRUE(answer.newCharacter);
}

// Uses the overloads that take an entity. They get the network id and the uid from the world's
// Identify, and the stranger is missing from players, so both calls for it return false and queue
// nothing.
TEST_F(HiveCharacterStorageTest, EntitiesHandedOverAreStoredAsTheirPlayersCharacters) {
  vorn::test::TestEntity person;
  vorn::test::TestEntity stranger;
  world_.players[&person] = {NetworkId(2, 5), "uid-5"};
  SqliteCharacterStore store(Path());
  std::unique_ptr<HiveCharacterStorage> storage = MakeStorage(store);
  EXPECT_FALSE(storage->StoreAliveCharacter(stranger));
  EXPECT_FALSE(storage->StoreDeadCharacter(stranger));
  EXPECT_EQ(storage->Queue().OpenBytes(), 0u);

  ASSERT_TRUE(storage->StoreAliveCharacter(person));
  ASSERT_TRUE(storage->FlushAndWait(kSaveThreadJoinLimit));
  {
    std::unique_ptr<CharacterLoadRequest> request = Load(*storage, "uid-5");
    CharacterAnswer answer;
    ASSERT_EQ(storage->PollCharacterInfo(*request, "uid-5", answer), character_poll::kReady);
    // The alive record is checked before the death is stored; otherwise the new character at the
    // end could also mean that nothing had ever been saved.
    EXPECT_FALSE(answer.newCharacter);
    EXPECT_EQ(answer.startPosition.x, 100.5f);
  }
  // The death record goes out without a flush frame, once per person,
  // also when the same person comes by network id.
  ASSERT_TRUE(storage->StoreDeadCharacter(person));
  EXPECT_EQ(storage->Queue().OpenBytes(), 0u);
  EXPECT_FALSE(storage->StoreDeadCharacter(person));
  EXPECT_FALSE(storage->StoreDeadCharacter(NetworkId(2, 5), "uid-5"));
  ASSERT_TRUE(storage->FlushAndWait(kSaveThreadJoinLimit));
  std::unique_ptr<CharacterLoadRequest> request = Load(*storage, "uid-5");
  CharacterAnswer answer;
  ASSERT_EQ(storage->PollCharacterInfo(*request, "uid-5", answer), character_poll::kReady);
  EXPECT_TRUE(answer.newCharacter);
}

// Storing does not check the type, and the poll still reports kReady because the answer is well
// formed. The refusal comes from CreateCharacter, and LoadCharacter passes on its kFailed and its
// failure line.
TEST_F(HiveCharacterStorageTest, LoadedTypeTheWorldRefusesFailsTheLoad) {
  world_.persons[5].type = "Land_Wreck";
  SqliteCharacterStore store(Path());
  std::unique_ptr<HiveCharacterStorage> storage = MakeStorage(store);
  ASSERT_TRUE(storage->StoreAliveCharacter(NetworkId(2, 5), "uid-5"));
  ASSERT_TRUE(storage->FlushAndWait(kSaveThreadJoinLimit));
  std::unique_ptr<CharacterLoadRequest> request = Load(*storage, "uid-5");
  CharacterAnswer answer;
  ASSERT_EQ(storage->PollCharacterInfo(*request, "uid-5", answer), character_poll::kReady);
  NetworkId character;
  EXPECT_EQ(storage->LoadCharacter(request.get(), "uid-5", character), character_poll::kFailed);
  EXPECT_TRUE(report_.Contains(Slot::LstF, "cannot create character of type Land_Wreck for player 7"));
}

// Proves the order of a save and a load for the same uid: a GET sent while the POST is still open
// could return the character as it was before the save.
TEST_F(HiveCharacterStorageTest, BackEndLoadAsksOnlyOnceTheBatchInFlightIsAnswered) {
  // With a thread for each connection a GET could arrive while the POST is held, so the event
  // order shows that the load waited and not that the back end was busy.
  FakeBackEnd backEnd(FakeBackEnd::Threads::kPerConnection);
  ASSERT_TRUE(backEnd.Running());
  HiveRestClient client;
  // The second argument selects the short paths, which is why the events read "/players/process/"
  // without a version prefix.
  client.SetHost(backEnd.BaseUrl() + "/", true);
  RestCharacterStore store(client, [] { return HiveRequestSettings{"", 0}; });
  std::unique_ptr<HiveCharacterStorage> storage = MakeStorage(store);
  // The hold has to be in place before the flush, or the POST could be answered before the load
  // starts.
  backEnd.Hold("/players/process/");
  ASSERT_TRUE(storage->StoreAliveCharacter(NetworkId(2, 5), "uid-5"));
  storage->FlushNow();
  backEnd.WaitForEvent("arrived POST /players/process/");

  std::unique_ptr<CharacterLoadRequest> request;
  // The fixture's Load cannot be used here: it joins the load, which cannot finish until Release
  // is called further down.
  storage->RequestCharacter("uid-5", [&](const std::string& path, const std::string& uid) {
    request = storage->StartLoad(path, uid, "Player 5");
  });
  ASSERT_NE(request, nullptr);
  auto& load = static_cast<CharacterLoadThread&>(*request);
  // The load waits for the held batch; one that did not would never wait.
  ASSERT_TRUE(storage->WaitForLoadsBehindSaves(1, kSaveThreadJoinLimit));
  EXPECT_FALSE(load.Done());
  backEnd.Release();
  load.Join();
  ASSERT_TRUE(load.Done());
  EXPECT_EQ(backEnd.Events(),
            (std::vector<std::string>{"arrived POST /players/process/",
                                      "answered POST /players/process/",
                                      "arrived GET /players/get/", "answered GET /players/get/"}));
  storage->Finish();
}

class FailingStore final : public ICharacterStore {
 public:
  CharacterLoadAnswer Load(const std::string&) override { return {404, "not here", {}}; }
  bool Commit(const CharacterBatch&, std::string& errorText) override {
    errorText = "down";
    return false;
  }
};

TEST_F(HiveCharacterStorageTest, HttpErrorOfALoadIsItsResultAndLine) {
  FailingStore store;
  // Built by hand without a save thread, since this test stores nothing. A load needs only its own
  // thread.
  HiveCharacterStorage storage(store, {}, &world_);
  std::unique_ptr<CharacterLoadRequest> request = Load(storage, "uid-5");
  CharacterAnswer answer;
  // The HTTP status itself becomes the poll result, here 404, in place of one of the
  // character_poll values.
  EXPECT_EQ(storage.PollCharacterInfo(*request, "uid-5", answer), 404);
  // The 7 comes from request->player. The name given to StartLoad was "Player uid-5" and does not
  // appear in this line.
  EXPECT_TRUE(report_.Contains(Slot::LstF,
                               "dbServerLoadCharacter: Player 7 HTTP Error 404 HTTP Result: not here"));
}

// Builds an answer for an existing character. The name length is passed apart from the name so
// that a case can claim more or fewer bytes than follow. The number d is read back as queueTime
// when it is 3 and as wait when it is -20.
std::vector<uint8_t> ExistingAnswer(int32_t d, const Vector3& position, int32_t nameLength,
                                    const std::string& name) {
  ValuePackWriter writer;
  writer.WriteBool(true);
  writer.WriteRawInt32(d);
  writer.WritePackedVector(position);
  writer.WritePackedVector({0.0f, 0.0f, 1.0f});
  writer.WritePackedVector({0.0f, 1.0f, 0.0f});
  writer.WriteRawInt32(nameLength);
  (void)writer.Buffer().Put(name.data(), name.size());
  return {writer.Data(), writer.Data() + writer.Size()};
}

// Each case must give its result, and a failure text must come with kFailed and with nothing else;
// a wait is not a failure.
TEST(CharacterAnswerTest, ReadsOrRefusesEachAnswer) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<uint8_t> cutVector = ExistingAnswer(0, {1.0f, 2.0f, 3.0f}, 4, "Type");
  // The bool takes one byte and the raw number four, so eight bytes end three bytes into the first
  // vector.
  cutVector.resize(8);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t result;
  };
  // The checks after the loop use positions 0, 1 and 10, so new cases belong at the end. In the
  // hand-written bytes 0xc3 is true and 0xc2 is false. The last case is a bool and three four-byte
  // numbers, low byte first, which gives the player id 9; the case before it stops two bytes into
  // the second number.
  const Case cases[] = {
      {"existing", ExistingAnswer(3, {1.0f, 2.0f, 3.0f}, 4, "Type"), character_poll::kReady},
      {"wait", ExistingAnswer(-20, {}, 0, ""), character_poll::kWait},
      {"empty", {}, character_poll::kFailed},
      {"bool only", {0xc3}, character_poll::kFailed},
      {"cut in a vector", cutVector, character_poll::kFailed},
      {"name past the end", ExistingAnswer(0, {}, 40, "Type"), character_poll::kFailed},
      {"huge name", ExistingAnswer(0, {}, 1 << 30, ""), character_poll::kFailed},
      {"negative name", ExistingAnswer(0, {}, -1, ""), character_poll::kFailed},
      {"not a number", ExistingAnswer(0, {nan, 0.0f, 0.0f}, 4, "Type"), character_poll::kFailed},
      {"new without ids", {0xc2, 0, 0, 0, 0, 1, 0}, character_poll::kFailed},
      {"new", {0xc2, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, character_poll::kReady},
  };
  for (const Case& c : cases) {
    CharacterAnswer answer;
    const CharacterAnswerRead read = ReadCharacterAnswer(c.bytes, answer);
    EXPECT_EQ(read.result, c.result) << c.what;
    EXPECT_EQ(read.failure.empty(), c.result != character_poll::kFailed) << c.what;
  }
  CharacterAnswer answer;
  // No state follows the name in these bytes, so the offset of the state equals the size of the
  // answer.
  ASSERT_EQ(ReadCharacterAnswer(cases[0].bytes, answer).stateOffset, cases[0].bytes.size());
  EXPECT_EQ(answer.text, "Type");
  EXPECT_EQ(answer.queueTime, 3);
  CharacterAnswer wait;
  ReadCharacterAnswer(cases[1].bytes, wait);
  EXPECT_EQ(wait.wait, -20);
  CharacterAnswer fresh;
  ReadCharacterAnswer(cases[10].bytes, fresh);
  EXPECT_TRUE(fresh.newCharacter);
  EXPECT_EQ(fresh.backendPlayerId, 9);
}

}  // namespace
