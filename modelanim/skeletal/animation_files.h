#pragma once
// Where animation files are read from: the banks and the data root, for
// names that are relative paths. Animations open their file when they are
// made, again when their further phases load, and keep it open while they
// stream; tests and the fuzz target give them files of their own.

#include <cstddef>
#include <cstdint>
#include <memory>

class QIStream;

class AnimationFileOpener {
 public:
  virtual ~AnimationFileOpener() = default;
  // The file's stream: a failed or empty one when it does not open. A
  // name from the configuration that is absolute or holds ".." is refused
  // with one report-log line.
  virtual std::unique_ptr<QIStream> Open(const char* path) const;
};

// One block of memory, whatever the name: for the builders' round trips,
// the tests and the fuzz target. The bytes stay the caller's.
class AnimationBytesFile final : public AnimationFileOpener {
 public:
  AnimationBytesFile(const void* data, size_t size) : data_(data), size_(size) {}
  std::unique_ptr<QIStream> Open(const char* path) const override;

 private:
  const void* const data_;
  const size_t size_;
};

// The opener of the banks.
const AnimationFileOpener& BankAnimationFiles();

// Asks the file's source to have its start ready at the priority: the
// first 542,400 bytes when large, else 23,488. True when they are now.
bool PreloadAnimationFile(const AnimationFileOpener& files, int32_t priority, const char* path,
                          bool large);
