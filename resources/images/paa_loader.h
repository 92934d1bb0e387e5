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
