/*
 * Puts a script between the file server and the real disk reads: each read is noted, then either
 * passed on to FileServerIo or answered with the next queued failure. The mutex guards the
 * counters and queues and is released before any disk access or wait at the gate, so a test can
 * inspect or extend the script while a read is held.
 */
#include "tests/banks/fileserver/scripted_file_server_io.h"

#include <algorithm>
#include <optional>

namespace vorn::test {

void ScriptedFileServerIo::FailScatter(uint32_t error, uint64_t bytesBefore) {
  std::lock_guard<std::mutex> lock(mutex_);
  scatterFailures_.push_back(Failure{error, bytesBefore});
}

void ScriptedFileServerIo::FailPage(uint32_t error) {
  std::lock_guard<std::mutex> lock(mutex_);
  pageFailures_.push_back(error);
}

size_t ScriptedFileServerIo::OpenCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}

platform::ReadOnlyFile ScriptedFileServerIo::Open(std::string_view name) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the file is opened, so an open that fails counts too.
    ++opens_;
  }
  return FileServerIo::Open(name);
}

void ScriptedFileServerIo::CloseGate() {
  gate_.Reset();
  // A read that reached the gate just as it was opened must not pass for
  // one that waits at it now.
  atGate_.Reset();
}

void ScriptedFileServerIo::OpenGate() {
  gate_.Set();
}

bool ScriptedFileServerIo::WaitForReadAtGate(uint32_t timeoutMs) {
  // The event resets itself, so a successful wait uses up the signal, and two reads that arrive
  // before the wait leave only one.
  return atGate_.Wait(timeoutMs);
}

void ScriptedFileServerIo::PassGate() {
  if (gate_.IsSet()) return;
  // Signalled before the wait, as a test opens the gate only after it has seen the read arrive.
  atGate_.Set();
  gate_.Wait();
}

std::vector<RecordedIo> ScriptedFileServerIo::Reads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reads_;
}

void ScriptedFileServerIo::ClearReads() {
  std::lock_guard<std::mutex> lock(mutex_);
  reads_.clear();
}

size_t ScriptedFileServerIo::ScatterCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(
      std::count_if(reads_.begin(), reads_.end(), [](const RecordedIo& io) { return io.scatter; }));
}

uint64_t ScriptedFileServerIo::ReadScatter(const platform::ReadOnlyFile& file, char* const* pages,
                                           int count, uint64_t pageSize, uint64_t position,
                                           uint32_t* error) {
  // Passed before anything is recorded, so a held read is not yet in Reads() and can still pick up
  // a failure queued meanwhile.
  PassGate();
  std::optional<Failure> failure;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reads_.push_back(RecordedIo{true, position, pageSize * static_cast<uint64_t>(count)});
    if (!scatterFailures_.empty()) {
      failure = scatterFailures_.front();
      scatterFailures_.pop_front();
    }
  }
  if (!failure) return FileServerIo::ReadScatter(file, pages, count, pageSize, position, error);
  uint64_t done = 0;
  // Fills whole pages with real data until the scripted count is reached. With pages of 4096 and
  // 6000 bytes before the failure, two pages are read and 6000 is returned.
  for (int i = 0; i < count && done < failure->bytesBefore; ++i) {
    uint32_t ignored = 0;
    // Calls the base class directly, so these reads are not recorded and use up no scripted page
    // failure.
    done += FileServerIo::ReadPage(file, pages[i], pageSize, position + done, &ignored);
  }
  *error = failure->error;
  return std::min(done, failure->bytesBefore);
}

// Page reads do not stop at the gate. A scripted failure leaves the page untouched and reports 0
// bytes.
uint64_t ScriptedFileServerIo::ReadPage(const platform::ReadOnlyFile& file, char* page,
                                        uint64_t pageSize, uint64_t position, uint32_t* error) {
  std::optional<uint32_t> failure;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reads_.push_back(RecordedIo{false, position, pageSize});
    if (!pageFailures_.empty()) {
      failure = pageFailures_.front();
      pageFailures_.pop_front();
    }
  }
  if (!failure) return FileServerIo::ReadPage(file, page, pageSize, position, error);
  *error = *failure;
  return 0;
}

}  // namespace vorn::test
