/*
 * Serves byte ranges of 16-bit PCM out of a file buffer, either read straight or rebuilt by adding
 * up deltas. Callers give offsets and lengths in decoded bytes, and the delta paths divide them by
 * 4 or 2 to reach the stored codes. GetData goes on from the cached sum when a read starts where
 * the last delta read ended, and otherwise has SumDeltas work through everything before it. The
 * cache is held in plain members, so GetData calls on one stream must not overlap.
 */
#include "voice/streams/wave_stream_plain.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "voice/streams/delta_tables.h"

namespace {

constexpr uint32_t kReadBlock = 4096;

// Limits only the written sample, not the caller's running sum: a sum of 40000 is written as 32767
// (bytes FF 7F), and a following delta of -10000 still leads to 30000.
void PutSample(uint8_t* out, int32_t sum) {
  const auto sample = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
  out[0] = static_cast<uint8_t>(sample);
  out[1] = static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8);
}

}  // namespace

WaveStreamPlain::WaveStreamPlain(Ref<IFileBuffer> file, uint32_t dataOffset, uint32_t dataSize, int32_t deltaPack,
                                 const WaveFormat& format)
    : file_(std::move(file)), dataOffset_(dataOffset), dataSize_(dataSize), deltaPack_(deltaPack), format_(format) {}

bool WaveStreamPlain::ValidDeltaPack() const {
  return deltaPack_ == kPlain || deltaPack_ == kFourBit || deltaPack_ == kEightBit;
}

int32_t WaveStreamPlain::GetDataSize() const {
  // A four-bit byte holds two samples, so 4 decoded bytes; an eight-bit one holds one sample, so
  // 2. 1000 stored four-bit bytes therefore report 4000. The product is formed in 64 bits so that
  // it can be capped rather than overflow.
  const uint64_t factor = deltaPack_ == kFourBit ? 4 : deltaPack_ == kEightBit ? 2 : 1;
  return static_cast<int32_t>(std::min<uint64_t>(uint64_t{dataSize_} * factor, std::numeric_limits<int32_t>::max()));
}

bool WaveStreamPlain::IsLong(bool larger) const { return GetDataSize() >= (larger ? 1048576 : 262144); }

void WaveStreamPlain::ReadCodes(uint8_t* out, uint64_t position, uint32_t count) const {
  const uint64_t got = position < dataSize_
                           ? file_->Read(out, dataOffset_ + position, std::min<uint64_t>(count, dataSize_ - position))
                           : 0;
  // A short read leaves a tail too, and filling it keeps the decoders from summing uninitialised
  // block bytes.
  std::memset(out + got, 0xFF, count - got);
}

// Reads the data again from its start, so a jump costs time in proportion to its offset: 10000
// codes take blocks of 4096, 4096 and 1808.
int32_t WaveStreamPlain::SumDeltas(uint64_t codes) const {
  int64_t sum = 0;
  uint8_t block[kReadBlock];
  for (uint64_t at = 0; at < codes; at += kReadBlock) {
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(kReadBlock, codes - at));
    ReadCodes(block, at, count);
    for (uint32_t i = 0; i < count; ++i) {
      if (deltaPack_ == kFourBit) {
        sum += FourBitDelta(block[i] >> 4) + FourBitDelta(block[i] & 15u);
      } else {
        sum += EightBitDelta(static_cast<int8_t>(block[i]));
      }
    }
  }
  // The sum is not limited, only the samples are; it stays far inside 32 bits
  // for any file of sensible length, and is kept there for any other.
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min() / 2,
                                                  std::numeric_limits<int32_t>::max() / 2));
}

int32_t WaveStreamPlain::GetData(void* buffer, int32_t offset, int32_t length) {
  const ProfilerScope scope("wssGD", "WaveStreamPlain::GetData");
  const int32_t total = GetDataSize();
  if (offset < 0 || length <= 0 || offset >= total) return 0;
  int32_t count = std::min(length, total - offset);
  auto* out = static_cast<uint8_t*>(buffer);
  if (!ValidDeltaPack()) {
    ErrF("Invalid deltaPack value");
    std::memset(out, 0, static_cast<size_t>(count));
    return count;
  }
  if (deltaPack_ == kPlain) {
    // Plain data needs no sum, so the cache stays untouched; the result is whatever count the file
    // read returns.
    return static_cast<int32_t>(file_->Read(out, dataOffset_ + static_cast<uint32_t>(offset), static_cast<uint32_t>(count)));
  }
  const int32_t bytesPerCode = deltaPack_ == kFourBit ? 4 : 2;
  // Whole codes only: a four-bit byte is a pair of samples.
  count -= count % bytesPerCode;
  // For four-bit data, offset 4096 and length 1000 start at code 1024 and decode 250 codes. The
  // offset has to fall on a whole code, as the division drops any remainder.
  const uint64_t firstCode = static_cast<uint64_t>(offset / bytesPerCode);
  // Both cache fields start at 0, which is the true sum before the first code, so a first read at
  // offset 0 needs no special case.
  int32_t sum = offset == cachedPosition_ ? cachedSum_ : SumDeltas(firstCode);
  uint8_t block[kReadBlock];
  int32_t written = 0;
  for (uint64_t code = firstCode; written < count;) {
    const auto codes = static_cast<uint32_t>(std::min<int64_t>(kReadBlock, (count - written) / bytesPerCode));
    ReadCodes(block, code, codes);
    for (uint32_t i = 0; i < codes; ++i) {
      if (deltaPack_ == kFourBit) {
        // The high half of the byte is the earlier sample of the pair.
        sum += FourBitDelta(block[i] >> 4);
        PutSample(out + written, sum);
        sum += FourBitDelta(block[i] & 15u);
        PutSample(out + written + 2, sum);
      } else {
        sum += EightBitDelta(static_cast<int8_t>(block[i]));
        PutSample(out + written, sum);
      }
      written += bytesPerCode;
    }
    code += codes;
  }
  cachedPosition_ = offset + written;
  cachedSum_ = sum;
  return written;
}

bool WaveStreamPlain::RequestData(int32_t, int32_t offset, int32_t length) {
  const ProfilerScope scope("wssRD", "WaveStreamPlain::RequestData");
  const int64_t left = int64_t{GetDataSize()} - offset;
  if (left < 1 || offset < 0) return true;
  // The rounding below depends on this check: a pack of 32 would make 16 / deltaPack_ zero, and
  // the unit it divides by with it.
  if (!ValidDeltaPack()) {
    ErrF("Invalid deltaPack value");
    return true;
  }
  // One unit is 32768 stored bytes, expressed in decoded bytes. The end of the request is rounded
  // up to a unit: four-bit offset 100000 with length 50000 ends at 262144 instead of 150000, so
  // 162144 bytes are wanted if that many are left, which is 40536 stored bytes from 25000.
  const int64_t unit = (deltaPack_ == kPlain ? 1 : 16 / deltaPack_) * int64_t{32768};
  const int64_t end = (int64_t{offset} + std::max(length, 0) + unit - 1) / unit * unit;
  const int64_t wanted = std::min(left, end - offset);
  constexpr int32_t kFilePriority = 10;
  if (deltaPack_ == kPlain) {
    return file_->PreloadBuffer(request_, nullptr, nullptr, kFilePriority, dataOffset_ + uint64_t(offset),
                                static_cast<uint64_t>(wanted));
  }
  const int64_t divisor = deltaPack_ == kFourBit ? 4 : 2;
  const uint64_t start = dataOffset_ + static_cast<uint64_t>(offset / divisor);
  const uint64_t size = static_cast<uint64_t>(wanted / divisor);
  if (size == 0 || start >= file_->GetSize()) return true;
  return file_->PreloadBuffer(request_, nullptr, nullptr, kFilePriority, start, size);
}
