/*
 * Compressed bytes enter the ring through Push and leave it only when vorbisfile calls back for
 * them, during the open or a decode. Both happen with lock_ already held by Push or Read, so the
 * callbacks must not take it again. Until the decoder is open, Read gives nothing and GetFormat
 * gives the default format.
 */
#include "voice/streams/ogg_stream_buffer.h"

#include <algorithm>
#include <cstring>

#include "core/profiler/profiler.h"
#include "voice/streams/wave_stream_ogg.h"

namespace {

size_t ReadRing(void* out, size_t size, size_t count, void* source) {
  return static_cast<OggStreamBuffer*>(source)->TakeFromRing(out, size * count);
}

// The ring cannot go back.
int SeekRing(void*, ogg_int64_t, int) { return -1; }
int CloseRing(void*) { return 0; }
long TellRing(void*) { return 0; }

}  // namespace

OggStreamBuffer::OggStreamBuffer(RadioStreamOwner* owner, std::string name)
    : owner_(owner),
      name_(std::move(name)),
      ring_(static_cast<size_t>(kRingSize)),
      decoder_(std::make_unique<OggVorbis_File>()),
      format_(OggDefaultFormat()) {}

OggStreamBuffer::~OggStreamBuffer() {
  std::lock_guard guard(lock_);
  // Only a successful open leaves decoder state to clear; vorbisfile cleans up after a failed one
  // itself.
  if (open_) ov_clear(decoder_.get());
}

size_t OggStreamBuffer::TakeFromRing(void* out, size_t size) {
  const auto wanted = static_cast<int32_t>(std::min<size_t>(size, static_cast<size_t>(filled_)));
  auto* to = static_cast<uint8_t*>(out);
  int32_t taken = 0;
  while (taken < wanted) {
    // A read over the ring's end takes two copies: 100 bytes at index 131000 are 72 up to the end,
    // then 28 from index 0.
    const int32_t run = std::min(wanted - taken, kRingSize - readIndex_);
    std::memcpy(to + taken, ring_.data() + readIndex_, static_cast<size_t>(run));
    taken += run;
    readIndex_ = (readIndex_ + run) % kRingSize;
  }
  filled_ -= taken;
  return static_cast<size_t>(taken);
}

void OggStreamBuffer::InitLocked() {
  const ProfilerScope scope("oggRad", "OggStreamBuffer::Init");
  const ov_callbacks callbacks = {&ReadRing, &SeekRing, &CloseRing, &TellRing};
  // Opening consumes the stream's headers from the ring. After a failure those bytes are gone, and
  // Push tries again whenever more than kOpenThreshold bytes are held.
  open_ = ov_open_callbacks(this, decoder_.get(), nullptr, 0, callbacks) == 0;
  if (open_) format_ = OggDecoderFormat(*decoder_);
  decoded_ = 0;
}

int32_t OggStreamBuffer::DecodeLocked(char* out, int32_t length) {
  int32_t done = 0;
  while (done < length) {
    // One call yields at most a packet's worth, hence the loop. The arguments ask for
    // little-endian, 16-bit, signed samples.
    const long got = ov_read(decoder_.get(), out + done, length - done, 0, 2, 1, &section_);
    if (got <= 0) break;
    done += static_cast<int32_t>(got);
  }
  decoded_ += done;
  return done;
}

int32_t OggStreamBuffer::Push(const void* bytes, int32_t count) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  std::lock_guard guard(lock_);
  int32_t accepted = 0;
  while (accepted < count) {
    if (filled_ == kRingSize && open_) {
      // A full ring makes room by decoding and dropping what nobody read.
      char discard[1024];
      // The decoder may still hold decoded samples, so several rounds can pass before it takes
      // ring bytes and filled_ drops.
      while (open_ && filled_ == kRingSize && DecodeLocked(discard, sizeof discard) > 0) {
      }
    }
    if (filled_ == kRingSize) break;
    const int32_t writeIndex = (readIndex_ + filled_) % kRingSize;
    // The last bound protects unread bytes once the write index has wrapped: with readIndex_
    // 100000 and filled_ 40000, writing starts at 8928 and may take 91072 bytes.
    const int32_t run = std::min({count - accepted, kRingSize - writeIndex, kRingSize - filled_});
    std::memcpy(ring_.data() + writeIndex, from + accepted, static_cast<size_t>(run));
    filled_ += run;
    accepted += run;
    if (!open_ && filled_ > kOpenThreshold) InitLocked();
  }
  return accepted;
}

int32_t OggStreamBuffer::Read(void* buffer, int32_t length) {
  std::lock_guard guard(lock_);
  if (!open_ || length <= 0) return 0;
  return DecodeLocked(static_cast<char*>(buffer), length);
}

WaveFormat OggStreamBuffer::GetFormat() {
  const ProfilerScope scope("oggGF", "OggStreamBuffer::GetFormat");
  std::lock_guard guard(lock_);
  return open_ ? format_ : OggDefaultFormat();
}

bool OggStreamBuffer::IsOpen() {
  std::lock_guard guard(lock_);
  return open_;
}
