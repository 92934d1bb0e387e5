#pragma once
// Little-endian reads from a newer-engine input stream, and a view of a
// stream limited to one block, so a decoder handed a damaged block cannot
// read into the blocks after it.

#include <cstdint>

#include "core/zrn/input_stream.h"

namespace zrn {

bool ReadImageU16(CInputStream& stream, uint32_t& value);
bool ReadImageU24(CInputStream& stream, uint32_t& value);
bool ReadImageU32(CInputStream& stream, uint32_t& value);
// The stream's whole size: where it is plus what is left.
uint64_t ImageStreamSize(const CInputStream& stream);

// The next size bytes of a stream; reads past them deliver nothing.
class BoundedInputStream final : public CInputStream {
 public:
  BoundedInputStream(CInputStream& source, uint64_t size);

  bool IsOpen() const override { return source_.IsOpen(); }
  // Positions count from the view's start.
  uint64_t Seek(uint64_t position) override;
  uint64_t Tell() const override { return position_; }
  void Close() override {}
  uint32_t Read(void* destination, uint64_t count) override;
  uint64_t Remaining() const override { return position_ < size_ ? size_ - position_ : 0; }
  uint64_t Skip(uint64_t count) override;

 private:
  CInputStream& source_;
  uint64_t start_;
  uint64_t size_;
  uint64_t position_ = 0;
};

}  // namespace zrn
