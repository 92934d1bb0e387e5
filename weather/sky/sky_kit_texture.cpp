/*
 * Pairs a device texture with a system-memory copy that is mapped for writing. A writer makes
 * both, holds the copy locked through a SkyKitLockedTexture and marks it changed; the upload then
 * waits until the device texture is next asked for. The data pointer and both pitches hold only
 * between Lock and Unlock.
 */
#include "weather/sky/sky_kit_texture.h"

namespace zrn {

namespace {

// The pool the kit's textures are made in.
constexpr int32_t kKitPool = 16;

}  // namespace

SkyKitTexture::~SkyKitTexture() {
  // Unlock comes first because it needs the copy's handle, which ReleaseCopy gives up.
  Unlock();
  ReleaseCopy();
  if (deviceTexture_ >= 0) device_.ReleaseTexture(deviceTexture_);
}

bool SkyKitTexture::Create(const char* name, int32_t width, int32_t height, int32_t depth, int32_t format) {
  if (deviceTexture_ >= 0) device_.ReleaseTexture(deviceTexture_);
  const SkyKitTextureNames::Names named = names_.Next(name);
  deviceTexture_ = device_.CreateTexture(named.device, width, height, format, 1, depth, kDeviceUsage, kKitPool);
  return deviceTexture_ >= 0;
}

bool SkyKitTexture::CreateSystemCopy(const char* name, int32_t width, int32_t height, int32_t depth,
                                     int32_t format) {
  Unlock();
  ReleaseCopy();
  const SkyKitTextureNames::Names named = names_.Next(name);
  const int32_t handle = device_.CreateTexture(named.system, width, height, format, 1, depth, kSystemUsage, kKitPool);
  // A failure leaves no copy at all, as the old one is already released.
  if (handle < 0) return false;
  copy_ = std::make_unique<SystemCopy>();
  copy_->handle = handle;
  copy_->width = width;
  copy_->height = height;
  copy_->depth = depth;
  return true;
}

void SkyKitTexture::ReleaseCopy() {
  if (copy_) device_.ReleaseTexture(copy_->handle);
  copy_.reset();
}

bool SkyKitTexture::Lock() {
  if (!copy_ || locked_) return false;
  const bool volume = copy_->depth != 1;
  int64_t rowPitch = 0;
  int64_t slicePitch = 0;
  uint8_t* const data = device_.Map(copy_->handle, volume, rowPitch, slicePitch);
  if (data == nullptr) return false;
  copy_->data = data;
  copy_->rowPitch = rowPitch;
  // A 2D mapping has a single slice, so its pitch is worked out: 64 rows of 256 bytes give 16384.
  copy_->slicePitch = volume ? slicePitch : rowPitch * copy_->height;
  locked_ = true;
  return true;
}

void SkyKitTexture::Unlock() {
  if (!locked_ || !copy_) return;
  device_.Unmap(copy_->handle);
  copy_->rowPitch = 0;
  copy_->slicePitch = 0;
  copy_->data = nullptr;
  locked_ = false;
}

int32_t SkyKitTexture::DeviceTextureForUse() {
  // While the copy is locked, pending_ stays set and the first use after Unlock uploads it.
  if (pending_ && copy_ && deviceTexture_ >= 0 && !locked_) {
    device_.Upload(copy_->handle, deviceTexture_);
    pending_ = false;
  }
  return deviceTexture_;
}

Texture* SkyKitTexture::ResolvedTexture() {
  const int32_t handle = DeviceTextureForUse();
  return handle >= 0 ? device_.Resolve(handle) : nullptr;
}

// locked_ is declared before data_, so the lock is taken before the pointer is read. If the
// texture was already locked, locked_ is false and the destructor leaves that other lock alone.
SkyKitLockedTexture::SkyKitLockedTexture(SkyKitTexture& texture)
    : texture_(texture), locked_(texture.Lock()), data_(texture.Data()) {}

SkyKitLockedTexture::~SkyKitLockedTexture() {
  if (locked_) texture_.Unlock();
}

// The pointer alone proves nothing: it is also set under another holder's lock.
bool SkyKitLockedTexture::Valid() const {
  return locked_ && data_ != nullptr &&
         static_cast<int64_t>(texture_.Width()) * texture_.Height() * texture_.Depth() > 0;
}

uint8_t* SkyKitLockedTexture::Texel(int64_t index, int32_t texelSize) const {
  const int64_t count = static_cast<int64_t>(texture_.Width()) * texture_.Height() * texture_.Depth();
  if (!Valid() || index < 0 || index >= count) return nullptr;
  return data_ + TexelOffset(index, texelSize, texture_.Width(), texture_.Height(), texture_.RowPitch(),
                             texture_.SlicePitch());
}

// Texels of 4 bytes, 64 to a row, need a row pitch of exactly 256.
bool SkyKitLockedTexture::TightlyPacked(int32_t texelSize) const {
  return texture_.RowPitch() == static_cast<int64_t>(texelSize) * texture_.Width() &&
         texture_.SlicePitch() == texture_.Height() * texture_.RowPitch();
}

}  // namespace zrn
