#pragma once
// Puts finished storage files on disk on a thread of its own, in the order
// they were handed over, so that the server's frame never waits for the
// disk: each file replaces the old one atomically (temporary file, sync,
// rename, folder sync) exactly as a direct commit does. A failed write
// keeps the old file and logs its path with the system's reason; Wait
// answers whether every write since the last wait succeeded.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "core/value_pack.h"
#include "platform/thread.h"

class StorageFileWriter {
 public:
  // How long the destructor waits for the files still queued.
  static constexpr int32_t kShutdownWaitSeconds = 60;

  StorageFileWriter();
  // Waits, bounded, for the queue, logs what it could not write, joins.
  ~StorageFileWriter();
  StorageFileWriter(const StorageFileWriter&) = delete;
  StorageFileWriter& operator=(const StorageFileWriter&) = delete;

  // Takes the body of a framed file (without its trailer) for the engine
  // path.
  void Hand(std::string enginePath, ValuePackBuffer bytes);
  // Waits until every file handed over is written; false when one written
  // since the last wait failed.
  bool Wait();

 private:
  struct Pending {
    std::string path;
    ValuePackBuffer bytes;
  };
  void Run();

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::deque<Pending> queue_;
  bool writing_ = false;
  bool stopping_ = false;
  bool failed_ = false;
  platform::Thread thread_;
};
