/*
 * Holds unacknowledged records in a list ordered by first arrival, with a map from key to list
 * position for replacing them in place. Front copies records from the head without removing them;
 * DropFront removes them once they are stored. The character and byte counters are adjusted with
 * every insertion, replacement and removal, so they need no walk over the list.
 */
#include "persistence/pending_character_saves.h"

#include <utility>

std::string PendingCharacterSaves::KeyOf(const CharacterRecord& record) {
  // Alive and dead records of a uid both replace its row.
  return record.kind == character_kind::kTypes ? std::string("t") : "c" + record.uid;
}

void PendingCharacterSaves::Add(CharacterBatch batch) {
  ++queueBatches_;
  for (CharacterRecord& record : batch.records) {
    std::string key = KeyOf(record);
    // Measured before the record is moved from below.
    const size_t bytes = CharacterRecordStreamBytes(record);
    if (const auto found = byKey_.find(key); found != byKey_.end()) {
      CharacterRecord& older = found->second->record;
      streamBytes_ = streamBytes_ - CharacterRecordStreamBytes(older) + bytes;
      // The newer record takes the older one's place in the list, not a new one at the end. With
      // 300 bytes held, replacing 100 bytes by 120 leaves 320.
      older = std::move(record);
      continue;
    }
    if (record.kind != character_kind::kTypes) ++characters_;
    streamBytes_ += bytes;
    records_.push_back(Held{key, std::move(record)});
    byKey_.emplace(std::move(key), std::prev(records_.end()));
  }
}

CharacterBatch PendingCharacterSaves::Front(size_t maxStreamBytes) const {
  CharacterBatch batch;
  // One byte for the end-of-batch kind.
  size_t bytes = 1;
  for (const Held& held : records_) {
    const size_t recordBytes = CharacterRecordStreamBytes(held.record);
    if (!batch.Empty() && bytes + recordBytes > maxStreamBytes) break;
    bytes += recordBytes;
    batch.records.push_back(held.record);
  }
  return batch;
}

// Must split as Front does, including the one byte per batch. With a limit of 100 and records of
// 60, 50 and 30 bytes, the first batch reaches 61, the second 1 + 50 + 30 = 81: two batches.
size_t PendingCharacterSaves::BatchCount(size_t maxStreamBytes) const {
  size_t batches = 0;
  size_t bytes = 0;
  for (const Held& held : records_) {
    const size_t recordBytes = CharacterRecordStreamBytes(held.record);
    if (batches == 0 || bytes + recordBytes > maxStreamBytes) {
      ++batches;
      bytes = 1;
    }
    bytes += recordBytes;
  }
  return batches;
}

size_t PendingCharacterSaves::DropFront(size_t count) {
  for (size_t i = 0; i < count && !records_.empty(); ++i) {
    const Held& held = records_.front();
    if (held.record.kind != character_kind::kTypes) --characters_;
    streamBytes_ -= CharacterRecordStreamBytes(held.record);
    // Erased before the pop, which destroys the key that held refers to.
    byKey_.erase(held.key);
    records_.pop_front();
  }
  if (!records_.empty()) return 0;
  // Replacement mixes records of different queue batches, so the count is handed over, and reset,
  // only when the list is empty.
  return std::exchange(queueBatches_, 0);
}
