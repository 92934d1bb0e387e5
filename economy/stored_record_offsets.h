#pragma once
// A stored item record holds file offsets: its own end, and inside its
// payload the ends of the records nested in it and of their stored-variable
// blocks. A record kept from one load and written again elsewhere moves
// every one of them with it, or its children would read as damaged.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Reads the 32-bit little-endian field at the position; false past the end.
bool ReadStoredInt32(std::span<const uint8_t> bytes, size_t position, int32_t& value);

// The end an offset field names, as a position within bytes read at the
// file offset bytesAt; false when it lies before `after` or past the bytes.
bool StoredEndWithin(std::span<const uint8_t> bytes, size_t bytesAt, size_t field, size_t after, size_t& end);

// The positions within the record, read at the file offset recordAt, of
// every file offset it holds: its own end first, then those nested in its
// payload (the entity store reads the payload). False when the record does
// not read as one within its bytes or nests deeper than the storage allows.
bool StoredRecordFileOffsets(std::span<const uint8_t> record, size_t recordAt, std::vector<size_t>& positions,
                             int32_t depth = 0);

// The record read at storedAt is written at movedTo: every file offset it
// holds moves by the distance. When its inside does not read, only its own
// end moves (what the record is cannot be told, its length can).
void MoveStoredRecord(std::span<uint8_t> record, size_t storedAt, size_t movedTo);
