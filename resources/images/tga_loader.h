#pragma once
// ".tga" files: true colour (15/16, 24 and 32 bits) and 8-bit grey, raw
// or run-length encoded, in either row order and either direction.
// Colour-mapped images are refused: the pixels would be palette indices.

#include <cstdint>
#include <memory>

#include "resources/images/image_loader.h"

namespace zrn {

class TGALoader final : public ImageFormatLoader {
 public:
  TGALoader(uint32_t bytesPerPixel, bool runLength, bool topDown, bool leftToRight)
      : bytesPerPixel_(bytesPerPixel), runLength_(runLength), topDown_(topDown), leftToRight_(leftToRight) {}

  int32_t Load(CInputStream& stream, const ImageInfo& info, uint32_t mips, uint32_t flags, uint32_t maximumSize,
               ImageData& target) override;

 private:
  uint32_t bytesPerPixel_;
  bool runLength_;
  bool topDown_;
  bool leftToRight_;
};

class TGALoaderHandler final : public ImageLoaderHandler {
 public:
  // Refusals rewind the stream to 0.
  int32_t Open(CInputStream& stream, std::unique_ptr<ImageFormatLoader>& loader, ImageInfo& info) override;
  const char* GetExtension() const override { return ".tga"; }
};

}  // namespace zrn
