/*
 * Serves byte ranges of one shared memory buffer: a range is a start and a size over a counted
 * buffer, so narrowing it makes a new range over the same bytes and copies nothing.
 */
#include "models/binarized/model_file_range.h"

#include <algorithm>
#include <cstring>

MemoryFilePointer::MemoryFilePointer(const void* data, uint64_t size, RString name)
    : start_(0), size_(size), name_(std::move(name)) {
  Ref<FileBufferMemory> memory = new FileBufferMemory(size);
  if (size > 0) std::memcpy(memory->GetWritableData(), data, size);
  buffer_ = memory.Get();
}

MemoryFilePointer::MemoryFilePointer(Ref<IFileBuffer> buffer, uint64_t start, uint64_t size, RString name)
    : buffer_(std::move(buffer)), start_(start), size_(size), name_(std::move(name)) {}

Ref<IFileBuffer> MemoryFilePointer::OpenBuffer() const { return new FileBufferSub(buffer_, start_, size_); }

// Clamping the offset first keeps size_ - at from wrapping: in a range of 100 bytes, offset 90
// with size 50 gives 10 bytes, and offset 120 gives an empty range.
Ref<QFBankPointer> MemoryFilePointer::SubRange(uint64_t offset, uint64_t size) const {
  const uint64_t at = std::min(offset, size_);
  return new MemoryFilePointer(buffer_, start_ + at, std::min(size, size_ - at), name_);
}

void OpenRange(QIStreamDataSource& stream, const QFBankPointer& range) { OpenInBank(stream, range); }
