#include "persistence/sqlite_character_store.h"

#include "core/value_pack.h"

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS characters ("
    " player_id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " uid TEXT NOT NULL UNIQUE,"
    " alive INTEGER NOT NULL DEFAULT 0,"
    " payload BLOB)";

std::vector<uint8_t> NewCharacterAnswer(int64_t playerId) {
  ValuePackWriter writer;
  writer.WriteBool(false);
  writer.WriteRawInt32(0);
  writer.WriteRawInt32(static_cast<int32_t>(playerId));
  writer.WriteRawInt32(0);
  return {writer.Data(), writer.Data() + writer.Size()};
}

}  // namespace

SqliteCharacterStore::SqliteCharacterStore(const std::string& path)
    : database_(path, SqliteOpenCheck::kQuick) {
  if (!database_.Valid()) {
    error_ = database_.Error();
    return;
  }
  if (!database_.Execute(kSchema)) {
    error_ = database_.LastError();
    return;
  }
  sqlite3* handle = database_.Handle();
  storeAlive_.emplace(handle,
                      "INSERT INTO characters (uid, alive, payload) VALUES (?1, 1, ?2) "
                      "ON CONFLICT(uid) DO UPDATE SET alive = 1, payload = excluded.payload");
  storeDead_.emplace(handle,
                     "INSERT INTO characters (uid, alive, payload) VALUES (?1, 0, NULL) "
                     "ON CONFLICT(uid) DO UPDATE SET alive = 0, payload = NULL");
  find_.emplace(handle, "SELECT player_id, alive, payload FROM characters WHERE uid = ?1");
  addUid_.emplace(handle, "INSERT OR IGNORE INTO characters (uid) VALUES (?1)");
  if (!storeAlive_->Valid() || !storeDead_->Valid() || !find_->Valid() || !addUid_->Valid()) {
    error_ = database_.LastError();
  }
}

std::optional<int64_t> SqliteCharacterStore::PlayerIdOf(const std::string& uid) {
  addUid_->BindText(1, uid);
  const int added = addUid_->Step();
  addUid_->Reset();
  if (added != SQLITE_DONE) return std::nullopt;
  find_->BindText(1, uid);
  std::optional<int64_t> id;
  if (find_->Step() == SQLITE_ROW) id = find_->ColumnInt(0);
  find_->Reset();
  return id;
}

CharacterLoadAnswer SqliteCharacterStore::Load(const std::string& uid) {
  const std::lock_guard hold(mutex_);
  CharacterLoadAnswer answer;
  if (!Valid()) {
    answer.status = 500;
    answer.errorText = error_;
    return answer;
  }
  find_->BindText(1, uid);
  const int found = find_->Step();
  if (found == SQLITE_ROW && find_->ColumnInt(1) == 1) {
    const std::span<const uint8_t> payload = find_->ColumnBlob(2);
    ValuePackWriter writer;
    writer.WriteBool(true);
    (void)writer.Buffer().Put(payload.data(), payload.size());
    answer.bytes.assign(writer.Data(), writer.Data() + writer.Size());
    find_->Reset();
    answer.status = 200;
    return answer;
  }
  find_->Reset();
  if (found != SQLITE_ROW && found != SQLITE_DONE) {
    answer.status = 500;
    answer.errorText = database_.LastError();
    return answer;
  }
  const std::optional<int64_t> playerId = PlayerIdOf(uid);
  if (!playerId) {
    answer.status = 500;
    answer.errorText = database_.LastError();
    return answer;
  }
  answer.status = 200;
  answer.bytes = NewCharacterAnswer(*playerId);
  return answer;
}

bool SqliteCharacterStore::CommitRecords(const CharacterBatch& batch) {
  for (const CharacterRecord& record : batch.records) {
    SqliteStatement* statement = nullptr;
    if (record.kind == character_kind::kAlive) statement = &*storeAlive_;
    if (record.kind == character_kind::kDead) statement = &*storeDead_;
    // The spawnable types are the back end's statistics; nothing to keep
    // here.
    if (statement == nullptr) continue;
    statement->BindText(1, record.uid);
    if (record.kind == character_kind::kAlive) statement->BindBlob(2, record.payload);
    const int stored = statement->Step();
    statement->Reset();
    if (stored != SQLITE_DONE) return false;
  }
  return true;
}

bool SqliteCharacterStore::Commit(const CharacterBatch& batch, std::string& errorText) {
  const std::lock_guard hold(mutex_);
  if (!Valid()) {
    errorText = error_;
    return false;
  }
  if (!database_.Execute("BEGIN IMMEDIATE")) {
    errorText = database_.LastError();
    return false;
  }
  if (!CommitRecords(batch) || !database_.Execute("COMMIT")) {
    errorText = database_.LastError();
    (void)database_.Execute("ROLLBACK");
    return false;
  }
  return true;
}
