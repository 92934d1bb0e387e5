#pragma once
// Files arriving in chunks of 462 bytes: one transfer per file name,
// opened by its first chunk, which fixes the file's size and chunk count.
// Every chunk must fit its transfer exactly (its place, its length and
// the totals the first chunk gave); one that does not ends the transfer,
// since a silently skipped chunk would leave a file that never completes.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

inline constexpr int32_t kCustomFileChunkSize = 462;

// One chunk as a "TransferFile" or "TransferFileToServer" message carries it.
struct FileChunk {
  std::string path;
  std::span<const uint8_t> data;
  int32_t totSize = 0;
  int32_t offset = 0;
  int32_t totSegments = 0;
  int32_t curSegment = 0;
};

// ceil(size / 462); 0 for an empty or negative size.
int32_t ChunkCountFor(int32_t size);

// The chunk describes a consistent piece of a file of at most `maxSize`
// bytes: the size within 0..maxSize, totSegments = ceil(totSize / 462)
// (and so at most ceil(maxSize / 462)), curSegment below it, offset =
// 462 × curSegment and exactly min(462, totSize − offset) bytes.
bool ChunkIsConsistent(const FileChunk& chunk, int32_t maxSize);

enum class ChunkStep {
  // Stored; more chunks are missing.
  Incomplete,
  // Stored, and it was the last missing one: `completed` holds the file.
  Complete,
  // The chunk does not fit the transfer of its name; the transfer is gone.
  DoesNotFit,
  // A new transfer would exceed the limit of open transfers.
  TooManyTransfers,
};

class IncomingFileTransfers {
 public:
  explicit IncomingFileTransfers(size_t maxOpen = SIZE_MAX) : maxOpen_(maxOpen) {}

  // `maxSize` bounds the file a first chunk may open.
  ChunkStep Receive(const FileChunk& chunk, int32_t maxSize, std::vector<uint8_t>& completed);
  size_t OpenCount() const { return transfers_.size(); }
  // The bytes the open transfers hold for their files.
  size_t OpenBytes() const { return openBytes_; }
  // Whether a transfer of that name is open.
  bool IsOpen(const std::string& path) const { return transfers_.contains(path); }
  // The bytes an open transfer has received so far; 0 when none is open.
  int32_t ReceivedBytes(const std::string& path) const;
  void Clear() {
    transfers_.clear();
    openBytes_ = 0;
  }

 private:
  struct Transfer {
    std::vector<uint8_t> received;
    std::vector<uint8_t> data;
    int32_t totSegments = 0;
    int32_t totSize = 0;
    int32_t receivedBytes = 0;
    int32_t missing = 0;
  };
  void Close(std::map<std::string, Transfer>::iterator transfer);

  size_t maxOpen_;
  size_t openBytes_ = 0;
  std::map<std::string, Transfer> transfers_;
};
