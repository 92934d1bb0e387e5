#pragma once
// The "EmitorParams" pages: every emitter of a loaded effect owns three
// rows of 256 texels (its colour, alpha and size curves over life and over
// the effect's time) in a page of 256 x 256 texels, 85 emitters a page. A
// slot id is the page number x 256 + the slot index; 0xFFFF is none. Pages
// keep their CPU image; the device texture is made when a page fills its
// first slot and uploaded when it is asked for after a change. Main thread
// only.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "src/base_world/particles/particle_seams.h"

namespace zrn {

inline constexpr uint16_t kNoParamsSlot = 0xFFFF;
inline constexpr uint32_t kParamsRows = 3;
inline constexpr uint32_t kParamsBlockBytes = kParamsRows * 1024;

class EmitorParamsPage {
 public:
  static constexpr uint32_t kSlots = 85;
  static constexpr uint32_t kSize = 256;
  static constexpr uint32_t kImageBytes = kSize * kSize * 4;

  explicit EmitorParamsPage(ParamsTextureDevice& device);

  // Makes the texture and the image again when they were dropped.
  void Create(ParamsTextureDevice& device);
  bool HasFreeSlot() const { return freeCount_ != 0; }
  bool AllFree() const { return freeCount_ == kSlots; }
  bool HasImage() const { return !image_.empty(); }
  uint16_t TakeSlot();
  // False when the slot is out of range or already free.
  bool GiveBack(uint16_t slot);
  // Copies the block into the slot's three rows and marks the page dirty.
  void WriteSlot(uint16_t slot, std::span<const uint8_t, kParamsBlockBytes> block);
  // The image and the texture go; the page stays.
  void Drop();
  // The texture, uploaded first when the image changed since.
  ParamsTexture* Texture(ParamsTextureDevice& device);

  std::span<const uint8_t> Image() const { return image_; }
  bool Dirty() const { return dirty_; }
  uint32_t FreeCount() const { return freeCount_; }

 private:
  std::shared_ptr<ParamsTexture> texture_;
  std::vector<uint8_t> image_;
  std::array<uint16_t, kSlots> free_{};
  uint32_t freeCount_ = 0;
  bool dirty_ = false;
};

class EmitorParamsAtlas {
 public:
  // 16-bit ids address 256 pages.
  static constexpr uint32_t kMaxPages = 256;

  explicit EmitorParamsAtlas(ParamsTextureDevice& device) : device_(&device) {}

  // Writes the block into the slot (a new one for kNoParamsSlot) and
  // answers the slot's id; kNoParamsSlot when every page is full or the id
  // names no slot.
  uint16_t Write(uint16_t slotId, std::span<const uint8_t, kParamsBlockBytes> block);
  // Gives the slot back; a page whose slots are all free drops its image
  // and texture.
  void Release(uint16_t slotId);
  // Every page goes.
  void Clear() { pages_.clear(); }
  // The texture of the id's page, or null.
  ParamsTexture* Texture(uint16_t slotId);

  const EmitorParamsPage* Page(uint32_t number) const {
    return number < pages_.size() ? pages_[number].get() : nullptr;
  }
  uint32_t PageCount() const { return static_cast<uint32_t>(pages_.size()); }
  void SetDevice(ParamsTextureDevice& device) { device_ = &device; }

 private:
  ParamsTextureDevice* device_;
  std::vector<std::unique_ptr<EmitorParamsPage>> pages_;
  bool fullNoted_ = false;
};

}  // namespace zrn
