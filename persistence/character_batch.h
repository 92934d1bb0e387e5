#pragma once
// The records of a character save batch and the two forms a batch is
// written in: the stream the back end reads (each record's kind and its
// payload, then the end-of-batch kind) and the stored form of the outbox,
// which keeps each record's uid so the local store can replay it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/value_pack.h"

namespace character_kind {
inline constexpr int32_t kAlive = 0;
inline constexpr int32_t kDead = 1;
inline constexpr int32_t kEndOfBatch = 16;
// Set as the queue's last kind to end the save thread; never written.
inline constexpr int32_t kStop = 17;
inline constexpr int32_t kTypes = 18;
}  // namespace character_kind

struct CharacterRecord {
  int32_t kind = character_kind::kAlive;
  // Not part of the back end's stream: the back end reads the identity from
  // the payload, the local store keys its rows by it.
  std::string uid;
  std::vector<uint8_t> payload;
};

struct CharacterBatch {
  std::vector<CharacterRecord> records;

  bool Empty() const { return records.empty(); }
  // The bytes of the back end's stream, the end-of-batch kind included.
  size_t StreamBytes() const;
};

// The bytes one record adds to the back end's stream (every kind is one
// byte of the tagged encoding).
inline size_t CharacterRecordStreamBytes(const CharacterRecord& record) {
  return 1 + record.payload.size();
}

// Writes the back end's stream; false when it does not fit the buffer.
[[nodiscard]] bool WriteCharacterBatchStream(const CharacterBatch& batch, ValuePackBuffer& out);

// The outbox form: per record an int32 kind, the uid and the payload as
// int32 length and bytes.
std::vector<uint8_t> EncodeStoredCharacterBatch(const CharacterBatch& batch);
// The bytes are outside input (a file another run wrote): a kind other than
// the four record kinds, a length past the end or a uid above 256 bytes
// fails with the error text naming the record.
[[nodiscard]] bool DecodeStoredCharacterBatch(std::span<const uint8_t> bytes,
                                              CharacterBatch& batch, std::string& errorText);
