/*
 * Hands storage files from the caller to one worker thread through a queue guarded by a mutex.
 * Hand appends and wakes the worker, Run writes one file at a time, and Wait blocks until the
 * queue is empty and no write is under way.
 */
#include "economy/storage_file_writer.h"

#include <chrono>
#include <span>
#include <utility>

#include "economy/log_with_flags.h"
#include "economy/storage_files.h"
#include "platform/path_resolver.h"

// The thread is the last member declared, so the mutex, queue and flags exist before Run uses
// them.
StorageFileWriter::StorageFileWriter() : thread_("StorageFileWriter", [this] { Run(); }) {}

StorageFileWriter::~StorageFileWriter() {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool done = idle_.wait_for(lock, std::chrono::seconds(kShutdownWaitSeconds),
                                   [this] { return queue_.empty() && !writing_; });
  if (!done) {
    // A file the worker has already taken is not in this list; Join still waits for it.
    for (const Pending& pending : queue_) {
      LogWithFlags(1,
                   "!!! Failed to write [Storage] data to file \"%s\" - the server stopped "
                   "before the disk took it.",
                   platform::DisplayPath(pending.path).c_str());
    }
    queue_.clear();
  }
  // Set under the lock, so the worker cannot miss it between testing its condition and going to
  // sleep.
  stopping_ = true;
  lock.unlock();
  work_.notify_all();
  thread_.Join();
}

void StorageFileWriter::Hand(std::string enginePath, ValuePackBuffer bytes) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(Pending{std::move(enginePath), std::move(bytes)});
  }
  work_.notify_one();
}

bool StorageFileWriter::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
  // Reading the failure also clears it, so each one is reported by one Wait.
  return !std::exchange(failed_, false);
}

void StorageFileWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Files still queued are written before a stop takes effect.
    if (queue_.empty()) return;
    Pending pending = std::move(queue_.front());
    queue_.pop_front();
    // Set before the lock is released, or Wait would see an empty queue and return during the
    // write.
    writing_ = true;
    lock.unlock();
    const bool written = WriteStorageFileAtomically(
        pending.path,
        std::span<const uint8_t>(pending.bytes.Data(), static_cast<size_t>(pending.bytes.Size())));
    // The bytes go before the lock is taken again: freeing 20 MB is not
    // free.
    pending = Pending{};
    lock.lock();
    writing_ = false;
    if (!written) failed_ = true;
    if (queue_.empty()) idle_.notify_all();
  }
}
