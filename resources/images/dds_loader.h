#pragma once
// Plain ".dds" files, and the surface copy that moves one level from a
// stream into a locked image level (the EDDS loader uses it too). A DDS
// file holds, face after face, each face's levels from the largest down.

#include <cstdint>
#include <memory>

#include "resources/images/image_loader.h"

namespace zrn {

class CInputStream;

// Reads one level of w x h x d from the stream into the lock, in the
// format's file layout; 24-bit colour pixels gain an alpha byte of 255.
// Writes stay within the lock's level; false when the stream ran short.
bool CopySurface(const ImageLock& lock, const ImageInfo& info, uint32_t width, uint32_t height, uint32_t depth,
                 CInputStream& stream);

class DDSLoader : public ImageFormatLoader {
 public:
  int32_t Load(CInputStream& stream, const ImageInfo& info, uint32_t mips, uint32_t flags, uint32_t maximumSize,
               ImageData& target) override;
};

class DDSLoaderHandler : public ImageLoaderHandler {
 public:
  int32_t Open(CInputStream& stream, std::unique_ptr<ImageFormatLoader>& loader, ImageInfo& info) override;
  const char* GetExtension() const override { return ".dds"; }
};

}  // namespace zrn
