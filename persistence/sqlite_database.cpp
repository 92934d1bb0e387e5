#include "persistence/sqlite_database.h"

SqliteStatement::SqliteStatement(sqlite3* database, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &statement,
                         nullptr) == SQLITE_OK) {
    statement_.reset(statement);
  } else {
    sqlite3_finalize(statement);
  }
}

void SqliteStatement::BindText(int index, std::string_view text) {
  sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

void SqliteStatement::BindBlob(int index, std::span<const uint8_t> bytes) {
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
  sqlite3_clear_bindings(statement_.get());
}

int64_t SqliteStatement::ColumnInt(int column) {
  return sqlite3_column_int64(statement_.get(), column);
}

std::span<const uint8_t> SqliteStatement::ColumnBlob(int column) {
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_.get(), column));
  const int size = sqlite3_column_bytes(statement_.get(), column);
  if (bytes == nullptr || size <= 0) return {};
  return {bytes, static_cast<size_t>(size)};
}

SqliteDatabase::SqliteDatabase(const std::string& path) : path_(path) {
  sqlite3* database = nullptr;
  const int opened =
      sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  database_.reset(database);
  if (opened != SQLITE_OK) {
    error_ = LastError();
    database_.reset();
    return;
  }
  sqlite3_busy_timeout(database_.get(), 5000);
  if (!Execute("PRAGMA journal_mode=WAL") || !Execute("PRAGMA synchronous=FULL")) {
    error_ = LastError();
    database_.reset();
  }
}

bool SqliteDatabase::Execute(const char* sql) {
  return sqlite3_exec(database_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SqliteDatabase::LastError() const {
  const char* reason = database_ ? sqlite3_errmsg(database_.get()) : "cannot open";
  return "\"" + path_ + "\": " + reason;
}
