#pragma once
// Save batches no store has acknowledged yet, kept in a table of the local
// SQLite file so that neither a long outage nor the end of the process
// loses them. The oldest is sent first, before anything queued later.

#include <cstdint>
#include <mutex>
#include <optional>

#include "persistence/character_batch.h"
#include "persistence/sqlite_database.h"

class CharacterOutbox {
 public:
  explicit CharacterOutbox(const std::string& path);
  bool Valid() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  // Kept once this returns true (the commit is synced).
  [[nodiscard]] bool Put(const CharacterBatch& batch, std::string& errorText);
  struct Entry {
    int64_t id = 0;
    CharacterBatch batch;
  };
  // The oldest batch. A stored batch that no longer reads is reported in
  // the error text, removed and skipped.
  std::optional<Entry> Oldest(std::string& errorText);
  [[nodiscard]] bool Remove(int64_t id);

  struct Totals {
    int64_t batches = 0;
    int64_t bytes = 0;
  };
  Totals Count();

 private:
  std::mutex mutex_;
  SqliteDatabase database_;
  std::string error_;
  std::optional<SqliteStatement> put_;
  std::optional<SqliteStatement> oldest_;
  std::optional<SqliteStatement> remove_;
  std::optional<SqliteStatement> count_;
};
