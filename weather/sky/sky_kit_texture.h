#pragma once
// A texture the materials make for the kit: a device texture and, for the
// kit to write into, a system-memory copy that is locked while written.
// The renderer makes both and maps the copy; a server has no renderer, so
// none is made there.

#include <cstdint>
#include <memory>

#include "resources/textures/zrn_texture.h"
#include "weather/sky/sky_kit_renderers.h"

namespace zrn {

// The renderer's side: textures by handle (-1 when none could be made),
// and the mapping of a system copy with its row and slice pitches.
class SkyKitTextureDevice {
 public:
  virtual ~SkyKitTextureDevice() = default;
  virtual int32_t CreateTexture(const char* name, int32_t width, int32_t height, int32_t format, int32_t mipLevels,
                                int32_t depth, uint32_t usage, int32_t pool) = 0;
  virtual void ReleaseTexture(int32_t handle) = 0;
  // A 2D or 3D mapping of the texture; null when it cannot be mapped.
  virtual uint8_t* Map(int32_t handle, bool volume, int64_t& rowPitch, int64_t& slicePitch) = 0;
  virtual void Unmap(int32_t handle) = 0;
  // Refreshes a device texture from a system copy; the renderer's texture
  // object of a handle (null where the renderer keeps none).
  virtual void Upload(int32_t systemHandle, int32_t deviceHandle) {}
  virtual Texture* Resolve(int32_t handle) { return nullptr; }
};

class SkyKitTexture {
 public:
  // The usages of the device texture and of its system copy.
  static constexpr uint32_t kDeviceUsage = 0x4081;
  static constexpr uint32_t kSystemUsage = 0x4082;

  SkyKitTexture(SkyKitTextureDevice& device, SkyKitTextureNames& names) : device_(device), names_(names) {}
  ~SkyKitTexture();
  SkyKitTexture(const SkyKitTexture&) = delete;
  SkyKitTexture& operator=(const SkyKitTexture&) = delete;

  // The device texture "SkyKitGpu_<n>(<name>)", one mip level.
  bool Create(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format);
  // Its system copy "SkyKitSys_<n>(<name>)", replacing the previous one.
  bool CreateSystemCopy(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format);
  // Fails without a copy or while locked; a copy of depth 1 is mapped as a
  // 2D texture (its slice pitch the row pitch times the height).
  bool Lock();
  void Unlock();

  // The copy was written: the device texture is refreshed from it before
  // its next use.
  void MarkChanged() { pending_ = copy_ != nullptr && deviceTexture_ >= 0; }
  bool PendingUpload() const { return pending_; }
  // The device texture for a draw or a fill, a pending copy uploaded first.
  int32_t DeviceTextureForUse();
  Texture* ResolvedTexture();

  bool Locked() const { return locked_; }
  int32_t DeviceTexture() const { return deviceTexture_; }
  uint8_t* Data() const { return copy_ ? copy_->data : nullptr; }
  int64_t RowPitch() const { return copy_ ? copy_->rowPitch : 0; }
  int64_t SlicePitch() const { return copy_ ? copy_->slicePitch : 0; }
  int32_t Width() const { return copy_ ? copy_->width : 0; }
  int32_t Height() const { return copy_ ? copy_->height : 0; }
  int32_t Depth() const { return copy_ ? copy_->depth : 0; }

 private:
  struct SystemCopy {
    int32_t handle = -1;
    int32_t width = 0, height = 0, depth = 0;
    int64_t rowPitch = 0, slicePitch = 0;
    uint8_t* data = nullptr;
  };
  void ReleaseCopy();

  SkyKitTextureDevice& device_;
  SkyKitTextureNames& names_;
  int32_t deviceTexture_ = -1;
  std::unique_ptr<SystemCopy> copy_;
  bool locked_ = false;
  bool pending_ = false;
};

// A texture locked while this lives, addressed texel by texel.
class SkyKitLockedTexture {
 public:
  explicit SkyKitLockedTexture(SkyKitTexture& texture);
  ~SkyKitLockedTexture();
  SkyKitLockedTexture(const SkyKitLockedTexture&) = delete;
  SkyKitLockedTexture& operator=(const SkyKitLockedTexture&) = delete;

  // Locked, with texels to address.
  bool Valid() const;
  // Where texel i lies, for texels of the size in bytes; null for one
  // outside the texture.
  uint8_t* Texel(int64_t index, int32_t texelSize) const;
  // Rows and slices follow each other without padding.
  bool TightlyPacked(int32_t texelSize) const;

 private:
  SkyKitTexture& texture_;
  bool locked_;
  uint8_t* data_;
};

}  // namespace zrn
