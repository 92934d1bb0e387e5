// Arbitrary bytes as a ".paa" and as a ".pac" texture file: the header
// scan, then every level it found loaded into each destination format,
// into a buffer of exactly the level's size. Every write must stay inside
// the buffer (the address sanitizer checks), and a scan must leave levels
// inside the size limits. The same bytes handed out in pieces of a few
// bytes, as a bank hands out pages, must scan to the same levels.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/stream_buffer.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "textures/texture_source_pac.h"

namespace paa_source_fuzz {

constexpr PacFormat kDestinations[] = {
    PacFormat::AI88,     PacFormat::RGB565, PacFormat::ARGB1555, PacFormat::ARGB4444,
    PacFormat::ARGB8888, PacFormat::DXT1,   PacFormat::DXT2,     PacFormat::DXT3,
    PacFormat::DXT4,     PacFormat::DXT5};

class ChoppedStream final : public QIStream {
 public:
  ChoppedStream(std::span<const uint8_t> bytes, uint64_t pieceSize)
      : bytes_(bytes), pieceSize_(pieceSize) {}
  PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer& current, uint64_t position) override {
    current.buffer.Free();
    if (position >= bytes_.size()) return PosQIStreamBuffer(nullptr, position, 0);
    const uint64_t start = position / pieceSize_ * pieceSize_;
    const uint64_t length = std::min<uint64_t>(pieceSize_, bytes_.size() - start);
    return PosQIStreamBuffer(Ref<QIStreamBuffer>(new QIStreamBufferTemp(
                                 bytes_.data() + start, static_cast<int32_t>(length))),
                             start, length);
  }
  bool PreloadBuffer(RequestableObject*, std::unique_ptr<RequestableObject::RequestContext>,
                     int32_t, uint64_t, uint64_t) override {
    return true;
  }
  uint64_t GetDataSize() const override { return bytes_.size(); }
  std::unique_ptr<QIStream> Clone() const override {
    return std::make_unique<ChoppedStream>(bytes_, pieceSize_);
  }

 private:
  const std::span<const uint8_t> bytes_;
  const uint64_t pieceSize_;
};

class ChoppedSource final : public TextureSourcePacBase {
 public:
  ChoppedSource(std::span<const uint8_t> bytes, uint64_t pieceSize)
      : bytes_(bytes), pieceSize_(pieceSize) {}
  std::unique_ptr<QIStream> OpenStream() override {
    if (bytes_.empty()) return nullptr;
    return std::make_unique<ChoppedStream>(bytes_, pieceSize_);
  }

 private:
  const std::span<const uint8_t> bytes_;
  const uint64_t pieceSize_;
};

// The scan over small pieces finds what the scan over one piece found.
void CompareChopped(std::span<const uint8_t> bytes, const char* name, bool ok,
                    const TextureSourcePacBase& whole, const PacLevelMem* wholeLevels) {
  ChoppedSource chopped(bytes, 1 + bytes.size() % 13);
  chopped.SetName(name);
  PacLevelMem levels[10];
  if (chopped.Init(levels, 10) != ok) std::abort();
  if (!ok) return;
  if (chopped.GetMipmapCount() != whole.GetMipmapCount() ||
      chopped.GetFormat() != whole.GetFormat())
    std::abort();
  for (int i = 0; i < whole.GetMipmapCount(); ++i) {
    if (levels[i].width != wholeLevels[i].width || levels[i].height != wholeLevels[i].height ||
        levels[i].start != wholeLevels[i].start) {
      std::abort();
    }
  }
}

void ScanAndLoad(std::span<const uint8_t> bytes, const char* name) {
  TextureSourcePacMemory source(bytes);
  source.SetName(name);
  PacLevelMem levels[10];
  const bool ok = source.Init(levels, 10);
  CompareChopped(bytes, name, ok, source, levels);
  if (!ok) return;
  const int count = source.GetMipmapCount();
  if (count < 0 || count > 10) std::abort();
  for (int i = 0; i < count; ++i) {
    if (levels[i].width < 0 || levels[i].width > PacLevelMem::kMaxSide || levels[i].height < 0 ||
        levels[i].height > PacLevelMem::kMaxSide) {
      std::abort();
    }
    for (const PacFormat format : kDestinations) {
      PacLevelMem level = levels[i];
      level.SetDestFormat(format);
      std::vector<uint8_t> dst(level.DestinationBytes());
      source.GetMipmapData(dst, level, i);
      if (!dst.empty()) level.GetPixelUV(dst, 0.7f, 0.3f);
    }
  }
}

}  // namespace paa_source_fuzz

extern "C" int VORN_FUZZ_ENTRY(paa_source_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace paa_source_fuzz;
  static const ReportLinesWhileSilenced silenced;
  const std::span<const uint8_t> bytes(data, size);
  ScanAndLoad(bytes, "data\\fuzz.paa");
  ScanAndLoad(bytes, "data\\fuzz.pac");
  return 0;
}
