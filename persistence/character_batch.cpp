/*
 * Converts a save batch to the back end's stream and to and from the stored form. The stream
 * carries a tagged kind and the payload and closes with an end kind; the stored form adds uid and
 * lengths and simply ends with its last record, so its decoder runs until no bytes remain.
 */
#include "persistence/character_batch.h"

namespace {

constexpr size_t kMaxStoredUidBytes = 256;

// The end and stop kinds are markers for the stream and the queue, so a stored record that carries
// 16 or 17 is refused.
bool IsRecordKind(int32_t kind) {
  return kind == character_kind::kAlive || kind == character_kind::kDead ||
         kind == character_kind::kTypes;
}

}  // namespace

size_t CharacterBatch::StreamBytes() const {
  // The count starts at 1 for the end kind. Payloads of 10 and 20 bytes give 1 + 11 + 21 = 33.
  size_t bytes = 1;
  for (const CharacterRecord& record : records) bytes += CharacterRecordStreamBytes(record);
  return bytes;
}

bool WriteCharacterBatchStream(const CharacterBatch& batch, ValuePackBuffer& out) {
  ValuePackWriter writer(out);
  for (const CharacterRecord& record : batch.records) {
    writer.WriteInt(record.kind);
    // A payload that does not fit stops at once, leaving the part written so far in the buffer. A
    // kind that does not fit is caught by the writer's failed state at the end.
    if (!out.Put(record.payload.data(), record.payload.size())) return false;
  }
  writer.WriteInt(character_kind::kEndOfBatch);
  return !writer.Failed();
}

std::vector<uint8_t> EncodeStoredCharacterBatch(const CharacterBatch& batch) {
  ValuePackWriter writer;
  for (const CharacterRecord& record : batch.records) {
    writer.WriteRawInt32(record.kind);
    writer.WriteRawString(record.uid);
    writer.WriteRawInt32(static_cast<int32_t>(record.payload.size()));
    (void)writer.Buffer().Put(record.payload.data(), record.payload.size());
  }
  return {writer.Data(), writer.Data() + writer.Size()};
}

bool DecodeStoredCharacterBatch(std::span<const uint8_t> bytes, CharacterBatch& batch,
                                std::string& errorText) {
  // Earlier contents are dropped first. After a failure the batch still holds the records read
  // before the bad one.
  batch.records.clear();
  ValuePackReader reader(bytes.data(), bytes.size());
  while (reader.Remaining() > 0) {
    const std::string where = "stored batch record " + std::to_string(batch.records.size() + 1);
    CharacterRecord record;
    int32_t uidLength = 0;
    int32_t payloadLength = 0;
    if (!reader.ReadRawInt32(record.kind) || !IsRecordKind(record.kind)) {
      errorText = where + ": no record kind";
      return false;
    }
    // The sign is tested before the casts, because a negative length would turn into a huge
    // size_t.
    if (!reader.ReadRawInt32(uidLength) || uidLength < 0 ||
        static_cast<size_t>(uidLength) > kMaxStoredUidBytes ||
        static_cast<size_t>(uidLength) > reader.Remaining()) {
      errorText = where + ": bad uid length";
      return false;
    }
    record.uid = reader.ReadBytesAsString(static_cast<size_t>(uidLength));
    if (!reader.ReadRawInt32(payloadLength) || payloadLength < 0 ||
        static_cast<size_t>(payloadLength) > reader.Remaining()) {
      errorText = where + ": payload runs past the end";
      return false;
    }
    // The length was checked against the remaining bytes, so a corrupt length cannot ask for more
    // memory than the input holds.
    record.payload.resize(static_cast<size_t>(payloadLength));
    if (!record.payload.empty() &&
        !reader.ReadBytesTo(record.payload.size(), record.payload.data())) {
      errorText = where + ": payload runs past the end";
      return false;
    }
    batch.records.push_back(std::move(record));
  }
  return true;
}
