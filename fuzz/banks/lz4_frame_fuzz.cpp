// Block sequences must be read without touching memory outside the caller's
// buffer, and succeed only with the whole size decoded. The input is either
// a sequence taken as it is, or plain data framed with liblz4's streaming
// compressor, read back whole and then cut and damaged.

#include <lz4.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "banks/lz4_frame_reader.h"
#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"

namespace lz4_frame_fuzz {

namespace {

int32_t Read(const std::string& framed, std::string& output) {
  zrn::CBufferInputStream stream(framed.data(), framed.size());
  const int32_t result =
      Lz4FrameReader(stream, output.data(), static_cast<int32_t>(output.size()));
  if (result != -1 && result != static_cast<int32_t>(output.size())) std::abort();
  return result;
}

void AppendUint32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Frames the body in blocks of 65,536 bytes; a small block size from the
// input makes sequences of many blocks out of short inputs.
std::string Frame(const std::string& body) {
  LZ4_stream_t stream;
  LZ4_initStream(&stream, sizeof stream);
  std::string framed;
  AppendUint32(framed, static_cast<uint32_t>(body.size()));
  size_t offset = 0;
  do {
    const int n = static_cast<int>(std::min<size_t>(65536, body.size() - offset));
    std::string packed(LZ4_compressBound(n), '\0');
    const int packedSize = LZ4_compress_fast_continue(&stream, body.data() + offset, packed.data(),
                                                      n, static_cast<int>(packed.size()), 1);
    offset += n;
    AppendUint32(framed, static_cast<uint32_t>(packedSize) | (offset >= body.size() ? 0x80000000u : 0));
    framed.append(packed, 0, packedSize);
  } while (offset < body.size());
  return framed;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(lz4_frame_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::string body(reinterpret_cast<const char*>(data + 3), size - 3);
  if ((data[0] & 1) == 0) {
    // The caller's size, up to about 1.5 blocks so that a second block is
    // reachable.
    std::string output((data[1] | data[2] << 8 | (data[0] & 2) << 15) % 100000, '\0');
    Read(body, output);
    return 0;
  }
  // Repeating the body makes sequences of several blocks that refer back.
  std::string plain;
  const size_t copies = 1 + (data[1] % 8) * (body.size() < 4096 ? 30 : 1);
  for (size_t i = 0; i < copies && plain.size() < 300000; ++i) plain += body;
  const std::string framed = Frame(plain);
  std::string output(plain.size(), '\0');
  if (Read(framed, output) != static_cast<int32_t>(plain.size()) || output != plain) std::abort();

  std::mt19937 random(data[1] | data[2] << 8);
  std::string damaged = framed;
  damaged.resize(damaged.size() - random() % std::min<size_t>(damaged.size(), 64));
  for (int flip = 0; flip < data[2] % 4 && !damaged.empty(); ++flip) {
    damaged[random() % damaged.size()] ^= static_cast<char>(1 + random() % 255);
  }
  Read(damaged, output);
  return 0;
}

}  // namespace lz4_frame_fuzz
