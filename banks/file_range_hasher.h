#pragma once
// Reads pieces of a file and feeds them to a digest on threads of its own,
// in the order they were given, while the thread that gives them goes on
// with other work: the bank hash job looks for the next loaded blocks and
// keeps the file server's reads going while the blocks it found are read
// and hashed. One thread reads the pieces ahead into a ring of buffers and
// the other hashes them, so that the digest, the slower of the two, never
// waits for a copy out of the system's cache. The threads sleep while
// nothing is given; without a reading thread the hashing one reads too, and
// without either (none could be started) each piece is read and hashed when
// it is given.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/thread.h"

class HashCalculator;
namespace platform {
class ReadOnlyFile;
}

class FileRangeHasher {
 public:
  // The largest piece Add takes.
  static constexpr uint64_t kMaxPieceSize = 256u << 10;

  // Both must outlive the hasher, and neither may be used elsewhere from the
  // first Add until Drain (or Failed answering true) says the hasher is idle.
  FileRangeHasher(const platform::ReadOnlyFile& file, HashCalculator& hash);
  // Stops after the pieces under way; what was given after them is dropped.
  ~FileRangeHasher();
  FileRangeHasher(const FileRangeHasher&) = delete;
  FileRangeHasher& operator=(const FileRangeHasher&) = delete;

  // Reads size bytes (at most kMaxPieceSize) from the position and hashes
  // those from offset from to offset to of them. Ignored once a read failed.
  void Add(uint64_t position, uint64_t size, uint64_t from, uint64_t to);
  // Waits until at most that many bytes given are still to be read, or a
  // read failed.
  void WaitUntilPendingAtMost(uint64_t bytes);
  // Bytes given and not yet read and hashed.
  uint64_t Pending();
  // Waits until everything given is read and hashed; false when a read gave
  // fewer bytes than asked for (what was given after it is dropped).
  bool Drain();
  // Whether a read gave fewer bytes than asked for.
  bool Failed();

 private:
  // Pieces read and not yet hashed, at most: 2 MiB of buffers, which the
  // reading thread refills a half at a time.
  static constexpr size_t kBuffers = 8;

  struct Piece {
    uint64_t position;
    uint64_t size;
    uint64_t from;
    uint64_t to;
    // Whether the read gave every byte; set when the piece is read.
    bool complete;
  };

  // False when the file gave fewer bytes.
  bool Read(const Piece& piece, std::vector<uint8_t>& buffer) const;
  void Hash(const Piece& piece, const std::vector<uint8_t>& buffer);
  // Under lock_: whether the next piece may be read into the ring.
  bool ReaderMayRead() const;
  // Under lock_, at the first Add.
  void StartThreads();
  void RunReader();
  void RunHasher();

  const platform::ReadOnlyFile& file_;
  HashCalculator& hash_;
  // The n-th piece given goes to buffers_[n % kBuffers]; only the thread
  // that reads or hashes that piece touches it meanwhile.
  std::array<std::vector<uint8_t>, kBuffers> buffers_;
  std::mutex lock_;
  std::condition_variable readerWork_;
  std::condition_variable hasherWork_;
  std::condition_variable progress_;
  // Guarded by lock_. The pieces given and not yet hashed, in order; the
  // first readPieces_ of them are read, and the one under way stays at the
  // front until it is hashed.
  std::deque<Piece> pieces_;
  size_t readPieces_ = 0;
  uint64_t hashedPieces_ = 0;
  uint64_t pending_ = 0;
  // Whether each thread sleeps, so that progress wakes nobody in vain; for
  // the owner also for pending_ to drop to what.
  bool readerWaiting_ = false;
  bool hasherWaiting_ = false;
  bool waiting_ = false;
  uint64_t waitingFor_ = 0;
  // A read was short: the reading thread reads no further, and failed_ is
  // set once the hashing thread gets to that piece.
  bool readFailed_ = false;
  bool failed_ = false;
  bool stop_ = false;
  // Started with the first piece; not joinable when they could not be.
  bool started_ = false;
  // Set before the hashing thread looks at it, and fixed from then on.
  bool hasherReads_ = false;
  platform::Thread hasherThread_;
  platform::Thread readerThread_;
};
