// The EDDS loader beside its peers, in one run, on a 2048 x 2048 BC3 image
// with its full chain of 12 levels:
//  - BM_LoadEddsCopy / BM_ReadCopyBytes: the image in COPY blocks through
//    LoadImage, beside reading the same block bytes into one buffer
//    (target: ours at least 0.5 of the peer's speed);
//  - BM_LoadEddsLz4 / BM_Lz4LibraryDecode: "LZ4 " blocks through LoadImage,
//    beside the LZ4 library's own streaming decode of the same chunks into
//    one buffer (target: ours at most 1.2 x the peer's time);
//  - BM_LoadEddsZlib / BM_ZlibUncompress: "ZLIB" blocks, beside zlib's
//    uncompress of each block (target at most 1.2 x).

#include <benchmark/benchmark.h>

#include <lz4.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "resources/images/image_data.h"
#include "resources/images/image_loader.h"
#include "tools/texture_builder/texture_builder.h"

namespace zrn {
namespace {

constexpr uint32_t kSide = 2048;
constexpr uint32_t kLevels = 12;
constexpr uint64_t kTableAt = 128;

const texture_builder::SourceImage& Source() {
  static const texture_builder::SourceImage image =
      texture_builder::MakePatternImage(77, 32, kSide, kSide, 1, kLevels, false, 17);
  return image;
}

const std::vector<uint8_t>& File(const char* kind) {
  static std::vector<std::vector<uint8_t>> files(3);
  const int index = std::strcmp(kind, "COPY") == 0 ? 0 : std::strcmp(kind, "LZ4 ") == 0 ? 1 : 2;
  if (files[index].empty()) files[index] = texture_builder::WriteEdds(Source(), {kind}, {});
  return files[index];
}

uint64_t SourceBytes() {
  uint64_t bytes = 0;
  for (const auto& level : Source().faces[0]) bytes += level.size();
  return bytes;
}

// The blocks of a file, smallest level first: start and size.
std::vector<std::pair<uint64_t, uint32_t>> Blocks(const std::vector<uint8_t>& file) {
  std::vector<std::pair<uint64_t, uint32_t>> blocks;
  uint64_t at = kTableAt + 8 * uint64_t{kLevels};
  for (uint32_t k = 0; k < kLevels; ++k) {
    uint32_t size = 0;
    std::memcpy(&size, file.data() + kTableAt + 8 * k + 4, 4);
    blocks.emplace_back(at, size);
    at += size;
  }
  return blocks;
}

void LoadEdds(benchmark::State& state, const char* kind) {
  const std::vector<uint8_t>& file = File(kind);
  IImageLoader loader;
  MemoryImageData image;
  for (auto _ : state) {
    CBufferInputStream stream(file.data(), file.size());
    ImageInfo info;
    if (loader.LoadImage(stream, info, 0, 0, kImageFullSize, image) != kImageOk) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.Data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SourceBytes()));
}

void BM_LoadEddsCopy(benchmark::State& state) { LoadEdds(state, "COPY"); }
void BM_LoadEddsLz4(benchmark::State& state) { LoadEdds(state, "LZ4 "); }
void BM_LoadEddsZlib(benchmark::State& state) { LoadEdds(state, "ZLIB"); }

void BM_ReadCopyBytes(benchmark::State& state) {
  const std::vector<uint8_t>& file = File("COPY");
  std::vector<unsigned char> buffer(SourceBytes());
  for (auto _ : state) {
    CBufferInputStream stream(file.data(), file.size());
    stream.Seek(kTableAt + 8 * kLevels);
    benchmark::DoNotOptimize(stream.Read(buffer.data(), buffer.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SourceBytes()));
}

void BM_Lz4LibraryDecode(benchmark::State& state) {
  const std::vector<uint8_t>& file = File("LZ4 ");
  const auto blocks = Blocks(file);
  std::vector<char> buffer(SourceBytes());
  for (auto _ : state) {
    char* out = buffer.data();
    for (const auto& [start, size] : blocks) {
      const uint8_t* at = file.data() + start;
      uint32_t total = 0;
      std::memcpy(&total, at, 4);
      at += 4;
      LZ4_streamDecode_t decode;
      LZ4_setStreamDecode(&decode, nullptr, 0);
      uint32_t left = total;
      for (;;) {
        uint32_t header = 0;
        std::memcpy(&header, at, 4);
        at += 4;
        const uint32_t packed = header & 0x7FFFFFFF;
        const int chunk = static_cast<int>(std::min<uint32_t>(left, 65536));
        LZ4_decompress_safe_continue(&decode, reinterpret_cast<const char*>(at), out, static_cast<int>(packed), chunk);
        at += packed;
        out += chunk;
        left -= static_cast<uint32_t>(chunk);
        if ((header & 0x80000000u) != 0 || header == 0) break;
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SourceBytes()));
}

void BM_ZlibUncompress(benchmark::State& state) {
  const std::vector<uint8_t>& file = File("ZLIB");
  const auto blocks = Blocks(file);
  std::vector<unsigned char> buffer(SourceBytes());
  for (auto _ : state) {
    unsigned char* out = buffer.data();
    for (uint32_t k = 0; k < kLevels; ++k) {
      uLongf length = static_cast<uLongf>(Source().faces[0][kLevels - 1 - k].size());
      uncompress(out, &length, file.data() + blocks[k].first, blocks[k].second);
      out += length;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SourceBytes()));
}

BENCHMARK(BM_LoadEddsCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCopyBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEddsLz4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4LibraryDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEddsZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zrn
