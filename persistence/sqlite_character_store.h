#pragma once
// The characters of an offline server, in a local SQLite file: the alive
// payload kept verbatim by uid, a dead record marking the row so the next
// load makes a new character, and a player id assigned to every uid it is
// asked for.

#include <memory>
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
  // One transaction per batch: all of it is kept or none. A file SQLite
  // could open only for reading is opened again at the next call, so a
  // store whose file becomes writable again takes the saves.
  [[nodiscard]] bool Commit(const CharacterBatch& batch, std::string& errorText) override;
  std::string Where() override { return "\"" + path_ + "\""; }

 private:
  // The connection with its statements.
  struct Connection {
    Connection(const std::string& path, SqliteOpenCheck check);
    SqliteDatabase database;
    // Empty when the connection and every statement are usable.
    std::string error;
    std::optional<SqliteStatement> storeAlive;
    std::optional<SqliteStatement> storeDead;
    std::optional<SqliteStatement> find;
    std::optional<SqliteStatement> addUid;
  };

  // The connection to use now; opened again after a refusal to write.
  Connection& Live();
  // Remembers a refusal to write: the next call opens the file again.
  void NoteFailure();
  [[nodiscard]] bool CommitRecords(Connection& connection, const CharacterBatch& batch);
  std::optional<int64_t> PlayerIdOf(Connection& connection, const std::string& uid);

  const std::string path_;
  std::mutex mutex_;
  std::unique_ptr<Connection> connection_;
  bool reopen_ = false;
  std::string error_;
};
