/*
 * Checks the places a character batch can go, a SQLite file, a queue on disk and a REST back end,
 * and the byte form it is encoded in. The helpers build records and take load answers apart, so
 * the SQLite tests write with Commit and judge the result by what Load gives back. Where data has
 * to outlive its writer, a scope closes the store or queue and a second object opens the same
 * path. The REST tests run the real client against a fake back end and look at the requests that
 * arrived there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "persistence/character_outbox.h"
#include "persistence/rest_character_store.h"
#include "persistence/sqlite_character_store.h"
#include "tests/persistence/fake_back_end.h"
#include "tests/support/temp_dir.h"

namespace {

CharacterRecord Record(int32_t kind, std::string uid, std::vector<uint8_t> payload) {
  return CharacterRecord{kind, std::move(uid), std::move(payload)};
}

// An alive payload starts with the queue time the load answer reads.
std::vector<uint8_t> AlivePayload(int32_t queueTime, const std::string& rest) {
  ValuePackWriter writer;
  writer.WriteRawInt32(queueTime);
  (void)writer.Buffer().Put(rest.data(), rest.size());
  // The vector copies the bytes, as the writer's own buffer ends with this function.
  return {writer.Data(), writer.Data() + writer.Size()};
}

// Holds either form of a load answer. Both carry exists and d; only an existing character fills
// rest, and only a new one fills playerId and last, so the other fields keep their defaults.
struct ReadAnswer {
  bool exists = false;
  int32_t d = 0;
  int32_t playerId = 0;
  int32_t last = 0;
  std::string rest;
};

// Reads in the order the bytes were written, so the steps can't be swapped. The status is not
// looked at: a refused load shows up here as failed integer reads, not as a new character.
ReadAnswer Read(const CharacterLoadAnswer& answer) {
  ReadAnswer read;
  ValuePackReader reader(answer.bytes.data(), answer.bytes.size());
  read.exists = reader.ReadBool();
  EXPECT_TRUE(reader.ReadRawInt32(read.d));
  if (read.exists) {
    // The state has no length in front of it; it is whatever remains after d.
    read.rest = reader.ReadBytesAsString(reader.Remaining());
  } else {
    EXPECT_TRUE(reader.ReadRawInt32(read.playerId));
    EXPECT_TRUE(reader.ReadRawInt32(read.last));
    // A new character's answer ends after last, so a field added to it fails here.
    EXPECT_EQ(reader.Remaining(), 0u);
  }
  return read;
}

class SqliteCharacterStoreTest : public ::testing::Test {
 protected:
  // The same path on every call, so a second store in a test reopens what the first one left.
  std::string Path() const { return dir_.File("characters.sqlite").string(); }
  vorn::test::TempDir dir_;
  std::string error_;
};

TEST_F(SqliteCharacterStoreTest, AliveDeadAndUnknownAnswers) {
  SqliteCharacterStore store(Path());
  ASSERT_TRUE(store.Valid()) << store.Error();

  const ReadAnswer unknown = Read(store.Load("123"));
  EXPECT_FALSE(unknown.exists);
  EXPECT_EQ(unknown.d, 0);
  EXPECT_GT(unknown.playerId, 0);
  EXPECT_EQ(unknown.last, 0);
  // The player id belongs to the uid: asked again, the same; another uid,
  // another.
  EXPECT_EQ(Read(store.Load("123")).playerId, unknown.playerId);
  EXPECT_NE(Read(store.Load("456")).playerId, unknown.playerId);

  CharacterBatch batch;
  batch.records.push_back(Record(character_kind::kAlive, "123", AlivePayload(7, "state")));
  ASSERT_TRUE(store.Commit(batch, error_)) << error_;
  const ReadAnswer alive = Read(store.Load("123"));
  EXPECT_TRUE(alive.exists);
  // The payload's leading 7 comes back as d and the bytes behind it as rest: the answer is an
  // exists flag followed by the payload as it was committed.
  EXPECT_EQ(alive.d, 7);
  EXPECT_EQ(alive.rest, "state");

  CharacterBatch dead;
  dead.records.push_back(Record(character_kind::kDead, "123", {1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_TRUE(store.Commit(dead, error_)) << error_;
  const ReadAnswer afterDeath = Read(store.Load("123"));
  EXPECT_FALSE(afterDeath.exists);
  // Death ends the character but not the uid's number, so the next character gets the same player
  // id.
  EXPECT_EQ(afterDeath.playerId, unknown.playerId);
}

TEST_F(SqliteCharacterStoreTest, LastRecordOfABatchWinsAndSurvivesReopening) {
  // The quote would end a string literal if the uid were pasted into a statement. Reading the
  // record back under this exact uid shows that it was stored as plain data.
  const std::string hostileUid = "x'); DROP TABLE characters; --";
  {
    SqliteCharacterStore store(Path());
    CharacterBatch batch;
    batch.records.push_back(Record(character_kind::kAlive, hostileUid, AlivePayload(1, "old")));
    batch.records.push_back(Record(character_kind::kTypes, "", {9, 9}));
    // Same uid as the first record, with a record of another kind between them. The later one must
    // win, so the load below gives 2 and "new", not 1 and "old".
    batch.records.push_back(Record(character_kind::kAlive, hostileUid, AlivePayload(2, "new")));
    ASSERT_TRUE(store.Commit(batch, error_)) << error_;
  }
  SqliteCharacterStore reopened(Path());
  ASSERT_TRUE(reopened.Valid()) << reopened.Error();
  const ReadAnswer read = Read(reopened.Load(hostileUid));
  EXPECT_TRUE(read.exists);
  EXPECT_EQ(read.d, 2);
  EXPECT_EQ(read.rest, "new");
}

TEST_F(SqliteCharacterStoreTest, UnopenableFileIsNamedAndRefused) {
  // SQLite creates a missing file but not missing directories, so this open has to fail.
  SqliteCharacterStore store(dir_.File("missing/dir/characters.sqlite").string());
  EXPECT_FALSE(store.Valid());
  EXPECT_NE(store.Error().find("missing/dir/characters.sqlite"), std::string::npos);
  // Even a batch with no records is refused: a store that did not open must not report success for
  // anything.
  EXPECT_FALSE(store.Commit(CharacterBatch{}, error_));
  EXPECT_EQ(store.Load("1").status, 500);
}

// A store of a few dozen characters, closed: several pages, well above
// 6,000 bytes.
std::string FilledStoreBytes(const std::string& path) {
  {
    SqliteCharacterStore store(path);
    CharacterBatch batch;
    // 60 payloads with 300 letters each are 18,000 bytes before any overhead, more than four pages
    // of 4,096.
    for (int i = 0; i < 60; ++i) {
      batch.records.push_back(
          Record(character_kind::kAlive, "uid" + std::to_string(i),
                 AlivePayload(i, std::string(300, static_cast<char>('a' + i % 26)))));
    }
    std::string error;
    EXPECT_TRUE(store.Commit(batch, error)) << error;
  }
  // Read after the scope has closed the store: closing the last connection moves the write-ahead
  // log into the main file, which until then may lack the batch.
  return vorn::test::TempDir::Read(path);
}

TEST_F(SqliteCharacterStoreTest, DamagedFileIsRefusedWithSqlitesReasonAndLeftAsFound) {
  const std::string whole = FilledStoreBytes(dir_.File("whole.sqlite").string());
  // The damage below needs this size: one case flips bytes 4096 to 8191, the whole second page,
  // and another cuts the file at 6,000, in the middle of that page.
  ASSERT_GT(whole.size(), 3u * 4096u);
  std::string random(whole.size(), '\0');
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 draw(216);
  for (char& byte : random) byte = static_cast<char>(draw());
  const auto flipped = [&whole](size_t from, size_t to) {
    std::string bytes = whole;
    // The complement differs from every byte value, so each byte in the range is sure to change.
    for (size_t i = from; i < to; ++i) bytes[i] = static_cast<char>(~bytes[i]);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  // The first two cases spoil SQLite's 100-byte header, so the file is not recognised at all. The
  // last two keep a good header, and the damage shows only when the pages behind it are examined.
  const Case cases[] = {
      {"random bytes", random, "file is not a database"},
      {"flipped header", flipped(0, 100), "file is not a database"},
      {"flipped page", flipped(4096, 8192), "Page 2"},
      {"cut to 6,000 bytes", whole.substr(0, 6000), "malformed"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = dir_.Write(std::string(c.what) + ".sqlite", c.bytes);
    {
      SqliteCharacterStore store(file.string());
      EXPECT_FALSE(store.Valid()) << c.what;
      EXPECT_NE(store.Error().find("\"" + file.string() + "\": "), std::string::npos)
          << c.what << ": " << store.Error();
      EXPECT_NE(store.Error().find(c.reason), std::string::npos) << c.what << ": " << store.Error();
      // The reason has to fit on one line, though SQLite's checks can report several.
      EXPECT_EQ(store.Error().find('\n'), std::string::npos) << c.what << ": " << store.Error();
      EXPECT_EQ(store.Load("uid1").status, 500) << c.what;
    }
    // Compared after the store is gone, so that neither opening nor closing it may have changed a
    // byte.
    EXPECT_EQ(vorn::test::TempDir::Read(file), c.bytes) << c.what;
  }
  // A directory where the file should be cannot be opened, and nothing may be created inside it.
  const std::filesystem::path folder = dir_.File("folder.sqlite");
  std::filesystem::create_directory(folder);
  SqliteCharacterStore store(folder.string());
  EXPECT_FALSE(store.Valid());
  EXPECT_NE(store.Error().find("\"" + folder.string() + "\": unable to open"), std::string::npos)
      << store.Error();
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(SqliteCharacterStoreTest, EmptyFileIsANewStoreAndALeftOverLogIsReplayed) {
  // SQLite takes a file of zero bytes for an empty database, so it must not count as damaged.
  dir_.Write("characters.sqlite", "");
  {
    SqliteCharacterStore store(Path());
    ASSERT_TRUE(store.Valid()) << store.Error();
    EXPECT_FALSE(Read(store.Load("1")).exists);
  }
  // A process killed after a commit leaves it in the write-ahead log: the
  // copy taken while the store is open is what such a kill leaves.
  SqliteCharacterStore store(Path());
  CharacterBatch batch;
  batch.records.push_back(Record(character_kind::kAlive, "1", AlivePayload(3, "logged")));
  ASSERT_TRUE(store.Commit(batch, error_)) << error_;
  vorn::test::TempDir killed;
  const std::filesystem::path copy = killed.File("characters.sqlite");
  // The log is copied along with the main file because the commit may be in the log alone.
  // SQLite's shared-memory index can stay behind, as it is rebuilt from the log.
  for (const char* suffix : {"", "-wal"}) {
    std::filesystem::copy_file(Path() + suffix, copy.string() + suffix);
  }
  SqliteCharacterStore replayed(copy.string());
  ASSERT_TRUE(replayed.Valid()) << replayed.Error();
  EXPECT_EQ(Read(replayed.Load("1")).rest, "logged");
}

TEST(StoredCharacterBatchTest, RoundTripsAndRefusesDamage) {
  CharacterBatch batch;
  batch.records.push_back(Record(character_kind::kAlive, "a", {1, 2, 3}));
  batch.records.push_back(Record(character_kind::kDead, "bb", {}));
  const std::vector<uint8_t> bytes = EncodeStoredCharacterBatch(batch);
  CharacterBatch read;
  std::string error;
  ASSERT_TRUE(DecodeStoredCharacterBatch(bytes, read, error)) << error;
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0].uid, "a");
  EXPECT_EQ(read.records[0].payload, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(read.records[1].kind, character_kind::kDead);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> cut = bytes;
  cut.pop_back();
  std::vector<uint8_t> badKind = bytes;
  // A record starts with its kind, and the stop kind is not one a stored batch may hold.
  badKind[0] = character_kind::kStop;
  std::vector<uint8_t> hugeUid = bytes;
  // The uid's length starts at byte 4, after the kind. With these two bytes set it claims far more
  // than the few bytes that follow.
  hugeUid[4] = 0xff;
  hugeUid[5] = 0xff;
  const Case cases[] = {{"cut", cut}, {"stop kind", badKind}, {"uid length", hugeUid},
                        {"partial kind", {0, 0}}};
  for (const Case& c : cases) {
    EXPECT_FALSE(DecodeStoredCharacterBatch(c.bytes, read, error)) << c.what;
    EXPECT_NE(error.find("record"), std::string::npos) << c.what;
  }
}

TEST(CharacterOutboxTest, KeepsBatchesOldestFirstAcrossReopening) {
  vorn::test::TempDir dir;
  const std::string path = dir.File("characters.sqlite").string();
  std::string error;
  {
    CharacterOutbox outbox(path);
    ASSERT_TRUE(outbox.Valid()) << outbox.Error();
    for (const char* uid : {"first", "second"}) {
      CharacterBatch batch;
      batch.records.push_back(Record(character_kind::kAlive, uid, {4}));
      ASSERT_TRUE(outbox.Put(batch, error)) << error;
    }
  }
  CharacterOutbox outbox(path);
  EXPECT_EQ(outbox.Count().batches, 2);
  std::optional<CharacterOutbox::Entry> oldest = outbox.Oldest(error);
  ASSERT_TRUE(oldest);
  EXPECT_EQ(oldest->batch.records.at(0).uid, "first");
  // Taking a batch and removing it are separate steps, joined by the entry's id. The second batch
  // becomes the oldest only once the first is removed.
  ASSERT_TRUE(outbox.Remove(oldest->id));
  oldest = outbox.Oldest(error);
  ASSERT_TRUE(oldest);
  EXPECT_EQ(oldest->batch.records.at(0).uid, "second");
}

class RestCharacterStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion in SetUp keeps the test body from running, so no test goes on without its
    // back end.
    ASSERT_TRUE(backEnd_.Running());
    client_.SetHost(backEnd_.BaseUrl() + "/", true);
  }
  RestCharacterStore Store() {
    // The settings come from a callback that reads shard_ when it is called. It captures the
    // fixture, so the store must not outlive the test.
    return RestCharacterStore(client_, [this] { return HiveRequestSettings{shard_, 0}; });
  }
  // Declared before the client: members are destroyed in reverse order, so the client goes before
  // the server it talks to.
  FakeBackEnd backEnd_;
  HiveRestClient client_;
  std::string shard_;
  std::string error_;
};

TEST_F(RestCharacterStoreTest, LoadGetsTheUidOfTheShard) {
  backEnd_.Answer(200, "answer");
  RestCharacterStore store = Store();
  const CharacterLoadAnswer answer = store.Load("123");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(std::string(answer.bytes.begin(), answer.bytes.end()), "answer");
  const auto requests = backEnd_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/players/get/");
  // at() throws when an argument is missing, so the request must carry both names.
  EXPECT_EQ(requests[0].arguments.at("uid"), "123");
  EXPECT_EQ(requests[0].arguments.at("shard"), "");
}

TEST_F(RestCharacterStoreTest, BatchStreamGoesPlainUpTo768Bytes) {
  RestCharacterStore store = Store();
  // One byte of kind, the payload, one byte of end-of-batch.
  for (const size_t streamBytes : {size_t{768}, size_t{769}}) {
    CharacterBatch batch;
    // The two other bytes are taken off the payload: 766 + 2 gives 768, the last plain size, and
    // 767 + 2 gives 769, the first to go to the other path. The uid does not count towards the
    // stream.
    batch.records.push_back(
        Record(character_kind::kAlive, "7", std::vector<uint8_t>(streamBytes - 2, 0x41)));
    ASSERT_EQ(batch.StreamBytes(), streamBytes);
    ASSERT_TRUE(store.Commit(batch, error_)) << error_;
  }
  const auto requests = backEnd_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/players/process/");
  ASSERT_EQ(requests[0].body.size(), 768u);
  EXPECT_EQ(requests[0].body.front(), character_kind::kAlive);
  EXPECT_EQ(requests[0].body.back(), character_kind::kEndOfBatch);
  EXPECT_EQ(requests[1].path, "/players/cprocess/");
}

TEST_F(RestCharacterStoreTest, RefusedOrUnreachableBatchIsNotAcknowledged) {
  backEnd_.Answer(503, "");
  RestCharacterStore store = Store();
  CharacterBatch batch;
  batch.records.push_back(Record(character_kind::kDead, "7", {0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(store.Commit(batch, error_));
  EXPECT_NE(error_.find("503"), std::string::npos);
  // From here nothing answers at all. A commit must fail just as it did on the 503, while a load
  // reports the transport failure in place of an HTTP status.
  backEnd_.Stop();
  EXPECT_FALSE(store.Commit(batch, error_));
  EXPECT_EQ(store.Load("7").status, kHiveTransportFailure);
}

}  // namespace
