/*
 * Makes an empty texture and has a subclass fill it on the CPU, level by level. Generate walks the
 * slices, and the mips within each, hands GenerateLevel a packed buffer and uploads the result.
 * Two buffers change places after each level, so that the level just written is the next one's
 * source.
 */
#include "resources/textures/procedural_texture.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "resources/images/image_data.h"
#include "resources/images/texture_formats.h"
#include "resources/textures/texture_rows.h"

namespace zrn {

ProceduralTexture::ProceduralTexture(TextureDevice& renderer, uint32_t width, uint32_t height,
                                     uint32_t depth, uint32_t format, bool mipmapped, bool cube,
                                     ResourceName name) {
  const uint32_t flags = TEXFLAG_PROCEDURAL | (mipmapped ? 0u : uint32_t{TEXFLAG_NO_MIPS}) |
                         (cube ? uint32_t{TEXFLAG_CUBE} : 0u);
  // A mip count of 0 asks for the full chain. The texture may come back null, which Generate tests
  // for.
  texture_ = CreateTexture(renderer, std::move(name), width, height, depth, mipmapped ? 0 : 1,
                           format, flags, kTextureTypeProcedural);
}

bool ProceduralTexture::Generate() {
  if (!texture_) return false;
  Texture& texture = *texture_;
  const uint32_t format = texture.Format();
  const uint32_t mips = texture.HasFlags(TEXFLAG_NO_MIPS) ? 1 : texture.MipCount();
  const size_t topBytes = TextureSurfaceSize(texture.LevelWidth(0), texture.LevelHeight(0),
                                             texture.LevelDepth(0), format);
  // Sized for mip 0, the largest level, so the same buffer serves every smaller one.
  std::vector<unsigned char> current(topBytes, 0);
  std::vector<unsigned char> previous(mips >= 2 ? topBytes : 0, 0);
  bool written = true;
  for (uint32_t slice = 0; slice < texture.Slices(); ++slice) {
    for (uint32_t mip = 0; mip < mips; ++mip) {
      ProceduralLevel level;
      level.data = current.data();
      level.mip = mip;
      level.width = texture.LevelWidth(mip);
      level.height = texture.LevelHeight(mip);
      level.depth = texture.LevelDepth(mip);
      level.rowBytes = PackedRowBytes(level.width, format);
      level.sliceBytes = level.rowBytes * RowCount(level.height, format);
      if (mip > 0) {
        level.previous = previous.data();
        level.previousWidth = texture.LevelWidth(mip - 1);
        level.previousHeight = texture.LevelHeight(mip - 1);
        level.previousDepth = texture.LevelDepth(mip - 1);
        level.previousRowBytes = PackedRowBytes(level.previousWidth, format);
        level.previousSliceBytes = level.previousRowBytes * RowCount(level.previousHeight, format);
      }
      GenerateLevel(level);
      // A failed level does not stop the loop: the rest are still written, and only the answer
      // turns false.
      if (texture.UpdateLevel(slice, mip, current.data(), nullptr) != kImageOk) written = false;
      std::swap(current, previous);
      // With one mip, previous starts empty, so the swap leaves current empty; a second slice
      // needs it allocated again.
      if (current.size() < topBytes) current.assign(topBytes, 0);
    }
  }
  // Read after the uploads, so that version changes they make do not count as a need to generate
  // again.
  generatedVersion_ = texture.Version();
  return written;
}

}  // namespace zrn
