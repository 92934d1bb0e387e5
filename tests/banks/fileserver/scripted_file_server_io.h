#pragma once
// A file-server I/O layer for tests: it records every read, can hold reads
// at a gate until the test opens it, and fails the next reads with scripted
// Windows errors.

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "banks/fileserver/file_server_io.h"
#include "platform/sync.h"

namespace vorn::test {

struct RecordedIo {
  bool scatter;  // a scatter read, else a page read of the recovery
  uint64_t position;
  uint64_t bytes;  // the bytes asked for (whole pages)
  friend bool operator==(const RecordedIo&, const RecordedIo&) = default;
};

class ScriptedFileServerIo : public FileServerIo {
 public:
  // The next scatter reads fail with these errors in turn, after reading
  // the bytes given with them.
  void FailScatter(uint32_t error, uint64_t bytesBefore = 0);
  // The next page reads of the recovery fail in turn.
  void FailPage(uint32_t error);
  // Reads wait at the gate while it is closed.
  void CloseGate();
  void OpenGate();
  // Waits until a read waits at the gate, at most timeoutMs: whether one
  // came.
  bool WaitForReadAtGate(uint32_t timeoutMs = platform::kInfinite);

  // How many opens reached the disk.
  size_t OpenCount() const;

  std::vector<RecordedIo> Reads() const;
  void ClearReads();
  size_t ScatterCount() const;

  platform::ReadOnlyFile Open(std::string_view name) override;
  uint64_t ReadScatter(const platform::ReadOnlyFile& file, char* const* pages, int count,
                       uint64_t pageSize, uint64_t position, uint32_t* error) override;
  uint64_t ReadPage(const platform::ReadOnlyFile& file, char* page, uint64_t pageSize,
                    uint64_t position, uint32_t* error) override;

 private:
  struct Failure {
    uint32_t error;
    uint64_t bytesBefore;
  };
  void PassGate();

  mutable std::mutex mutex_;
  std::deque<Failure> scatterFailures_;
  std::deque<uint32_t> pageFailures_;
  std::vector<RecordedIo> reads_;
  size_t opens_ = 0;
  platform::Event gate_{platform::EventReset::Manual, true};
  platform::Event atGate_{platform::EventReset::Auto};
};

}  // namespace vorn::test
