#include "voice/streams/sound_file_length.h"

#include "core/ref_count.h"
#include "voice/streams/open_wave_stream.h"
#include "voice/streams/wave_format.h"

float WaveStreamSeconds(const WaveStream& stream) {
  const WaveFormat format = stream.GetFormat();
  // The decoded data is plain PCM: a block of every channel per sample.
  const double bytesPerSecond = format.blockAlign != 0 && format.samplesPerSec != 0
                                    ? static_cast<double>(format.blockAlign) * static_cast<double>(format.samplesPerSec)
                                    : static_cast<double>(format.avgBytesPerSec);
  const int32_t size = stream.GetDataSize();
  if (bytesPerSecond <= 0.0 || size <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(size) / bytesPerSecond);
}

float SoundFileSeconds(std::string_view path) {
  Ref<WaveStream> stream;
  // Only the header is read, at once: the file is one the scene has just
  // started, so its start is in memory.
  if (!OpenWaveStream(path, stream, true) || !stream) return 0.0f;
  return WaveStreamSeconds(*stream);
}
