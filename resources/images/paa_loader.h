#pragma once
// ".paa", the older engine's texture file, as the newer engine reads it: a
// type tag, tagged sections ("GGAT"), a palette that is skipped, and up to
// 16 levels of LZSS-packed 16-bit texels or DXT blocks, raw or LZO-packed.

#include <cstdint>
#include <functional>
#include <memory>

#include "resources/images/image_loader.h"

namespace zrn {

class CInputStream;

// Unpacks n bytes of the LZSS form (4,096-byte window of spaces, first
// write at 4,078, a signed-byte checksum word after the data) in rows of
// rowBytes output bytes placed pitch bytes apart. With palette16 each
// unpacked byte is written as its 2-byte palette entry. 0, or 3 for a
// short read, a checksum that differs, n of 0, a pitch shorter than a
// row or, with the palette, an odd row. The output must hold the rows
// that n bytes (2n with the palette) make, pitch bytes apart; a
// back-reference never writes past them.
int32_t DecodePaaLzss(CInputStream& stream, unsigned char* output, uint32_t n, uint32_t rowBytes,
                      uint32_t pitch, const uint16_t* palette16 = nullptr);

// The "GGAT" sections that follow a PAA or PAC type tag, in turn: visit
// gets each one's name and payload length with the stream at its payload
// and reads what it wants of it; the walk goes on after the payload. Stops
// before the first bytes that are not a section. False when a section's
// header is cut, its length passes the end, visit refuses it, or a section
// follows maxSections of them.
bool WalkPaaSections(CInputStream& stream, uint32_t maxSections,
                     const std::function<bool(uint32_t name, uint32_t length)>& visit);

// The same walk over any stream class with CInputStream's members: a
// reader with a final stream class and its own visitor gets it inlined
// (the texture header scan, once per file).
template <class Stream, class Visit>
bool WalkPaaSectionsIn(Stream& stream, uint32_t maxSections, Visit&& visit) {
  constexpr uint32_t kSectionTag = 0x54414747u;  // "GGAT"
  const auto readWord = [&stream](uint32_t& value) {
    unsigned char bytes[4];
    if (stream.Read(bytes, 4) != 4) return false;
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
  };
  for (uint32_t sections = 0;; ++sections) {
    const uint64_t at = stream.Tell();
    uint32_t tag = 0;
    if (!readWord(tag) || tag != kSectionTag) {
      stream.Seek(at);
      return true;
    }
    if (sections == maxSections) return false;
    uint32_t name = 0;
    uint32_t length = 0;
    if (!readWord(name) || !readWord(length) || length > stream.Remaining()) return false;
    const uint64_t payload = stream.Tell();
    if (!visit(name, length)) return false;
    stream.Seek(payload + length);
  }
}

class PAALoader final : public ImageFormatLoader {
 public:
  int32_t Load(CInputStream& stream, const ImageInfo& info, uint32_t mips, uint32_t flags, uint32_t maximumSize,
               ImageData& target) override;
};

class PAALoaderHandler final : public ImageLoaderHandler {
 public:
  // Refusals rewind the stream to 0.
  int32_t Open(CInputStream& stream, std::unique_ptr<ImageFormatLoader>& loader, ImageInfo& info) override;
  const char* GetExtension() const override { return ".paa"; }
};

}  // namespace zrn
