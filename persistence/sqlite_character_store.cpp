/*
 * Keeps one row per uid: commits write alive payloads or dead marks inside a transaction, and
 * loads return an alive payload behind a true flag or else a new-character answer with the row's
 * player id. Both public calls take the mutex, check Valid and then go through Live, where a
 * reopen asked for by NoteFailure takes place. The prepared statements are shared between calls,
 * so each use must end in Reset before the next one binds.
 */
#include "persistence/sqlite_character_store.h"

#include "core/value_pack.h"

namespace {

// alive defaults to 0, so a row inserted only to obtain a player id does not count as a character.
// AUTOINCREMENT keeps SQLite from giving a deleted row's id to another uid.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS characters ("
    " player_id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " uid TEXT NOT NULL UNIQUE,"
    " alive INTEGER NOT NULL DEFAULT 0,"
    " payload BLOB)";

// Opens with false where an alive answer opens with true; for id 7 the values written are false,
// 0, 7, 0.
std::vector<uint8_t> NewCharacterAnswer(int64_t playerId) {
  ValuePackWriter writer;
  writer.WriteBool(false);
  writer.WriteRawInt32(0);
  writer.WriteRawInt32(static_cast<int32_t>(playerId));
  writer.WriteRawInt32(0);
  return {writer.Data(), writer.Data() + writer.Size()};
}

}  // namespace

// Stops at the first failure with error set. The statements stay unset until the table exists,
// because SQLite cannot prepare them against a missing table.
SqliteCharacterStore::Connection::Connection(const std::string& path, SqliteOpenCheck check)
    : database(path, check) {
  if (!database.Valid()) {
    error = database.Error();
    return;
  }
  if (!database.Execute(kSchema)) {
    error = database.LastError();
    return;
  }
  sqlite3* handle = database.Handle();
  // Updating on conflict keeps the row and with it the player_id; a REPLACE would delete the row
  // and hand out a new id.
  storeAlive.emplace(handle,
                     "INSERT INTO characters (uid, alive, payload) VALUES (?1, 1, ?2) "
                     "ON CONFLICT(uid) DO UPDATE SET alive = 1, payload = excluded.payload");
  storeDead.emplace(handle,
                    "INSERT INTO characters (uid, alive, payload) VALUES (?1, 0, NULL) "
                    "ON CONFLICT(uid) DO UPDATE SET alive = 0, payload = NULL");
  find.emplace(handle, "SELECT player_id, alive, payload FROM characters WHERE uid = ?1");
  addUid.emplace(handle, "INSERT OR IGNORE INTO characters (uid) VALUES (?1)");
  if (!storeAlive->Valid() || !storeDead->Valid() || !find->Valid() || !addUid->Valid()) {
    error = database.LastError();
  }
}

SqliteCharacterStore::SqliteCharacterStore(const std::string& path)
    : path_(path), connection_(std::make_unique<Connection>(path, SqliteOpenCheck::kQuick)) {
  // The only assignment to error_: the outcome of this first opening decides Valid for the store's
  // whole life, and a later failed reopen does not change it.
  error_ = connection_->error;
}

// Call with the mutex held and before taking references to the connection or its statements, since
// a successful reopen destroys the old ones. The flag is cleared before the attempt, so each noted
// refusal causes one try.
SqliteCharacterStore::Connection& SqliteCharacterStore::Live() {
  if (reopen_) {
    reopen_ = false;
    // The file was checked when the store opened; a connection that does
    // not come up leaves the old one in use.
    auto reopened = std::make_unique<Connection>(path_, SqliteOpenCheck::kNone);
    if (reopened->error.empty()) connection_ = std::move(reopened);
  }
  return *connection_;
}

// Reads the connection's most recent error, so it has to run before any other statement on that
// connection.
void SqliteCharacterStore::NoteFailure() {
  // A file opened while it could not be written stays read-only for the
  // connection's life.
  const int code = sqlite3_extended_errcode(connection_->database.Handle()) & 0xff;
  // The mask strips the extended part of the code: 1032 & 0xff is 8, which is SQLITE_READONLY.
  if (code == SQLITE_READONLY) reopen_ = true;
}

// Inserts first and reads afterwards. The insert is ignored for a known uid, which keeps its id,
// alive flag and payload; a new uid gets a row with alive 0.
std::optional<int64_t> SqliteCharacterStore::PlayerIdOf(Connection& connection,
                                                        const std::string& uid) {
  connection.addUid->BindText(1, uid);
  const int added = connection.addUid->Step();
  connection.addUid->Reset();
  if (added != SQLITE_DONE) return std::nullopt;
  connection.find->BindText(1, uid);
  std::optional<int64_t> id;
  if (connection.find->Step() == SQLITE_ROW) id = connection.find->ColumnInt(0);
  connection.find->Reset();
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
  Connection& connection = Live();
  SqliteStatement& find = *connection.find;
  find.BindText(1, uid);
  const int found = find.Step();
  // A dead row, or one made only for its id, has alive 0 and goes on to the new-character answer
  // below.
  if (found == SQLITE_ROW && find.ColumnInt(1) == 1) {
    const std::span<const uint8_t> payload = find.ColumnBlob(2);
    ValuePackWriter writer;
    writer.WriteBool(true);
    (void)writer.Buffer().Put(payload.data(), payload.size());
    answer.bytes.assign(writer.Data(), writer.Data() + writer.Size());
    // The payload span points into the statement's current row, so the bytes must be copied out
    // before this reset.
    find.Reset();
    answer.status = 200;
    return answer;
  }
  find.Reset();
  // SQLITE_DONE is the ordinary case of a uid without a row; only the other codes are failures.
  if (found != SQLITE_ROW && found != SQLITE_DONE) {
    answer.status = 500;
    answer.errorText = connection.database.LastError();
    return answer;
  }
  const std::optional<int64_t> playerId = PlayerIdOf(connection, uid);
  if (!playerId) {
    answer.status = 500;
    answer.errorText = connection.database.LastError();
    NoteFailure();
    return answer;
  }
  answer.status = 200;
  answer.bytes = NewCharacterAnswer(*playerId);
  return answer;
}

// Expects an open transaction: on false the records already stored are left for the caller's
// rollback. When a uid occurs twice the later record wins, so alive followed by dead ends with
// alive 0 and no payload.
bool SqliteCharacterStore::CommitRecords(Connection& connection, const CharacterBatch& batch) {
  for (const CharacterRecord& record : batch.records) {
    SqliteStatement* statement = nullptr;
    if (record.kind == character_kind::kAlive) statement = &*connection.storeAlive;
    if (record.kind == character_kind::kDead) statement = &*connection.storeDead;
    // The spawnable types are the back end's statistics; nothing to keep
    // here.
    if (statement == nullptr) continue;
    statement->BindText(1, record.uid);
    // The blob is bound without a copy, so the record has to stay unchanged until Reset. The dead
    // statement has no second parameter.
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
  Connection& connection = Live();
  SqliteDatabase& database = connection.database;
  // IMMEDIATE asks for the write lock at once, so a lock held by another connection is met here
  // and not halfway through the records.
  if (!database.Execute("BEGIN IMMEDIATE")) {
    errorText = database.LastError();
    NoteFailure();
    return false;
  }
  if (!CommitRecords(connection, batch) || !database.Execute("COMMIT")) {
    // The error text and code are taken before ROLLBACK, which would replace them. The rollback
    // also ends a transaction whose COMMIT failed; left open, it would make the next BEGIN fail.
    errorText = database.LastError();
    NoteFailure();
    (void)database.Execute("ROLLBACK");
    return false;
  }
  return true;
}
