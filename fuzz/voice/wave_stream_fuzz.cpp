// Arbitrary bytes as WAV, delta-packed and Ogg files, and as radio data.
// The first byte picks the reader (0 WAV, 1 delta-packed, 2 Ogg, 3 the
// radio ring); the next two (16-bit) pick the read offset; the rest is the
// file. Every stream that opens is read whole up to 64 KiB, at the offset,
// clipped and looped; no read may deliver more than it was asked, and the
// length its header tells is a finite count of seconds, never negative.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "banks/streams/file_buffer.h"
#include "fuzz/support/fuzz_entry.h"
#include "voice/streams/ogg_stream_buffer.h"
#include "voice/streams/open_wave_stream.h"
#include "voice/streams/sound_file_length.h"

namespace wave_stream_fuzz {

namespace {

constexpr int32_t kReadLimit = 64 * 1024;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

void ReadStream(WaveStream& stream, int32_t offset) {
  std::vector<uint8_t> buffer(kReadLimit);
  const int32_t total = stream.GetDataSize();
  Check(total >= 0);
  const int32_t whole = total < kReadLimit ? total : kReadLimit;
  Check(stream.GetData(buffer.data(), 0, whole) <= whole);
  Check(stream.GetData(buffer.data(), offset, 4096) <= 4096);
  Check(stream.GetDataClipped(buffer.data(), offset - 2048, 4096) <= 4096);
  Check(stream.GetDataLooped(buffer.data(), offset * 3, 4096) <= 4096);
  stream.RequestDataClipped(1, offset, 4096);
  stream.RequestDataLooped(1, offset, 4096);
  stream.GetFormat();
  stream.IsLong(true);
  const float seconds = WaveStreamSeconds(stream);
  Check(std::isfinite(seconds) && seconds >= 0.0f);
}

}  // namespace

}  // namespace wave_stream_fuzz

extern "C" int VORN_FUZZ_ENTRY(wave_stream_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace wave_stream_fuzz;
  if (size < 3) return 0;
  const int32_t offset = data[1] | data[2] << 8;
  const size_t fileSize = size - 3;
  if (data[0] % 4 == 3) {
    const Ref<OggStreamBuffer> radio(new OggStreamBuffer(nullptr, "fuzz"));
    // Twice, so that the ring wraps and the decoder opens on what arrived.
    for (int round = 0; round < 2; ++round) {
      Check(radio->Push(data + 3, static_cast<int32_t>(fileSize)) <= static_cast<int32_t>(fileSize));
      std::vector<uint8_t> decoded(4096);
      Check(radio->Read(decoded.data(), 4096) <= 4096);
    }
    radio->GetFormat();
    return 0;
  }
  auto* buffer = new FileBufferMemory(fileSize);
  if (fileSize > 0) std::memcpy(buffer->GetWritableData(), data + 3, fileSize);
  const Ref<IFileBuffer> file(buffer);
  Ref<WaveStream> stream;
  switch (data[0] % 4) {
    case 0:
      stream = ParseWav(file, "fuzz.wav");
      break;
    case 1:
      stream = ParseWss(file);
      break;
    default:
      stream = ParseOgg(file);
      break;
  }
  if (stream) ReadStream(*stream, offset);
  return 0;
}
