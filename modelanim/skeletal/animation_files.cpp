/*
 * Turns an animation's name into a stream over the banks or over a block of memory. Both openers
 * return a stream object even on failure, so callers test IsFail and GetDataSize, not the pointer.
 */
#include "modelanim/skeletal/animation_files.h"

#include <algorithm>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"

std::unique_ptr<QIStream> AnimationFileOpener::Open(const char* path) const {
  auto stream = std::make_unique<QIFStreamB>();
  if (path == nullptr || !IsSafeBankPrefix(path)) {
    LstF("Animation %s refused: not a relative path", path != nullptr ? path : "");
    // Never opened: it reads as a file that is not there.
    return std::make_unique<QIStrStream>();
  }
  stream->AutoOpen(path);
  return stream;
}

std::unique_ptr<QIStream> AnimationBytesFile::Open(const char*) const {
  return std::make_unique<QIStrStream>(data_, static_cast<int32_t>(size_));
}

const AnimationFileOpener& BankAnimationFiles() {
  static const AnimationFileOpener files;
  return files;
}

bool PreloadAnimationFile(const AnimationFileOpener& files, int32_t priority, const char* path,
                          bool large) {
  const std::unique_ptr<QIStream> in = files.Open(path);
  // A missing or empty file counts as ready, so nobody waits for data that cannot come.
  if (in->IsFail() || in->GetDataSize() == 0) return true;
  const uint64_t wanted = large ? 542400 : 23488;
  // Cut to the file's size: a file of 10,000 bytes asks for 10,000, not 23,488.
  return in->PreloadBuffer(nullptr, nullptr, priority, 0, std::min(wanted, in->GetDataSize()));
}
