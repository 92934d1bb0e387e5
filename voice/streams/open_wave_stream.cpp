/*
 * Chooses how to open a sound by its name: radio addresses go to the radio opener, and files go to
 * a parser picked by extension. Unless the caller says the data is preloaded, Ogg and delta-packed
 * files first have the ranges their parser needs requested, and the answer is false until those
 * are ready. The parsers check each read against the file's size and hand the buffer on to the
 * stream they create.
 */
#include "voice/streams/open_wave_stream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "banks/bank_registry.h"
#include "core/diagnostics.h"
#include "voice/streams/radio_wave_opener.h"
#include "voice/streams/wave_format.h"
#include "voice/streams/wave_stream_ogg.h"
#include "voice/streams/wave_stream_plain.h"

namespace open_wave_stream {
namespace {

uint32_t Le32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// Reads exactly `size` bytes at `position`; false when the file ends first.
bool ReadExactly(const IFileBuffer& file, uint64_t position, void* out, uint64_t size) {
  // Comparing the position first keeps the subtraction from wrapping below zero.
  return position <= file.GetSize() && size <= file.GetSize() - position && file.Read(out, position, size) == size;
}

bool Requested(const Ref<IFileBuffer>& file, FileReqRef& request, uint64_t position, uint64_t size) {
  // A range that is empty or starts past the end counts as ready, since waiting for it would never
  // finish. One that runs over the end is cut to the file.
  if (position >= file->GetSize() || size == 0) return true;
  constexpr int32_t kOpenPriority = 1;
  return file->PreloadBuffer(request, nullptr, nullptr, kOpenPriority, position,
                             std::min(size, file->GetSize() - position));
}

std::string_view Extension(std::string_view path) {
  // The dot stays in the result and the case is kept, as the callers compare with ".wav" and
  // ".ogg" exactly.
  const size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : path.substr(dot);
}

}  // namespace
}  // namespace open_wave_stream

// Walks the chunks twice over: first up to the format, then on to the data, so the format chunk
// has to come before the data chunk. `file` must not be null.
Ref<WaveStream> ParseWav(const Ref<IFileBuffer>& file, std::string_view path) {
  const std::string name(path);
  uint8_t riff[12];
  if (!open_wave_stream::ReadExactly(*file, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return {};
  }
  uint64_t position = sizeof riff;
  uint8_t chunk[8];
  // Chunks before the format are skipped by exactly their size.
  for (;;) {
    if (!open_wave_stream::ReadExactly(*file, position, chunk, sizeof chunk)) return {};
    position += sizeof chunk;
    if (std::memcmp(chunk, "fmt ", 4) == 0) break;
    // The position has 64 bits, so even the largest claimed size cannot wrap it; it lands past the
    // end and the next ReadExactly fails, which ends the loop.
    position += open_wave_stream::Le32(chunk + 4);
  }
  const uint32_t formatSize = open_wave_stream::Le32(chunk + 4);
  WaveFormat format;
  if (formatSize >= WaveFormat::kRecordSize) {
    uint8_t record[WaveFormat::kRecordSize];
    if (!open_wave_stream::ReadExactly(*file, position, record, sizeof record)) return {};
    format = WaveFormat::Read(record, sizeof record);
    if (format.formatTag == WaveFormat::kTagPcm) {
      format.extraSize = 0;
      if (formatSize != WaveFormat::kRecordSize) ErrF("Extra data in fmt chunk (PCM wave)");
    }
  } else if (formatSize >= WaveFormat::kOldRecordSize) {
    uint8_t record[WaveFormat::kOldRecordSize];
    if (!open_wave_stream::ReadExactly(*file, position, record, sizeof record)) return {};
    format = WaveFormat::Read(record, sizeof record);
    format.bitsPerSample = format.channels != 0 ? static_cast<uint16_t>(format.blockAlign / format.channels * 8) : 0;
    format.extraSize = 0;
    if (format.formatTag != WaveFormat::kTagPcm) {
      ErrF("Old fmt chunk in PCM wave file");
      return {};
    }
  } else {
    ErrF("Too short fmt chunk in PCM wave file");
    return {};
  }
  if (format.formatTag != WaveFormat::kTagPcm) {
    ErrF("non-PCM format %d in '%s'", format.formatTag, name.c_str());
    return {};
  }
  // Moves on by the chunk's declared size, not by the bytes read, so chunks of 16 or 40 bytes both
  // lead to the next header.
  position += formatSize;
  for (;;) {
    if (!open_wave_stream::ReadExactly(*file, position, chunk, sizeof chunk)) return {};
    position += sizeof chunk;
    const uint32_t size = open_wave_stream::Le32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      // The data a file claims is read only as far as the file goes.
      const uint64_t held = std::min<uint64_t>(size, file->GetSize() - position);
      // The stream takes a 32-bit start, so data beginning at 4 GiB or later is refused.
      if (position > UINT32_MAX) return {};
      return Ref<WaveStream>(new WaveStreamPlain(file, static_cast<uint32_t>(position), static_cast<uint32_t>(held),
                                                 WaveStreamPlain::kPlain, format));
    }
    // A fact chunk's first value (the sample count) is not needed for PCM.
    position += size;
  }
}

// The 8-byte "WSS0" header is optional. With it, the second word gives the packing and the format
// record starts at byte 8; without it, the record starts at byte 0 and the data is plain.
// Everything after the 18-byte record is data: a 1000-byte file with the header holds 974 bytes
// from byte 26.
Ref<WaveStream> ParseWss(const Ref<IFileBuffer>& file) {
  uint8_t header[8];
  uint64_t position = 0;
  int32_t deltaPack = WaveStreamPlain::kPlain;
  if (open_wave_stream::ReadExactly(*file, 0, header, sizeof header) && std::memcmp(header, "WSS0", 4) == 0) {
    deltaPack = static_cast<int32_t>(open_wave_stream::Le32(header + 4));
    position = sizeof header;
  }
  uint8_t record[WaveFormat::kRecordSize];
  if (!open_wave_stream::ReadExactly(*file, position, record, sizeof record)) return {};
  WaveFormat format = WaveFormat::Read(record, sizeof record);
  format.extraSize = 0;
  position += sizeof record;
  const uint64_t size = file->GetSize() - position;
  // No data at all counts as a parse failure. The subtraction above cannot wrap, because the
  // record was read in full.
  if (size == 0 || position > UINT32_MAX) return {};
  return Ref<WaveStream>(new WaveStreamPlain(file, static_cast<uint32_t>(position),
                                             static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX)), deltaPack,
                                             format));
}

Ref<WaveStream> ParseOgg(const Ref<IFileBuffer>& file) {
  // The constructor does the opening, so a refused file shows up here as a stream that is not open
  // and is dropped with its Ref.
  const Ref<WaveStreamOGG> stream(new WaveStreamOGG(file));
  return stream->IsOpen() ? Ref<WaveStream>(stream.Get()) : Ref<WaveStream>();
}

bool OpenWaveStream(std::string_view path, Ref<WaveStream>& stream, bool preloaded) {
  if (IsRadioName(path)) {
    stream = {};
    // The radio system only plays stations it already downloads: a name
    // alone never starts a transfer.
    OpenRadioWaveStream(path, stream);
    return true;
  }
  const std::string name(path);
  const std::string_view extension = open_wave_stream::Extension(path);
  const Ref<IFileBuffer> file = OpenFileBufferInBanks(name.c_str());
  // This branch parses at once, whatever `preloaded` says, and so never answers false.
  if (extension == ".wav") {
    if (!file || file->IsError()) {
      LstF("Error: Failed to open file %s", name.c_str());
      stream = {};
      return true;
    }
    stream = ParseWav(file, path);
    return true;
  }
  if (!file || file->IsError() || file->GetSize() == 0) return true;
  if (!preloaded) {
    FileReqRef request;
    if (extension == ".ogg") {
      constexpr uint64_t kHead = 32768;
      const uint64_t size = file->GetSize();
      const bool head = open_wave_stream::Requested(file, request, 0, kHead);
      FileReqRef tailRequest;
      // Opening a seekable Ogg file also reads near its end, where vorbisfile finds the length.
      // From 65536 bytes up, the last 32768 are requested; a 40000-byte file asks for the 7232
      // bytes after the head, and one no longer than the head asks for nothing more.
      const bool tail = size >= 2 * kHead
                            ? open_wave_stream::Requested(file, tailRequest, size - kHead, kHead)
                            : open_wave_stream::Requested(file, tailRequest, kHead, size - std::min(size, kHead));
      // Tested only after both requests are made, so that the two loads run side by side.
      if (!head || !tail) return false;
    } else if (!open_wave_stream::Requested(file, request, 0, 26)) {
      return false;
    }
  }
  if (Ref<WaveStream> opened = extension == ".ogg" ? ParseOgg(file) : ParseWss(file)) stream = std::move(opened);
  return true;
}
