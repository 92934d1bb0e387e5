#pragma once
// A CPU-readable staging texture seen as image data, the interface the
// image loaders fill, so that a texture can be read level by level (the
// DDS writer). Without a graphics device no staging texture is made and
// Create answers 3.

#include <cstdint>
#include <string>
#include <vector>

#include "resources/images/image_data.h"
#include "resources/textures/zrn_texture.h"

namespace zrn {

class TextureImageData final : public ImageData {
 public:
  static const TypeInfo kTypeInfo;
  // The memory size of the object itself.
  static constexpr uint64_t kOwnSize = 56;

  TextureImageData(TextureDevice& renderer, std::string name)
      : renderer_(renderer), name_(std::move(name)) {}

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || ImageData::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "TextureImageData"; }

  // Drops the texture.
  void Release() override;
  uint64_t GetMemorySize() const override;
  // A texture of the stored name with the flags plus TEXFLAG_STAGING.
  int32_t Create(uint32_t width, uint32_t height, uint32_t depth, uint32_t mips, uint32_t format,
                 uint32_t flags, uint32_t type) override;
  bool LockLevel(uint32_t face, uint32_t mip, ImageLock& lock) override;
  bool GetLevelData(uint32_t face, uint32_t mip, ImageLock& lock) override {
    return LockLevel(face, mip, lock);
  }
  void UnlockLevel(uint32_t face, uint32_t mip) override;
  uint32_t Format() const override { return texture_ ? texture_->Format() : 0; }
  uint32_t Width() const override { return texture_ ? texture_->Width() : 0; }
  uint32_t Height() const override { return texture_ ? texture_->Height() : 0; }
  uint32_t Depth() const override { return 0; }
  uint32_t FaceCount() const override;
  uint32_t MipCount() const override { return texture_ ? texture_->MipCount() : 0; }
  const unsigned char* Data() const override { return nullptr; }

  Texture* GetTexture() const { return texture_.Get(); }
  // The mips of a slice locked so far, one bit a mip.
  uint32_t LockedMips(uint32_t slice) const {
    return slice < lockedMips_.size() ? lockedMips_[slice] : 0;
  }

 private:
  TextureDevice& renderer_;
  TextureRef texture_;
  std::string name_;
  std::vector<uint32_t> lockedMips_;
};

}  // namespace zrn
