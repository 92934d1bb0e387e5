/*
 * Lays out a texture in one 16-byte aligned block: faces one after another, the levels of a face
 * packed from the largest down. Create checks the limits, works out the level offsets and the
 * bytes per face, then allocates; FindLevel turns a face and a level into a pointer from those
 * same numbers. The size check is also callable alone, so a loader can refuse a file before it
 * touches its target.
 */
#include "resources/images/image_data.h"

#include <cstdlib>
#include <new>

#include "resources/images/texture_formats.h"

namespace zrn {

const TypeInfo ImageData::kTypeInfo{"ImageData"};
const TypeInfo MemoryImageData::kTypeInfo{"MemoryImageData"};

namespace {

uint32_t Halved(uint32_t size, uint32_t times) {
  // Shifting a 32-bit value by 32 or more is undefined in C++, so such counts are taken as 0. No
  // side falls below 1: 256 halved 9 times gives 1.
  const uint32_t halved = times >= 32 ? 0 : size >> times;
  return halved == 0 ? 1 : halved;
}

uint32_t FaceCountFor(uint32_t depth, uint32_t flags) {
  if ((flags & kImageCube) != 0) return 6;
  if ((flags & kImageArray) != 0) return depth;
  return 1;
}

uint64_t FaceBytes(uint32_t width, uint32_t height, uint32_t layoutDepth, uint32_t mips, uint32_t format) {
  uint64_t bytes = 0;
  for (uint32_t mip = 0; mip < mips; ++mip) {
    bytes += DDSLevelSize(format, 0, Halved(width, mip), Halved(height, mip), Halved(layoutDepth, mip));
  }
  return bytes;
}

}  // namespace

bool ImageWithinLimits(uint32_t width, uint32_t height, uint32_t depth, uint32_t mips, uint32_t format,
                       uint32_t flags) {
  if (width == 0 || height == 0 || depth == 0 || mips == 0) return false;
  // Fourteen levels is also what levelOffsets_ has room for, so Create relies on this check for
  // its array bounds.
  if (width > kMaxImageSide || height > kMaxImageSide || depth > kMaxImageDepth || mips > kMaxImageLevels) {
    return false;
  }
  // The depth of a cube or an array is no volume: it counts as 1 here and enters through the face
  // count instead.
  const bool layered = (flags & (kImageArray | kImageCube)) != 0;
  const uint64_t perFace = FaceBytes(width, height, layered ? 1 : depth, mips, format);
  return perFace * FaceCountFor(depth, flags) <= kMaxImageBytes;
}

// The block comes from std::aligned_alloc, which pairs with std::free and not with delete.
void MemoryImageData::AlignedFree::operator()(unsigned char* data) const { std::free(data); }

void MemoryImageData::Release() {
  data_.reset();
  format_ = 0;
  width_ = height_ = depth_ = layoutDepth_ = 0;
  mipCount_ = faceCount_ = 0;
  bytesPerFace_ = 0;
  for (uint64_t& offset : levelOffsets_) offset = 0;
  for (uint32_t& mask : lockedLevels_) mask = 0;
}

int32_t MemoryImageData::Create(uint32_t width, uint32_t height, uint32_t depth, uint32_t mips, uint32_t format,
                                uint32_t flags, uint32_t /*type*/) {
  // Checked before the old image is released: refused sizes leave it as it was, while a later
  // failure leaves the object empty.
  if (!ImageWithinLimits(width, height, depth, mips, format, flags)) return kImageDamaged;
  if (data_ != nullptr) Release();
  format_ = format;
  width_ = static_cast<uint16_t>(width);
  height_ = static_cast<uint16_t>(height);
  depth_ = static_cast<uint16_t>(depth);
  layoutDepth_ = static_cast<uint16_t>((flags & (kImageArray | kImageCube)) != 0 ? 1 : depth);
  mipCount_ = static_cast<uint8_t>(mips);
  // 0 marks a count too large for the byte; a plain cast would turn 300 faces into 44.
  faceCount_ = static_cast<uint8_t>(FaceCountFor(depth, flags) > 255 ? 0 : FaceCountFor(depth, flags));
  uint64_t offset = 0;
  for (uint32_t mip = 0; mip < mips; ++mip) {
    // The first level starts at 0 and is not stored. Levels of 64, 16 and 4 bytes store 64 and 80,
    // and the face takes 84.
    if (mip > 0) levelOffsets_[mip - 1] = offset;
    offset += DDSLevelSize(format, 0, LevelWidth(mip), LevelHeight(mip), LevelDepth(mip));
  }
  bytesPerFace_ = offset;
  for (uint32_t& mask : lockedLevels_) mask = 0;
  // An array deeper than 255 faces does not fit the face count.
  if (faceCount_ == 0) {
    Release();
    return kImageDamaged;
  }
  const uint64_t total = GetMemorySize();
  // aligned_alloc wants a multiple of the alignment, and at least one byte.
  const uint64_t allocated = total == 0 ? 16 : (total + 15) / 16 * 16;
  auto* const memory = static_cast<unsigned char*>(std::aligned_alloc(16, allocated));
  if (memory == nullptr) {
    Release();
    return kImageDamaged;
  }
  data_.reset(memory);
  return kImageOk;
}

uint32_t MemoryImageData::LevelWidth(uint32_t mip) const { return Halved(width_, mip); }
uint32_t MemoryImageData::LevelHeight(uint32_t mip) const { return Halved(height_, mip); }
uint32_t MemoryImageData::LevelDepth(uint32_t mip) const { return Halved(layoutDepth_, mip); }

bool MemoryImageData::FindLevel(uint32_t face, uint32_t mip, ImageLock& lock) {
  if (face >= faceCount_ || mip >= mipCount_ || data_ == nullptr) return false;
  // With 84 bytes a face and level 1 at 64, face 2 level 1 starts at 2 * 84 + 64 = 232.
  lock.data = data_.get() + uint64_t{face} * bytesPerFace_ + LevelOffset(mip);
  lock.pitch = static_cast<uint32_t>(TextureSurfaceSize(LevelWidth(mip), 1, 1, format_));
  lock.levelBytes = DDSLevelSize(format_, 0, LevelWidth(mip), LevelHeight(mip), LevelDepth(mip));
  // The lock record covers six faces; faces of a deeper array are found but not recorded.
  if (face < 6) lockedLevels_[face] |= 1u << mip;
  return true;
}

bool MemoryImageData::LockLevel(uint32_t face, uint32_t mip, ImageLock& lock) {
  if (!FindLevel(face, mip, lock)) return false;
  lock.sliceSize = uint64_t{LevelHeight(mip)} * TextureFormatUnitSize(format_) * LevelWidth(mip);
  return true;
}

// The slice size is not written here, so the lock keeps the value the caller had in it.
bool MemoryImageData::GetLevelData(uint32_t face, uint32_t mip, ImageLock& lock) { return FindLevel(face, mip, lock); }

}  // namespace zrn
