/*
 * Reads pieces of a file and feeds them to one digest in the order they were added. Add queues a
 * piece, a reading thread fills a ring of buffers, and a hashing thread empties it; reading and
 * hashing run outside the lock, which guards the queue and its counters. If a thread cannot be
 * started, the hashing thread or the caller takes over the reading. A failed read ends the work,
 * and Drain reports it.
 */
#include "banks/file_range_hasher.h"

#include <algorithm>
#include <system_error>

#include "banks/hash_calculator.h"
#include "platform/file.h"

FileRangeHasher::FileRangeHasher(const platform::ReadOnlyFile& file, HashCalculator& hash)
    : file_(file), hash_(hash) {}

FileRangeHasher::~FileRangeHasher() {
  {
    // Setting the flag under the lock keeps a thread that has just tested its condition from
    // missing the wake-up. Pieces still queued are dropped unhashed, so Drain must come first when
    // the digest matters.
    const std::lock_guard<std::mutex> lock(lock_);
    stop_ = true;
  }
  readerWork_.notify_one();
  hasherWork_.notify_one();
  if (readerThread_.Joinable()) readerThread_.Join();
  if (hasherThread_.Joinable()) hasherThread_.Join();
}

// A short read counts as failure. The buffer never shrinks, so bytes beyond piece.size may belong
// to an earlier piece.
bool FileRangeHasher::Read(const Piece& piece, std::vector<uint8_t>& buffer) const {
  if (buffer.size() < piece.size) buffer.resize(static_cast<size_t>(piece.size));
  return file_.ReadAt(buffer.data(), piece.position, piece.size) == piece.size;
}

// The range is relative to the piece: from 100 to 4096 hashes 3996 bytes. An empty range adds
// nothing to the digest, though the piece is still read.
void FileRangeHasher::Hash(const Piece& piece, const std::vector<uint8_t>& buffer) {
  if (piece.to > piece.from)
    hash_.Update(buffer.data() + piece.from, static_cast<size_t>(piece.to - piece.from));
}

// Needs lock_ held. The first readPieces_ entries of the queue are read but not yet dropped, and
// each occupies one buffer of the ring.
bool FileRangeHasher::ReaderMayRead() const {
  return !readFailed_ && readPieces_ < pieces_.size() && readPieces_ < kBuffers;
}

// Runs with lock_ held by Add, so the new threads cannot pass their first lock until hasherReads_
// has its final value. That is why RunHasher may test it unlocked later.
void FileRangeHasher::StartThreads() {
  try {
    hasherThread_ = platform::Thread("BankHasher", [this] { RunHasher(); });
  } catch (const std::system_error&) {
    // Every piece is then read and hashed as it is given.
    return;
  }
  try {
    readerThread_ = platform::Thread("BankHashReader", [this] { RunReader(); });
  } catch (const std::system_error&) {
    hasherReads_ = true;
  }
}

void FileRangeHasher::Add(uint64_t position, uint64_t size, uint64_t from, uint64_t to) {
  const Piece piece{position, std::min(size, kMaxPieceSize), std::min(from, size),
                    std::min(to, size), false};
  bool wakeReader = false;
  bool wakeHasher = false;
  {
    const std::lock_guard<std::mutex> lock(lock_);
    if (failed_ || readFailed_) return;
    if (!started_) {
      started_ = true;
      StartThreads();
    }
    if (hasherThread_.Joinable()) {
      pieces_.push_back(piece);
      pending_ += piece.size;
      // With the ring full the reader is left asleep; the hashing thread wakes it once there is
      // room.
      wakeReader = readerWaiting_ && ReaderMayRead();
      wakeHasher = hasherWaiting_ && hasherReads_;
    }
  }
  if (wakeReader) readerWork_.notify_one();
  if (wakeHasher) hasherWork_.notify_one();
  if (!hasherThread_.Joinable()) {
    // Only the calling thread uses the digest then.
    const bool read = Read(piece, buffers_[0]);
    if (read) Hash(piece, buffers_[0]);
    const std::lock_guard<std::mutex> lock(lock_);
    failed_ = failed_ || !read;
  }
}

void FileRangeHasher::RunReader() {
  for (;;) {
    Piece piece{};
    size_t buffer = 0;
    {
      std::unique_lock<std::mutex> lock(lock_);
      const auto ready = [this] { return stop_ || ReaderMayRead(); };
      if (!ready()) {
        readerWaiting_ = true;
        readerWork_.wait(lock, ready);
        readerWaiting_ = false;
      }
      if (stop_) return;
      piece = pieces_[readPieces_];
      // The sum numbers the piece from the start of the work, and dropping a hashed piece leaves
      // it unchanged: 5 hashed and 2 read gives 7, as does 6 and 1. The hashing thread finds the
      // same buffer once hashedPieces_ reaches 7.
      buffer = static_cast<size_t>((hashedPieces_ + readPieces_) % kBuffers);
    }
    const bool complete = Read(piece, buffers_[buffer]);
    bool wakeHasher = false;
    {
      const std::lock_guard<std::mutex> lock(lock_);
      // The hashing thread drops only read pieces, each with one less read:
      // the piece is still at that index.
      pieces_[readPieces_].complete = complete;
      ++readPieces_;
      // The failed piece still counts as read, so the hashing thread reaches it in order, after
      // hashing those before it.
      if (!complete) readFailed_ = true;
      wakeHasher = hasherWaiting_;
    }
    if (wakeHasher) hasherWork_.notify_one();
  }
}

void FileRangeHasher::RunHasher() {
  for (;;) {
    Piece piece{};
    size_t buffer = 0;
    {
      std::unique_lock<std::mutex> lock(lock_);
      const auto ready = [this] {
        return stop_ || readPieces_ > 0 || (hasherReads_ && !pieces_.empty());
      };
      if (!ready()) {
        hasherWaiting_ = true;
        hasherWork_.wait(lock, ready);
        hasherWaiting_ = false;
      }
      if (stop_) return;
      // A copy is taken and the entry stays queued while it is hashed, which keeps its buffer from
      // being refilled.
      piece = pieces_.front();
      buffer = static_cast<size_t>(hashedPieces_ % kBuffers);
    }
    if (hasherReads_) piece.complete = Read(piece, buffers_[buffer]);
    if (piece.complete) Hash(piece, buffers_[buffer]);
    bool wakeOwner = false;
    bool wakeReader = false;
    {
      const std::lock_guard<std::mutex> lock(lock_);
      // Only now, after hashing, does the piece leave pending_; zero therefore means the digest
      // has taken in every queued piece, unless a read failed.
      pieces_.pop_front();
      ++hashedPieces_;
      // Stays at zero when this thread does the reading itself.
      if (readPieces_ > 0) --readPieces_;
      pending_ -= piece.size;
      if (!piece.complete) {
        // The reading thread stopped at this piece: nothing after it is read.
        failed_ = true;
        pieces_.clear();
        readPieces_ = 0;
        pending_ = 0;
      }
      wakeOwner = waiting_ && (failed_ || pending_ <= waitingFor_);
      // Woken once half the ring is free, not once a piece.
      wakeReader = readerWaiting_ && readPieces_ <= kBuffers / 2 && ReaderMayRead();
    }
    if (wakeOwner) progress_.notify_all();
    if (wakeReader) readerWork_.notify_one();
  }
}

void FileRangeHasher::WaitUntilPendingAtMost(uint64_t bytes) {
  std::unique_lock<std::mutex> lock(lock_);
  if (failed_ || pending_ <= bytes) return;
  // There is one flag and one threshold, so only one thread may wait at a time. A failure also
  // ends the wait, since the remaining pieces will never be hashed.
  waiting_ = true;
  waitingFor_ = bytes;
  progress_.wait(lock, [&] { return failed_ || pending_ <= bytes; });
  waiting_ = false;
}

uint64_t FileRangeHasher::Pending() {
  const std::lock_guard<std::mutex> lock(lock_);
  return pending_;
}

// On false the digest lacks at least the piece that failed and must not be used.
bool FileRangeHasher::Drain() {
  WaitUntilPendingAtMost(0);
  return !Failed();
}

bool FileRangeHasher::Failed() {
  const std::lock_guard<std::mutex> lock(lock_);
  return failed_;
}
