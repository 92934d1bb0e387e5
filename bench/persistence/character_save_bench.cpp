// The character store's batch commit beside raw prepared UPSERTs of the same
// rows (same pragmas, one transaction per batch), and a character's alive
// store into the save queue beside a copy of its record.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "persistence/hive_character_storage.h"
#include "persistence/sqlite_character_store.h"

namespace {

// Measures two steps of saving characters, each beside a plain peer. The first pair commits a
// prebuilt batch of 60 records of 20 KiB to SQLite, through the store and through hand-written
// statements. The second pair leaves the disk out: BlockWorld supplies a record of a chosen size,
// NoStore accepts each batch, and HiveCharacterStorage works between them, against a memcpy of as
// many bytes.
constexpr int kRecordsPerBatch = 60;
constexpr size_t kRecordBytes = 20 * 1024;

// The -wal and -shm companions go with the database, since a leftover log could be replayed into a
// new file of the same name. A file that is not there is no error. The raw benchmark's CREATE
// TABLE needs this empty start.
std::string FreshFile(const char* name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vorn-character-bench";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / name;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  return file.string();
}

std::vector<uint8_t> Payload(int seed) {
  std::vector<uint8_t> payload(kRecordBytes);
  // With seed 1, byte 9 is (279 + 1) & 0xff = 24. Another seed shifts every byte, so the records
  // of a batch differ from each other.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>((i * 31 + seed) & 0xff);
  return payload;
}

CharacterBatch Batch(int round) {
  CharacterBatch batch;
  for (int i = 0; i < kRecordsPerBatch; ++i) {
    batch.records.push_back(
        CharacterRecord{character_kind::kAlive, "uid-" + std::to_string(i), Payload(round + i)});
  }
  return batch;
}

void BM_SqliteCharacterStoreCommit(benchmark::State& state) {
  SqliteCharacterStore store(FreshFile("store.sqlite"));
  const CharacterBatch batch = Batch(0);
  std::string error;
  for (auto _ : state) {
    if (!store.Commit(batch, error)) state.SkipWithError(error.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kRecordsPerBatch);
}
BENCHMARK(BM_SqliteCharacterStoreCommit)->Unit(benchmark::kMillisecond);

// The peer: the same table, pragmas and rows through one prepared UPSERT.
void BM_RawPreparedUpserts(benchmark::State& state) {
  sqlite3* database = nullptr;
  sqlite3_open(FreshFile("raw.sqlite").c_str(), &database);
  sqlite3_exec(database, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  // In WAL mode FULL syncs the log at each commit, so an iteration pays for the sync once, not
  // once per row.
  sqlite3_exec(database, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_exec(database,
               "CREATE TABLE characters (player_id INTEGER PRIMARY KEY AUTOINCREMENT,"
               " uid TEXT NOT NULL UNIQUE, alive INTEGER NOT NULL DEFAULT 0, payload BLOB)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* upsert = nullptr;
  // The first pass inserts 60 rows; later passes hit the UNIQUE uid and update in place, which
  // keeps each player_id.
  sqlite3_prepare_v2(database,
                     "INSERT INTO characters (uid, alive, payload) VALUES (?1, 1, ?2) "
                     "ON CONFLICT(uid) DO UPDATE SET alive = 1, payload = excluded.payload",
                     -1, &upsert, nullptr);
  const CharacterBatch batch = Batch(0);
  for (auto _ : state) {
    sqlite3_exec(database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const CharacterRecord& record : batch.records) {
      sqlite3_bind_text(upsert, 1, record.uid.data(), static_cast<int>(record.uid.size()),
                        SQLITE_TRANSIENT);
      // SQLITE_STATIC avoids copying the 20 KiB: the batch outlives the loop and does not change,
      // so the pointer stays good through the step.
      sqlite3_bind_blob(upsert, 2, record.payload.data(), static_cast<int>(record.payload.size()),
                        SQLITE_STATIC);
      sqlite3_step(upsert);
      // A stepped statement must be reset before the next record can be bound to it.
      sqlite3_reset(upsert);
    }
    sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
  }
  // sqlite3_close refuses with SQLITE_BUSY while a prepared statement remains, so this goes first.
  sqlite3_finalize(upsert);
  sqlite3_close(database);
  state.SetItemsProcessed(state.iterations() * kRecordsPerBatch);
}
BENCHMARK(BM_RawPreparedUpserts)->Unit(benchmark::kMillisecond);

// A person whose record is a block of bytes.
class BlockWorld final : public ICharacterWorld {
 public:
  // Payload makes 20480 bytes and resize cuts them to the benchmark's argument: 2048 keeps the
  // first tenth.
  explicit BlockWorld(size_t bytes) : record(Payload(1)) { record.resize(bytes); }
  bool Identify(const Entity&, NetworkId&, std::string&) override { return false; }
  // The bytes go into the writer's underlying buffer as one block, so encoding single values is
  // not part of the time.
  bool WriteAlive(const NetworkId&, int32_t, ValuePackWriter& out) override {
    return out.Buffer().Put(record.data(), record.size());
  }
  bool WriteDead(const NetworkId&, ValuePackWriter&) override { return false; }
  int32_t CreateCharacter(const CharacterAnswer&, std::span<const uint8_t>, int32_t, NetworkId&,
                          std::string&) override {
    return character_poll::kFailed;
  }
  std::vector<uint8_t> record;
};

class NoStore final : public ICharacterStore {
 public:
  CharacterLoadAnswer Load(const std::string&) override { return {}; }
  bool Commit(const CharacterBatch&, std::string&) override { return true; }
};

void BM_StoreCharacterAlive(benchmark::State& state) {
  BlockWorld world(static_cast<size_t>(state.range(0)));
  NoStore store;
  // Declared after the store and the world it is given, so it is destroyed before them.
  HiveCharacterStorage storage(store, {}, &world);
  const NetworkId person(2, 5);
  const std::string uid = "uid-5";
  for (auto _ : state) {
    benchmark::DoNotOptimize(storage.StoreAliveCharacter(person, uid));
    // The save thread's share: what was handed over is taken away.
    if (storage.Queue().HandedOverBatches() != 0) benchmark::DoNotOptimize(storage.Queue().TakeWork());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreCharacterAlive)->Arg(2048)->Arg(20480);

// The peer: the record copied into a buffer of the same size.
void BM_RecordMemcpy(benchmark::State& state) {
  const std::vector<uint8_t> record = Payload(1);
  std::vector<uint8_t> target(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // Reads target.size() bytes from a record of 20480, so no argument may exceed kRecordBytes.
    std::memcpy(target.data(), record.data(), target.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordMemcpy)->Arg(2048)->Arg(20480);

}  // namespace
