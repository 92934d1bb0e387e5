#pragma once
// What image decoding fills: the description a handler reads from a file
// (ImageInfo), the image data interface the loaders write levels into, and
// the image in memory. An image holds faces (six for a cube map), each
// holding its levels from the largest down.

#include <cstdint>
#include <memory>

#include "core/zrn/base_item.h"

namespace zrn {

// Result codes of image and texture operations.
enum ImageResult : int32_t {
  kImageOk = 0,
  kImageDamaged = 3,    // damaged data, or the target refused
  kImageNotMine = 4,    // not this loader's format, or the stream is too short
};

// Flags of Create and the loads.
inline constexpr uint32_t kImageArray = 0x400;  // the depth counts faces
inline constexpr uint32_t kImageCube = 0x800;   // six faces
inline constexpr uint32_t kImageLargestLevelOnly = 0x1000;
inline constexpr uint32_t kImageFullSize = 0x4000;  // the maximum size is 8192 whatever the skip

// Limits that keep a file's header from asking for more than any texture
// needs: checked before an image allocates.
inline constexpr uint32_t kMaxImageSide = 16384;
inline constexpr uint32_t kMaxImageDepth = 2048;
inline constexpr uint32_t kMaxImageLevels = 14;
inline constexpr uint64_t kMaxImageBytes = uint64_t{1} << 30;

struct ImageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  // 1; the slices of a volume; the array count of a DDS DX10 header.
  uint32_t depth = 0;
  // Source bits per pixel; for block formats 16 means 8-byte blocks and
  // 32 means 16-byte blocks.
  uint32_t bitsPerPixel = 0;
  uint32_t mipCount = 0;
  uint32_t format = 0;
  // DDS: a block-compressed format; PAA: some level is LZO-compressed.
  uint8_t compressed = 0;
  uint8_t cube = 0;
  uint8_t cleared = 0;
  uint8_t volume = 0;
  uint8_t dx10 = 0;
};

// A locked level: its start, the bytes of one row (one block row for block
// formats), the bytes of one depth slice, and the bytes the level holds,
// which no write may pass.
struct ImageLock {
  unsigned char* data = nullptr;
  uint32_t pitch = 0;
  uint64_t sliceSize = 0;
  uint64_t levelBytes = 0;
};

class ImageData : public BaseItem {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ImageData"; }

  virtual void Release() = 0;
  virtual uint64_t GetMemorySize() const = 0;
  // 0, or 3 for a zero size or one past the limits.
  virtual int32_t Create(uint32_t width, uint32_t height, uint32_t depth, uint32_t mips, uint32_t format,
                         uint32_t flags, uint32_t type) = 0;
  // Both false outside the image; LockLevel also gives the slice size.
  virtual bool LockLevel(uint32_t face, uint32_t mip, ImageLock& lock) = 0;
  virtual bool GetLevelData(uint32_t face, uint32_t mip, ImageLock& lock) = 0;
  virtual void UnlockLevel(uint32_t face, uint32_t mip) = 0;
  virtual uint32_t Format() const = 0;
  virtual uint32_t Width() const = 0;
  virtual uint32_t Height() const = 0;
  virtual uint32_t Depth() const = 0;
  virtual uint32_t FaceCount() const = 0;
  virtual uint32_t MipCount() const = 0;
  virtual const unsigned char* Data() const = 0;
};

// Whether an image of these sizes stays within the limits above.
bool ImageWithinLimits(uint32_t width, uint32_t height, uint32_t depth, uint32_t mips, uint32_t format,
                       uint32_t flags);

class MemoryImageData final : public ImageData {
 public:
  static const TypeInfo kTypeInfo;

  MemoryImageData() = default;
  ~MemoryImageData() override = default;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || ImageData::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "MemoryImageData"; }

  void Release() override;
  uint64_t GetMemorySize() const override { return uint64_t{faceCount_} * bytesPerFace_; }
  int32_t Create(uint32_t width, uint32_t height, uint32_t depth, uint32_t mips, uint32_t format, uint32_t flags,
                 uint32_t type) override;
  bool LockLevel(uint32_t face, uint32_t mip, ImageLock& lock) override;
  bool GetLevelData(uint32_t face, uint32_t mip, ImageLock& lock) override;
  void UnlockLevel(uint32_t face, uint32_t mip) override {}
  uint32_t Format() const override { return format_; }
  uint32_t Width() const override { return width_; }
  uint32_t Height() const override { return height_; }
  uint32_t Depth() const override { return depth_; }
  uint32_t FaceCount() const override { return faceCount_; }
  uint32_t MipCount() const override { return mipCount_; }
  const unsigned char* Data() const override { return data_.get(); }

  uint64_t BytesPerFace() const { return bytesPerFace_; }
  // The levels of a face that have been locked, one bit a level.
  uint32_t LockedLevels(uint32_t face) const { return face < 6 ? lockedLevels_[face] : 0; }

 private:
  struct AlignedFree {
    void operator()(unsigned char* data) const;
  };

  uint32_t LevelWidth(uint32_t mip) const;
  uint32_t LevelHeight(uint32_t mip) const;
  uint32_t LevelDepth(uint32_t mip) const;
  uint64_t LevelOffset(uint32_t mip) const { return mip == 0 ? 0 : levelOffsets_[mip - 1]; }
  bool FindLevel(uint32_t face, uint32_t mip, ImageLock& lock);

  uint32_t format_ = 0;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  uint16_t depth_ = 0;
  uint8_t mipCount_ = 0;
  uint8_t faceCount_ = 0;
  std::unique_ptr<unsigned char, AlignedFree> data_;
  uint64_t bytesPerFace_ = 0;
  // Where each level after the first starts within a face.
  uint64_t levelOffsets_[kMaxImageLevels - 1] = {};
  // The layout's depth: 1 for cubes and arrays, whose depth counts faces.
  uint16_t layoutDepth_ = 0;
  uint32_t lockedLevels_[6] = {};
};

}  // namespace zrn
