#pragma once
// A texture made in code (noise and lookup textures): a subclass's
// generator fills each level of each slice, given the level above it.

#include <cstdint>

#include "resources/textures/zrn_texture.h"

namespace zrn {

// What the generator is given for one level.
struct ProceduralLevel {
  unsigned char* data = nullptr;
  const unsigned char* previous = nullptr;  // null for mip 0
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 0;
  uint32_t previousWidth = 0;
  uint32_t previousHeight = 0;
  uint32_t previousDepth = 0;
  uint32_t mip = 0;
  uint32_t rowBytes = 0;
  uint32_t sliceBytes = 0;
  uint32_t previousRowBytes = 0;
  uint32_t previousSliceBytes = 0;
};

class ProceduralTexture {
 public:
  // A full chain when mipmapped, else one mip; type 16. Without a device
  // no texture is made.
  ProceduralTexture(TextureDevice& renderer, uint32_t width, uint32_t height, uint32_t depth,
                    uint32_t format, bool mipmapped, bool cube, ResourceName name);
  virtual ~ProceduralTexture() = default;
  ProceduralTexture(const ProceduralTexture&) = delete;
  ProceduralTexture& operator=(const ProceduralTexture&) = delete;

  // Fills every level of every slice; false without a texture or when a
  // level cannot be written.
  bool Generate();

  Texture* GetTexture() const { return texture_.Get(); }
  // The texture's version value at the last generation (0 before).
  uint32_t GeneratedVersion() const { return generatedVersion_; }
  // Whether the texture's contents changed since the last generation.
  bool NeedsGeneration() const { return texture_ && texture_->Version() != generatedVersion_; }

 protected:
  virtual void GenerateLevel(const ProceduralLevel& level) = 0;

 private:
  uint32_t generatedVersion_ = 0;
  TextureRef texture_;
};

}  // namespace zrn
