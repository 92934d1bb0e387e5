/*
 * Wraps a staging texture as image data, so that its levels can be locked and read like a loaded
 * image's. Create makes the texture and one lock mask a slice; LockLevel picks the texture's lock
 * call by its shape, and UnlockLevel must pick the matching one.
 */
#include "resources/textures/texture_image_data.h"

#include "resources/images/texture_formats.h"
#include "resources/textures/texture_rows.h"

namespace zrn {

const TypeInfo TextureImageData::kTypeInfo{"TextureImageData"};

void TextureImageData::Release() {
  texture_.Reset();
}

uint64_t TextureImageData::GetMemorySize() const {
  return kOwnSize + (texture_ ? texture_->MemorySize() : 0);
}

int32_t TextureImageData::Create(uint32_t width, uint32_t height, uint32_t depth, uint32_t mips,
                                 uint32_t format, uint32_t flags, uint32_t type) {
  // Dropped first, so that after a failed Create the size and format getters answer 0 and no old
  // lock marks remain.
  texture_.Reset();
  lockedMips_.clear();
  texture_ = CreateTexture(
      renderer_, ResourceName::FromName(name_.empty() ? nullptr : name_.c_str()), width, height,
      depth, mips, format, flags | TEXFLAG_STAGING, static_cast<int32_t>(type));
  if (!texture_) return kImageDamaged;
  lockedMips_.assign(texture_->Slices(), 0);
  return kImageOk;
}

uint32_t TextureImageData::FaceCount() const {
  if (!texture_) return 0;
  return texture_->HasFlags(TEXFLAG_CUBE) ? 6 : 1;
}

bool TextureImageData::LockLevel(uint32_t face, uint32_t mip, ImageLock& lock) {
  if (!texture_ || face >= FaceCount() || mip >= texture_->MipCount()) return false;
  Texture& texture = *texture_;
  TextureLock locked;
  bool done = false;
  if (texture.HasFlags(TEXFLAG_CUBE | TEXFLAG_ARRAY))
    done = texture.LockSlice(face, mip, nullptr, locked, nullptr, true);
  else if (texture.IsVolume() || texture.Depth() > 1)
    done = texture.LockVolume(mip, nullptr, locked, nullptr, true);
  else
    done = texture.Lock(mip, nullptr, locked, nullptr, true);
  if (!done) return false;
  const uint32_t rows = RowCount(texture.LevelHeight(mip), texture.Format());
  lock.data = locked.data;
  lock.pitch = locked.rowPitch;
  // A lock may report no slice pitch; it is then worked out from the rows: a pitch of 1024 over
  // 256 rows gives 262144. The 64-bit operand keeps the product from overflowing.
  lock.sliceSize = locked.slicePitch != 0 ? locked.slicePitch : uint64_t{locked.rowPitch} * rows;
  lock.levelBytes = lock.sliceSize * texture.LevelDepth(mip);
  // Locking mips 0 and 2 gives 5. UnlockLevel leaves the bits set; Create starts them afresh.
  if (face < lockedMips_.size()) lockedMips_[face] |= 1u << mip;
  return true;
}

void TextureImageData::UnlockLevel(uint32_t face, uint32_t mip) {
  if (!texture_) return;
  Texture& texture = *texture_;
  if (texture.HasFlags(TEXFLAG_CUBE | TEXFLAG_ARRAY))
    texture.UnlockSlice(face, mip);
  else
    texture.Unlock(mip);
}

}  // namespace zrn
