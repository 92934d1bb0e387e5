// The saving process of the character crash test:
//   vorn_character_crash_saver <characters file> <descriptor>
// saves records into the file through the save queue and thread, as a
// server's frames do, and writes the highest record index of every batch the
// store acknowledged to the descriptor, until it is killed.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "persistence/character_save_thread.h"
#include "persistence/sqlite_character_store.h"
#include "tests/persistence/crash_saver/character_crash_records.h"

namespace {

using character_crash::kRecordsPerFlush;
using character_crash::kUids;
using character_crash::Payload;

class AcknowledgingStore final : public ICharacterStore {
 public:
  AcknowledgingStore(ICharacterStore& store, int descriptor) : store_(store), descriptor_(descriptor) {}
  CharacterLoadAnswer Load(const std::string& uid) override { return store_.Load(uid); }
  bool Commit(const CharacterBatch& batch, std::string& errorText) override {
    if (!store_.Commit(batch, errorText)) return false;
    int64_t highest = -1;
    for (const CharacterRecord& record : batch.records) {
      int32_t index = 0;
      std::memcpy(&index, record.payload.data(), 4);
      highest = std::max<int64_t>(highest, index);
    }
    if (::write(descriptor_, &highest, sizeof highest) != sizeof highest) ::_exit(3);
    return true;
  }

 private:
  ICharacterStore& store_;
  const int descriptor_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int descriptor = std::atoi(argv[2]);
  SqliteCharacterStore sqlite(argv[1]);
  if (!sqlite.Valid()) return 2;
  AcknowledgingStore store(sqlite, descriptor);
  CharacterSaveQueue queue;
  CharacterSaveThread thread(queue, store, {});
  if (!thread.Start()) return 2;
  for (int64_t index = 0; index < 1000000; ++index) {
    queue.Append(CharacterRecord{character_kind::kAlive, "uid-" + std::to_string(index % kUids),
                                 Payload(index)});
    if (index % kRecordsPerFlush != kRecordsPerFlush - 1) continue;
    queue.Flush();
    // Keeps a few batches ahead of the store, as a server's frames do.
    if (queue.UnacknowledgedBatches() > 4) (void)thread.WaitForAcknowledged(std::chrono::seconds(5));
  }
  // Never killed: the test reads that it ended early.
  ::_exit(4);
}
