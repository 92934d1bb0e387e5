/*
 * Serves plain bytes from a zlib block held in another stream. Each constructor resets an inflate
 * state and marks the stream failed if that does not work. Read first hands out bytes inflated
 * ahead, then calls Inflate, which pulls compressed input from the source whenever zlib has used
 * up what it had. The z_stream and output buffer belong to the state, so a shared state can serve
 * just one stream at a time.
 */
#include "resources/meshes/zlib_input_stream.h"

#include <algorithm>
#include <cstring>

namespace zrn {

ZLibInflateState::ZLibInflateState() : output_(std::make_unique_for_overwrite<unsigned char[]>(kOutputSize)) {
  ready_ = inflateInit2(&stream_, 15) == Z_OK;
}

ZLibInflateState::~ZLibInflateState() {
  if (ready_) inflateEnd(&stream_);
}

bool ZLibInflateState::Reset() {
  if (!ready_) return false;
  // Input left from the last block lay in that stream's own buffer, which may be gone by now, so
  // the pointer is dropped.
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  if (used_ && inflateReset(&stream_) != Z_OK) return false;
  used_ = true;
  return true;
}

ZLibInputStream::ZLibInputStream(CInputStream& source, uint32_t compressedLength)
    : source_(source),
      remaining_(compressedLength == kWholeSource ? source.Remaining() : compressedLength),
      own_(std::make_unique<ZLibInflateState>()) {
  inflate_ = &own_->Stream();
  ahead_ = own_->Output();
  ready_ = own_->Reset();
  failed_ = !ready_;
}

ZLibInputStream::ZLibInputStream(ZLibInflateState& state, CInputStream& source, uint32_t compressedLength)
    : source_(source), remaining_(compressedLength == kWholeSource ? source.Remaining() : compressedLength) {
  inflate_ = &state.Stream();
  ahead_ = state.Output();
  ready_ = state.Reset();
  failed_ = !ready_;
}

ZLibInputStream::~ZLibInputStream() = default;

uint32_t ZLibInputStream::Read(void* destination, uint64_t count) {
  if (!ready_ || failed_ || count == 0) return 0;
  const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX));
  auto* const out = static_cast<unsigned char*>(destination);
  uint32_t delivered = TakeAhead(out, wanted);
  if (delivered < wanted) {
    const uint32_t left = wanted - delivered;
    // Nothing is left ahead here, so inflating straight to the caller keeps the byte order. Asking
    // for 10000 with 3000 ahead leaves 7000, below 8192: the buffer is refilled with up to 16384
    // bytes and 7000 are copied.
    if (left >= kDirectRead) {
      delivered += Inflate(out + delivered, left);
    } else {
      aheadAt_ = 0;
      aheadEnd_ = Inflate(ahead_, ZLibInflateState::kOutputSize);
      delivered += TakeAhead(out + delivered, left);
    }
  }
  // This sticks: after one short read, even at the stream's proper end, later reads return 0.
  if (delivered != wanted) failed_ = true;
  return delivered;
}

uint32_t ZLibInputStream::TakeAhead(unsigned char* destination, uint32_t count) {
  const uint32_t taken = std::min(count, aheadEnd_ - aheadAt_);
  if (taken != 0) std::memcpy(destination, ahead_ + aheadAt_, taken);
  aheadAt_ += taken;
  return taken;
}

uint32_t ZLibInputStream::Inflate(unsigned char* destination, uint32_t count) {
  if (broken_) return 0;
  inflate_->next_out = destination;
  inflate_->avail_out = count;
  while (inflate_->avail_out > 0 && !ended_) {
    // Input left over when the output filled up stays for the next call.
    if (inflate_->avail_in == 0) {
      const auto take = static_cast<uint32_t>(std::min<uint64_t>(remaining_, kBufferSize));
      const uint32_t got = take != 0 ? source_.Read(buffer_, take) : 0;
      remaining_ -= got;
      inflate_->next_in = buffer_;
      inflate_->avail_in = got;
      if (got == 0) break;
    }
    const int result = inflate(inflate_, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      ended_ = true;
    } else if (result != Z_OK) {
      // Bytes made before the error are still returned below; the flag stops the next call.
      broken_ = true;
      break;
    }
  }
  return count - inflate_->avail_out;
}

// Skips by reading, as Seek does nothing, so skipping past the end also sets failed_.
uint64_t ZLibInputStream::Skip(uint64_t count) {
  unsigned char scrap[512];
  uint64_t skipped = 0;
  while (skipped < count) {
    const uint32_t got = Read(scrap, std::min<uint64_t>(count - skipped, sizeof scrap));
    skipped += got;
    if (got == 0) break;
  }
  return skipped;
}

}  // namespace zrn
