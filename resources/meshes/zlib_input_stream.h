#pragma once
// An input stream that inflates a zlib block (RFC 1950) read from another
// stream, through an 8192-byte buffer, taking at most the block's length
// from the source. Reads deliver fewer bytes than asked at the block's end
// and after an inflate error, which Failed then reports.

#include <zlib.h>

#include <cstdint>

#include "core/zrn/input_stream.h"

namespace zrn {

class ZLibInputStream final : public CInputStream {
 public:
  static constexpr uint32_t kBufferSize = 8192;
  // The length kWholeSource takes what the source still holds.
  static constexpr uint32_t kWholeSource = 2147483647;

  ZLibInputStream(CInputStream& source, uint32_t compressedLength);
  ~ZLibInputStream() override;

  bool IsOpen() const override { return ready_; }
  uint64_t Seek(uint64_t /*position*/) override { return 0; }
  uint64_t Tell() const override { return 0; }
  void Close() override {}
  uint32_t Read(void* destination, uint64_t count) override;
  uint64_t Remaining() const override { return 0; }
  uint64_t Skip(uint64_t count) override;

  // The block was bad, or ended before a read was satisfied.
  bool Failed() const { return failed_; }
  // Whether the zlib stream reached its end.
  bool Ended() const { return ended_; }

 private:
  CInputStream& source_;
  uint64_t remaining_ = 0;
  z_stream inflate_{};
  bool ready_ = false;
  bool failed_ = false;
  bool ended_ = false;
  unsigned char buffer_[kBufferSize];
};

}  // namespace zrn
