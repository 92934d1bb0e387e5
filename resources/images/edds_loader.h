#pragma once
// ".edds": a DDS file marked "ZRN1" whose pixel data is one block per
// level, smallest level first, each stored as "COPY", "LZ4 ", "LZO " or
// "ZLIB". A load reads the small levels it keeps and stops before the
// large ones it drops.

#include <cstdint>
#include <memory>

#include "resources/images/dds_loader.h"

namespace zrn {

class DDSCompLoader final : public DDSLoader {
 public:
  int32_t Load(CInputStream& stream, const ImageInfo& info, uint32_t mips, uint32_t flags, uint32_t maximumSize,
               ImageData& target) override;
};

class DDSCompLoaderHandler final : public DDSLoaderHandler {
 public:
  // Requires the marker: without it the stream is rewound and 4 given.
  int32_t Open(CInputStream& stream, std::unique_ptr<ImageFormatLoader>& loader, ImageInfo& info) override;
  const char* GetExtension() const override { return ".edds"; }
};

}  // namespace zrn
