#pragma once
// An input stream that inflates a zlib block (RFC 1950) read from another
// stream, through an 8192-byte buffer, taking at most the block's length
// from the source. Reads deliver fewer bytes than asked at the block's end
// and after an inflate error, which Failed then reports.
//
// Small reads are served from bytes inflated ahead into the state's output
// buffer: zlib's fast decoder runs only with room for a long match in its
// output, so many small reads straight into their destinations would run
// the slow one for every byte.

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "core/zrn/input_stream.h"

namespace zrn {

// An inflate state (15-bit window, zlib header) that the blocks of one
// file reuse one after another, so that each block costs a reset instead
// of a new state and window.
class ZLibInflateState {
 public:
  static constexpr uint32_t kOutputSize = 16384;

  ZLibInflateState();
  ~ZLibInflateState();
  ZLibInflateState(const ZLibInflateState&) = delete;
  ZLibInflateState& operator=(const ZLibInflateState&) = delete;

  bool Ready() const { return ready_; }
  z_stream& Stream() { return stream_; }
  unsigned char* Output() { return output_.get(); }
  // Ready for the next block; false when it cannot be.
  bool Reset();

 private:
  z_stream stream_{};
  std::unique_ptr<unsigned char[]> output_;
  bool ready_ = false;
  bool used_ = false;
};

class ZLibInputStream final : public CInputStream {
 public:
  static constexpr uint32_t kBufferSize = 8192;
  // Reads at least this long inflate straight into their destination.
  static constexpr uint32_t kDirectRead = ZLibInflateState::kOutputSize / 2;
  // The length kWholeSource takes what the source still holds.
  static constexpr uint32_t kWholeSource = 2147483647;

  // With an inflate state of its own.
  ZLibInputStream(CInputStream& source, uint32_t compressedLength);
  // On a state the caller keeps across blocks; reset here.
  ZLibInputStream(ZLibInflateState& state, CInputStream& source, uint32_t compressedLength);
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
  bool Ended() const { return ended_ && aheadAt_ == aheadEnd_; }

 private:
  // Inflates up to count bytes into destination; the number made.
  uint32_t Inflate(unsigned char* destination, uint32_t count);
  uint32_t TakeAhead(unsigned char* destination, uint32_t count);

  CInputStream& source_;
  uint64_t remaining_ = 0;
  std::unique_ptr<ZLibInflateState> own_;
  z_stream* inflate_ = nullptr;
  // The bytes inflated ahead and not yet read: [aheadAt_, aheadEnd_).
  unsigned char* ahead_ = nullptr;
  uint32_t aheadAt_ = 0;
  uint32_t aheadEnd_ = 0;
  bool ready_ = false;
  bool failed_ = false;
  // The block is bad past what was inflated; reads fail once that is used.
  bool broken_ = false;
  bool ended_ = false;
  unsigned char buffer_[kBufferSize];
};

}  // namespace zrn
