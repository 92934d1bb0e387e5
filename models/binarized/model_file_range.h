#pragma once
// Where the levels of a binarized model are read from again later: a byte
// range of its file, which a model keeps for every level it reads on
// demand and a level keeps for its face and vertex data. A file's ranges go
// through the banks (bank first, else disk); a model read from memory (the
// builder's output, the tests) keeps the memory.

#include <cstdint>

#include "banks/bank.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/file_buffer.h"

// A range of a block of bytes in memory, shared by its ranges.
class MemoryFilePointer final : public QFBankPointer {
 public:
  // A copy of the bytes, the whole of it.
  MemoryFilePointer(const void* data, uint64_t size, RString name);
  MemoryFilePointer(Ref<IFileBuffer> buffer, uint64_t start, uint64_t size, RString name);

  Ref<IFileBuffer> OpenBuffer() const override;
  RString GetName() const override { return name_; }
  Ref<QFBankPointer> SubRange(uint64_t offset, uint64_t size) const override;

 private:
  Ref<IFileBuffer> buffer_;
  uint64_t start_;
  uint64_t size_;
  RString name_;
};

// Opens a stream over the whole range.
void OpenRange(QIStreamDataSource& stream, const QFBankPointer& range);
