/*
 * Stores encoded batches as rows of an SQLite table and hands them back in id order. The
 * constructor prepares one statement per operation; any error there leaves error_ set, and every
 * operation then refuses or returns nothing. The statements are shared, so each operation holds
 * the mutex and resets its statement after stepping it.
 */
#include "persistence/character_outbox.h"

CharacterOutbox::CharacterOutbox(const std::string& path) : database_(path) {
  if (!database_.Valid()) {
    error_ = database_.Error();
    return;
  }
  // The table has to exist before the statements below are prepared, as SQLite resolves table
  // names at that point.
  if (!database_.Execute("CREATE TABLE IF NOT EXISTS outbox ("
                         " id INTEGER PRIMARY KEY AUTOINCREMENT, batch BLOB NOT NULL)")) {
    error_ = database_.LastError();
    return;
  }
  sqlite3* handle = database_.Handle();
  put_.emplace(handle, "INSERT INTO outbox (batch) VALUES (?1)");
  oldest_.emplace(handle, "SELECT id, batch FROM outbox ORDER BY id LIMIT 1");
  remove_.emplace(handle, "DELETE FROM outbox WHERE id = ?1");
  count_.emplace(handle, "SELECT count(*), coalesce(sum(length(batch)), 0) FROM outbox");
  if (!put_->Valid() || !oldest_->Valid() || !remove_->Valid() || !count_->Valid()) {
    error_ = database_.LastError();
  }
}

bool CharacterOutbox::Put(const CharacterBatch& batch, std::string& errorText) {
  const std::lock_guard hold(mutex_);
  if (!Valid()) {
    errorText = error_;
    return false;
  }
  const std::vector<uint8_t> bytes = EncodeStoredCharacterBatch(batch);
  put_->BindBlob(1, bytes);
  const int stored = put_->Step();
  put_->Reset();
  if (stored != SQLITE_DONE) {
    errorText = database_.LastError();
    return false;
  }
  return true;
}

// The error text can be set even when an entry is returned: it then reports a damaged batch that
// was dropped on the way to a readable one.
std::optional<CharacterOutbox::Entry> CharacterOutbox::Oldest(std::string& errorText) {
  const std::lock_guard hold(mutex_);
  if (!Valid()) return std::nullopt;
  while (oldest_->Step() == SQLITE_ROW) {
    Entry entry;
    entry.id = oldest_->ColumnInt(0);
    const bool read = DecodeStoredCharacterBatch(oldest_->ColumnBlob(1), entry.batch, errorText);
    // Reset comes after decoding because SQLite's column memory is valid only until then, and
    // before the delete so that the next step selects afresh.
    oldest_->Reset();
    if (read) return entry;
    errorText = "outbox batch " + std::to_string(entry.id) + " dropped: " + errorText;
    remove_->BindInt(1, entry.id);
    const int removed = remove_->Step();
    remove_->Reset();
    // Going on after a failed delete would select the same damaged row again without end.
    if (removed != SQLITE_DONE) return std::nullopt;
  }
  oldest_->Reset();
  return std::nullopt;
}

bool CharacterOutbox::Remove(int64_t id) {
  const std::lock_guard hold(mutex_);
  if (!Valid()) return false;
  remove_->BindInt(1, id);
  const int removed = remove_->Step();
  remove_->Reset();
  // SQLite also reports a delete that matched no row as done, so an unknown id returns true.
  return removed == SQLITE_DONE;
}

CharacterOutbox::Totals CharacterOutbox::Count() {
  const std::lock_guard hold(mutex_);
  Totals totals;
  if (!Valid()) return totals;
  // The aggregate query yields one row even for an empty table, where coalesce turns the null sum
  // into 0.
  if (count_->Step() == SQLITE_ROW) {
    totals.batches = count_->ColumnInt(0);
    totals.bytes = count_->ColumnInt(1);
  }
  count_->Reset();
  return totals;
}
