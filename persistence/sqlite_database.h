#pragma once
// One SQLite connection as the character stores use it: write-ahead log,
// full sync (every commit reaches the disk before it is acknowledged), and
// statements with bound parameters only.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* database, std::string_view sql);
  bool Valid() const { return statement_ != nullptr; }
  void BindText(int index, std::string_view text);
  void BindBlob(int index, std::span<const uint8_t> bytes);
  void BindInt(int index, int64_t value);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  void Reset();
  int64_t ColumnInt(int column);
  std::string ColumnText(int column);
  std::span<const uint8_t> ColumnBlob(int column);

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

// Whether a file is checked before anything is written to it.
enum class SqliteOpenCheck {
  kNone,
  // SQLite's quick_check first: a damaged file is left as it is and refused.
  kQuick,
};

class SqliteDatabase {
 public:
  // Opens (creating) the file; on failure Valid is false and Error names
  // the file and SQLite's reason.
  explicit SqliteDatabase(const std::string& path, SqliteOpenCheck check = SqliteOpenCheck::kNone);
  bool Valid() const { return database_ != nullptr; }
  const std::string& Error() const { return error_; }
  sqlite3* Handle() { return database_.get(); }
  // Statements without parameters (schema, pragmas, transaction control).
  [[nodiscard]] bool Execute(const char* sql);
  // SQLite's text of the last failure, with the file's name.
  std::string LastError() const;

 private:
  // Empty when quick_check finds the file whole, else SQLite's reason on one
  // line.
  std::string QuickCheckFailure();

  struct Close {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
  };
  std::string path_;
  std::string error_;
  std::unique_ptr<sqlite3, Close> database_;
};
