#pragma once
// Reads pieces of a file and feeds them to a digest on a thread of its own,
// in the order they were given, while the thread that gives them goes on
// with other work: the bank hash job looks for the next loaded blocks and
// keeps the file server's reads going while the blocks it found are read
// and hashed. The thread sleeps while nothing is given; without a thread
// (none could be started) each piece is read and hashed when it is given.

#include <condition_variable>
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
  // Stops after the piece under way; what was given after it is dropped.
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
  struct Piece {
    uint64_t position;
    uint64_t size;
    uint64_t from;
    uint64_t to;
  };

  // False when the file gave fewer bytes.
  bool ReadAndHash(const Piece& piece);
  void Run();

  const platform::ReadOnlyFile& file_;
  HashCalculator& hash_;
  std::vector<uint8_t> buffer_;
  std::mutex lock_;
  std::condition_variable work_;
  std::condition_variable progress_;
  // Guarded by lock_. The piece under way stays at the front until it is
  // hashed.
  std::deque<Piece> pieces_;
  uint64_t pending_ = 0;
  // Whether a thread waits, and for pending_ to drop to what: a piece done
  // wakes nobody in vain.
  bool waiting_ = false;
  uint64_t waitingFor_ = 0;
  bool failed_ = false;
  bool stop_ = false;
  // Started with the first piece; not joinable when it could not be.
  bool started_ = false;
  platform::Thread thread_;
};
