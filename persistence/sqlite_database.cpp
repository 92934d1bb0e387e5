/*
 * Wraps SQLite's handles in owning types: a connection opens, optionally checks and then
 * configures its file, and a statement is bound, stepped, read and reset. Failures show as an
 * empty handle, a result code or false. Column values belong to the current row and are read
 * between a Step that gives SQLITE_ROW and the next Step or Reset. Statements must be destroyed
 * before their connection, because sqlite3_close refuses while one remains.
 */
#include "persistence/sqlite_database.h"

#include <algorithm>

// The length is passed along, so sql needs no terminating null. Text holding no statement prepares
// without an error but yields null, so Valid is false then too.
SqliteStatement::SqliteStatement(sqlite3* database, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement,
                         nullptr) == SQLITE_OK) {
    statement_.reset(statement);
  } else {
    sqlite3_finalize(statement);
  }
}

// SQLite takes its own copy, so text may be a temporary. Parameter indexes start at 1, while
// column indexes start at 0.
void SqliteStatement::BindText(int index, std::string_view text) {
  sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

void SqliteStatement::BindBlob(int index, std::span<const uint8_t> bytes) {
  // An empty span may have a null pointer, which SQLite would bind as NULL; a real address with
  // size 0 binds an empty blob. Other bytes are not copied and must live until Reset.
  static constexpr uint8_t kNoBytes = 0;
  sqlite3_bind_blob(statement_.get(), index, bytes.empty() ? &kNoBytes : bytes.data(),
                    static_cast<int>(bytes.size()), SQLITE_STATIC);
}

void SqliteStatement::BindInt(int index, int64_t value) {
  sqlite3_bind_int64(statement_.get(), index, value);
}

int SqliteStatement::Step() { return sqlite3_step(statement_.get()); }

void SqliteStatement::Reset() {
  sqlite3_reset(statement_.get());
  // sqlite3_reset alone keeps the bound values; clearing them also lets go of a blob pointer the
  // caller is about to free.
  sqlite3_clear_bindings(statement_.get());
}

// NULL and empty text both come back as an empty string. The text is fetched before its size,
// since fetching may convert the value and change its length.
std::string SqliteStatement::ColumnText(int column) {
  const auto* text = sqlite3_column_text(statement_.get(), column);
  const int size = sqlite3_column_bytes(statement_.get(), column);
  if (text == nullptr || size <= 0) return {};
  return {reinterpret_cast<const char*>(text), static_cast<size_t>(size)};
}

int64_t SqliteStatement::ColumnInt(int column) {
  return sqlite3_column_int64(statement_.get(), column);
}

// The view is into SQLite's memory and ends with the next Step or Reset; copy what must last
// longer.
std::span<const uint8_t> SqliteStatement::ColumnBlob(int column) {
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_.get(), column));
  const int size = sqlite3_column_bytes(statement_.get(), column);
  if (bytes == nullptr || size <= 0) return {};
  return {bytes, static_cast<size_t>(size)};
}

SqliteDatabase::SqliteDatabase(const std::string& path, SqliteOpenCheck check) : path_(path) {
  sqlite3* database = nullptr;
  const int opened =
      sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Owned even when opening failed: SQLite usually hands out a handle then too, which holds the
  // reason and must be closed.
  database_.reset(database);
  if (opened != SQLITE_OK) {
    error_ = LastError();
    database_.reset();
    return;
  }
  // Waits up to 5000 ms for a lock held elsewhere before a statement gives up with SQLITE_BUSY.
  sqlite3_busy_timeout(database_.get(), 5000);
  // Before the journal mode, which rewrites the header of a file in another
  // mode: a damaged file must stay as it was found.
  if (check == SqliteOpenCheck::kQuick) {
    if (const std::string failure = QuickCheckFailure(); !failure.empty()) {
      error_ = "\"" + path_ + "\": " + failure;
      database_.reset();
      return;
    }
  }
  // With a write-ahead log it is FULL that syncs the log at each commit; NORMAL could lose the
  // latest commits in a power cut.
  if (!Execute("PRAGMA journal_mode=WAL") || !Execute("PRAGMA synchronous=FULL")) {
    error_ = LastError();
    database_.reset();
  }
}

std::string SqliteDatabase::QuickCheckFailure() {
  // The first few problems say enough; the whole list can be long.
  SqliteStatement check(database_.get(), "PRAGMA quick_check(4)");
  if (!check.Valid()) return sqlite3_errmsg(database_.get());
  std::string rows;
  int stepped = SQLITE_ROW;
  while ((stepped = check.Step()) == SQLITE_ROW) {
    const std::string row = check.ColumnText(0);
    // A whole file gives the single row "ok", which leaves rows empty.
    if (row != "ok") rows += row + '\n';
  }
  // If the check itself breaks off, the problems found so far are preferred to SQLite's general
  // message.
  if (stepped != SQLITE_DONE && rows.empty()) return sqlite3_errmsg(database_.get());
  // One line: SQLite puts each problem on a line of its own, under a
  // heading naming the schema.
  static constexpr std::string_view kHeading = "*** in database main ***";
  std::string line;
  // Joins the lines with "; ": the heading followed by lines a and b becomes "a; b". The min
  // covers a last line without a newline, where find returns npos.
  for (size_t start = 0; start < rows.size();) {
    const size_t end = std::min(rows.find('\n', start), rows.size());
    const std::string_view part(rows.data() + start, end - start);
    if (!part.empty() && part != kHeading) {
      if (!line.empty()) line += "; ";
      line += part;
    }
    start = end + 1;
  }
  return line;
}

bool SqliteDatabase::Execute(const char* sql) {
  return sqlite3_exec(database_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SqliteDatabase::LastError() const {
  const char* reason = database_ ? sqlite3_errmsg(database_.get()) : "cannot open";
  return "\"" + path_ + "\": " + reason;
}
