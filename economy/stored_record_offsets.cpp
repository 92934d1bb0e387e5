/*
 * Finds the file offsets inside a stored item record and rewrites them when the record moves. The
 * walk recurses: StoredRecordFileOffsets reads the record's header and hands its payload to the
 * entity store, which calls back for each child one level deeper. MoveStoredRecord gathers all
 * positions before patching, since the walk reads the stored ends against the old place.
 */
#include "economy/stored_record_offsets.h"

#include <cstring>

#include "economy/economy_entity_store.h"
#include "economy/storage_state.h"

bool ReadStoredInt32(std::span<const uint8_t> bytes, size_t position, int32_t& value) {
  if (position > bytes.size() || bytes.size() - position < sizeof(int32_t)) return false;
  uint32_t word = 0;
  for (size_t i = 0; i < sizeof(int32_t); ++i) word |= static_cast<uint32_t>(bytes[position + i]) << (8 * i);
  value = static_cast<int32_t>(word);
  return true;
}

bool StoredEndWithin(std::span<const uint8_t> bytes, size_t bytesAt, size_t field, size_t after, size_t& end) {
  int32_t stored = 0;
  // An end below bytesAt is refused first, as the unsigned subtraction would wrap. With bytesAt
  // 1000, a stored 1100 gives position 100.
  if (!ReadStoredInt32(bytes, field, stored) || stored < 0 || static_cast<size_t>(stored) < bytesAt) return false;
  end = static_cast<size_t>(stored) - bytesAt;
  return end > after && end <= bytes.size();
}

bool StoredRecordFileOffsets(std::span<const uint8_t> record, size_t recordAt, std::vector<size_t>& positions,
                             int32_t depth) {
  if (depth >= WRStorage::kMaxNestingDepth) return false;
  size_t end = 0;
  if (!StoredEndWithin(record, recordAt, 0, 0, end)) return false;
  // Pushed before the rest is checked, so a false return can leave a partial list.
  positions.push_back(0);
  int32_t flags = 0;
  size_t at = sizeof(int32_t);
  if (!ReadStoredInt32(record, at, flags)) return false;
  // The flags and the type hash, and the event when the record has one.
  at += 2 * sizeof(int32_t) + ((flags & WRItem::kHasEvent) != 0 ? sizeof(int32_t) : 0);
  // A bare header, and a house's state, hold no offsets.
  if ((flags & (WRItem::kNoData | WRItem::kBuilding)) != 0) return at <= end;
  // The transform: four vectors of three floats.
  at += 12 * sizeof(float);
  // Without an event the payload starts at 60, with one at 64; past the end, end - at would wrap.
  if (at > end) return false;
  const std::span<const uint8_t> payload = record.subspan(at, end - at);
  std::vector<size_t> nested;
  if (!TheEconomyEntityStore().PayloadFileOffsets(payload, recordAt + at, nested, depth + 1)) return false;
  // Nested positions count from the payload: 40 there is 100 here when it starts at 60.
  for (const size_t position : nested) positions.push_back(at + position);
  return true;
}

void MoveStoredRecord(std::span<uint8_t> record, size_t storedAt, size_t movedTo) {
  std::vector<size_t> positions;
  // Drops whatever a failed walk gathered.
  if (!StoredRecordFileOffsets(record, storedAt, positions)) positions.assign(1, 0);
  const auto patch = [&record](size_t position, int64_t value) {
    if (position > record.size() || record.size() - position < sizeof(int32_t)) return;
    const auto word = static_cast<uint32_t>(value);
    for (size_t i = 0; i < sizeof(int32_t); ++i) record[position + i] = static_cast<uint8_t>(word >> (8 * i));
  };
  // Signed, so a move towards the file's start gives a negative distance.
  const int64_t distance = static_cast<int64_t>(movedTo) - static_cast<int64_t>(storedAt);
  for (const size_t position : positions) {
    // The record's own end is its length from where it now starts.
    if (position == 0) {
      patch(0, static_cast<int64_t>(movedTo + record.size()));
      continue;
    }
    int32_t stored = 0;
    if (ReadStoredInt32(record, position, stored)) patch(position, stored + distance);
  }
}
