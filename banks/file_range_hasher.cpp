#include "banks/file_range_hasher.h"

#include <algorithm>
#include <system_error>

#include "banks/hash_calculator.h"
#include "platform/file.h"

FileRangeHasher::FileRangeHasher(const platform::ReadOnlyFile& file, HashCalculator& hash)
    : file_(file), hash_(hash) {}

FileRangeHasher::~FileRangeHasher() {
  {
    const std::lock_guard<std::mutex> lock(lock_);
    stop_ = true;
  }
  work_.notify_one();
  if (thread_.Joinable()) thread_.Join();
}

bool FileRangeHasher::ReadAndHash(const Piece& piece) {
  if (buffer_.size() < piece.size) buffer_.resize(static_cast<size_t>(piece.size));
  if (file_.ReadAt(buffer_.data(), piece.position, piece.size) != piece.size) return false;
  if (piece.to > piece.from)
    hash_.Update(buffer_.data() + piece.from, static_cast<size_t>(piece.to - piece.from));
  return true;
}

void FileRangeHasher::Add(uint64_t position, uint64_t size, uint64_t from, uint64_t to) {
  const Piece piece{position, std::min(size, kMaxPieceSize), std::min(from, size),
                    std::min(to, size)};
  bool wake = false;
  {
    std::unique_lock<std::mutex> lock(lock_);
    if (failed_) return;
    if (!started_) {
      started_ = true;
      try {
        thread_ = platform::Thread("BankHashReader", [this] { Run(); });
      } catch (const std::system_error&) {
        // Every piece is then read and hashed as it is given.
      }
    }
    if (thread_.Joinable()) {
      wake = pieces_.empty();
      pieces_.push_back(piece);
      pending_ += piece.size;
    }
  }
  if (wake) {
    work_.notify_one();
  } else if (!thread_.Joinable()) {
    // Only the calling thread uses the digest then.
    const bool read = ReadAndHash(piece);
    const std::lock_guard<std::mutex> lock(lock_);
    failed_ = failed_ || !read;
  }
}

void FileRangeHasher::Run() {
  for (;;) {
    Piece piece{};
    {
      std::unique_lock<std::mutex> lock(lock_);
      work_.wait(lock, [this] { return stop_ || !pieces_.empty(); });
      if (stop_) return;
      piece = pieces_.front();
    }
    const bool read = ReadAndHash(piece);
    bool wake = false;
    {
      const std::lock_guard<std::mutex> lock(lock_);
      pieces_.pop_front();
      pending_ -= piece.size;
      if (!read) {
        failed_ = true;
        pieces_.clear();
        pending_ = 0;
      }
      wake = waiting_ && (failed_ || pending_ <= waitingFor_);
    }
    if (wake) progress_.notify_all();
  }
}

void FileRangeHasher::WaitUntilPendingAtMost(uint64_t bytes) {
  std::unique_lock<std::mutex> lock(lock_);
  if (failed_ || pending_ <= bytes) return;
  waiting_ = true;
  waitingFor_ = bytes;
  progress_.wait(lock, [&] { return failed_ || pending_ <= bytes; });
  waiting_ = false;
}

uint64_t FileRangeHasher::Pending() {
  const std::lock_guard<std::mutex> lock(lock_);
  return pending_;
}

bool FileRangeHasher::Drain() {
  WaitUntilPendingAtMost(0);
  return !Failed();
}

bool FileRangeHasher::Failed() {
  const std::lock_guard<std::mutex> lock(lock_);
  return failed_;
}
