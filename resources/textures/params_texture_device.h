#pragma once
// The particle system's parameter pages on textures: each page's device
// texture is a 256 x 256 texture of four-byte texels named "EmitorParams",
// written whole from the page's image. Without a device none is made and
// the pages keep their images only, as the particle code says once.

#include <memory>
#include <span>

#include "resources/textures/zrn_texture.h"
#include "src/base_world/particles/particle_seams.h"

namespace zrn {

class TextureParamsTexture final : public ParamsTexture {
 public:
  explicit TextureParamsTexture(TextureRef texture) : texture_(std::move(texture)) {}
  Texture& GetTexture() const { return *texture_; }

 private:
  TextureRef texture_;
};

class TextureParamsDevice final : public ParamsTextureDevice {
 public:
  static constexpr uint32_t kSide = 256;
  static constexpr uint32_t kRowBytes = kSide * 4;
  static constexpr uint32_t kFlags = TEXFLAG_PROCEDURAL | TEXFLAG_NO_MIPS | 0x100;

  explicit TextureParamsDevice(TextureDevice& renderer) : renderer_(renderer) {}

  std::shared_ptr<ParamsTexture> CreateTexture() override;
  // An image shorter than the page writes nothing.
  void UploadImage(ParamsTexture& texture, std::span<const uint8_t> image) override;

 private:
  TextureDevice& renderer_;
};

}  // namespace zrn
