/*
 * Assembles files from chunks that may arrive in any order, with one buffer per path. Receive
 * checks each chunk before storing it, counts the missing ones down and hands the buffer over when
 * none is left.
 */
#include "network/manager/incoming_file_transfers.h"

#include <algorithm>
#include <cstring>

int32_t ChunkCountFor(int32_t size) {
  if (size <= 0) return 0;
  // Rounds up in 64 bits, so that a size near the int32_t limit cannot overflow: 1000 bytes give
  // 1461 / 462 = 3 chunks.
  return static_cast<int32_t>((int64_t{size} + kCustomFileChunkSize - 1) / kCustomFileChunkSize);
}

bool ChunkIsConsistent(const FileChunk& chunk, int32_t maxSize) {
  if (chunk.totSize < 0 || chunk.totSize > maxSize) return false;
  if (chunk.totSegments != ChunkCountFor(chunk.totSize)) return false;
  // An empty file has no chunks, so no index passes here.
  if (chunk.curSegment < 0 || chunk.curSegment >= chunk.totSegments) return false;
  if (int64_t{chunk.offset} != int64_t{kCustomFileChunkSize} * chunk.curSegment) return false;
  // For 1000 bytes, chunk 2 starts at 924 and must hold the remaining 76.
  const int64_t expected =
      std::min<int64_t>(kCustomFileChunkSize, int64_t{chunk.totSize} - chunk.offset);
  return static_cast<int64_t>(chunk.data.size()) == expected;
}

ChunkStep IncomingFileTransfers::Receive(const FileChunk& chunk, int32_t maxSize,
                                         std::vector<uint8_t>& completed) {
  auto found = transfers_.find(chunk.path);
  if (found == transfers_.end()) {
    // Checked before the buffers are allocated, so `maxSize` bounds what a first chunk can claim.
    if (!ChunkIsConsistent(chunk, maxSize)) return ChunkStep::DoesNotFit;
    if (transfers_.size() >= maxOpen_) return ChunkStep::TooManyTransfers;
    Transfer transfer;
    transfer.received.assign(static_cast<size_t>(chunk.totSegments), 0);
    transfer.data.assign(static_cast<size_t>(chunk.totSize), 0);
    transfer.totSegments = chunk.totSegments;
    transfer.totSize = chunk.totSize;
    transfer.missing = chunk.totSegments;
    found = transfers_.emplace(chunk.path, std::move(transfer)).first;
    openBytes_ += found->second.data.size();
  }
  Transfer& transfer = found->second;
  const bool fits = ChunkIsConsistent(chunk, maxSize) &&
                    chunk.totSegments == transfer.totSegments &&
                    chunk.totSize == static_cast<int32_t>(transfer.data.size());
  if (!fits) {
    Close(found);
    return ChunkStep::DoesNotFit;
  }
  uint8_t& flag = transfer.received[static_cast<size_t>(chunk.curSegment)];
  // A repeated chunk overwrites its bytes but is counted once.
  if (flag == 0) {
    flag = 1;
    --transfer.missing;
    transfer.receivedBytes += static_cast<int32_t>(chunk.data.size());
  }
  if (!chunk.data.empty()) {
    std::memcpy(transfer.data.data() + chunk.offset, chunk.data.data(), chunk.data.size());
  }
  if (transfer.missing > 0) return ChunkStep::Incomplete;
  completed = std::move(transfer.data);
  Close(found);
  return ChunkStep::Complete;
}

int32_t IncomingFileTransfers::ReceivedBytes(const std::string& path) const {
  const auto found = transfers_.find(path);
  return found != transfers_.end() ? found->second.receivedBytes : 0;
}

void IncomingFileTransfers::Close(std::map<std::string, Transfer>::iterator transfer) {
  // Uses the stored size because a completed transfer's data has already been moved out.
  openBytes_ -= static_cast<size_t>(transfer->second.totSize);
  transfers_.erase(transfer);
}
