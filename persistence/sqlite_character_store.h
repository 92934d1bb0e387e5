#pragma once
// The characters of an offline server, in a local SQLite file: the alive
// payload kept verbatim by uid, a dead record marking the row so the next
// load makes a new character, and a player id assigned to every uid it is
// asked for.

#include <mutex>
#include <optional>

#include "persistence/character_store.h"
#include "persistence/sqlite_database.h"

class SqliteCharacterStore final : public ICharacterStore {
 public:
  // Opens or creates the file and its table; on failure Valid is false and
  // Error names the file. A file that fails SQLite's quick_check is refused
  // before anything is written to it.
  explicit SqliteCharacterStore(const std::string& path);
  bool Valid() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  CharacterLoadAnswer Load(const std::string& uid) override;
  // One transaction per batch: all of it is kept or none.
  [[nodiscard]] bool Commit(const CharacterBatch& batch, std::string& errorText) override;

 private:
  [[nodiscard]] bool CommitRecords(const CharacterBatch& batch);
  std::optional<int64_t> PlayerIdOf(const std::string& uid);

  std::mutex mutex_;
  SqliteDatabase database_;
  std::string error_;
  std::optional<SqliteStatement> storeAlive_;
  std::optional<SqliteStatement> storeDead_;
  std::optional<SqliteStatement> find_;
  std::optional<SqliteStatement> addUid_;
};
