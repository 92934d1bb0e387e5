/*
 * Hands out parameter slots from pages and keeps each page's CPU image in step with its texture.
 * The atlas splits a slot id into page and slot, and the page keeps its free slots on a stack.
 * Writes only mark a page dirty, and the upload waits until the texture is asked for. Emptied
 * pages stay in the list, so the page numbers in other ids remain valid.
 */
#include "src/base_world/particles/emitor_params.h"

#include <cstring>

#include "src/system/engine_log.h"
#include "src/system/log_print.h"

namespace zrn {

EmitorParamsPage::EmitorParamsPage(ParamsTextureDevice& device) {
  Create(device);
}

void EmitorParamsPage::Create(ParamsTextureDevice& device) {
  texture_ = device.CreateTexture();
  image_.assign(kImageBytes, 0);
  // Slot 0 on top, so that it is taken first.
  for (uint32_t i = 0; i < kSlots; ++i) free_[i] = static_cast<uint16_t>(kSlots - 1 - i);
  freeCount_ = kSlots;
  dirty_ = false;
}

// The caller checks HasFreeSlot first: on an empty stack the count would wrap below zero.
uint16_t EmitorParamsPage::TakeSlot() {
  return free_[--freeCount_];
}

bool EmitorParamsPage::GiveBack(uint16_t slot) {
  if (slot >= kSlots || freeCount_ == kSlots) return false;
  // A slot put on the stack twice would later be handed to two emitters, which would overwrite
  // each other's rows.
  for (uint32_t i = 0; i < freeCount_; ++i)
    if (free_[i] == slot) return false;
  free_[freeCount_++] = slot;
  return true;
}

void EmitorParamsPage::WriteSlot(uint16_t slot, std::span<const uint8_t, kParamsBlockBytes> block) {
  if (image_.empty() || slot >= kSlots) return;
  // Slot 84 starts at byte 258048 and ends at 261120, within the 262144 of the image; the last of
  // the 256 rows stays unused.
  std::memcpy(image_.data() + static_cast<size_t>(slot) * kParamsBlockBytes, block.data(),
              kParamsBlockBytes);
  dirty_ = true;
}

void EmitorParamsPage::Drop() {
  texture_.reset();
  image_.clear();
  // clear() alone keeps the vector's capacity, so the memory is asked back separately.
  image_.shrink_to_fit();
  dirty_ = false;
}

ParamsTexture* EmitorParamsPage::Texture(ParamsTextureDevice& device) {
  if (texture_ != nullptr && dirty_) {
    device.UploadImage(*texture_, image_);
    dirty_ = false;
  }
  return texture_.get();
}

uint16_t EmitorParamsAtlas::Write(uint16_t slotId,
                                  std::span<const uint8_t, kParamsBlockBytes> block) {
  uint32_t pageNumber = 0;
  uint16_t slot = 0;
  if (slotId == kNoParamsSlot) {
    while (pageNumber < pages_.size() && !pages_[pageNumber]->HasFreeSlot()) ++pageNumber;
    if (pageNumber == pages_.size()) {
      if (pages_.size() == kMaxPages) {
        if (!fullNoted_) {
          EngineLog(kLogWarning, kParticleLogChannel,
                    "EmitorParams: all %u pages are full; further emitters get no parameter rows",
                    kMaxPages);
          fullNoted_ = true;
        }
        return kNoParamsSlot;
      }
      pages_.push_back(std::make_unique<EmitorParamsPage>(*device_));
    }
    EmitorParamsPage& page = *pages_[pageNumber];
    // An emptied page lost its image; the device may never have given it a
    // texture, so the image is what tells.
    if (!page.HasImage()) page.Create(*device_);
    slot = page.TakeSlot();
  } else {
    // Id 261 is 0x0105: page 1, slot 5. A real id never equals kNoParamsSlot, as slot indices end
    // at 84 and its low byte is 255.
    pageNumber = slotId >> 8;
    slot = static_cast<uint16_t>(slotId & 0xFF);
    if (pageNumber >= pages_.size() || slot >= EmitorParamsPage::kSlots ||
        !pages_[pageNumber]->HasImage())
      return kNoParamsSlot;
  }
  pages_[pageNumber]->WriteSlot(slot, block);
  return static_cast<uint16_t>(slot | pageNumber << 8);
}

void EmitorParamsAtlas::Release(uint16_t slotId) {
  if (slotId == kNoParamsSlot) return;
  const uint32_t pageNumber = slotId >> 8;
  if (pageNumber >= pages_.size()) return;
  EmitorParamsPage& page = *pages_[pageNumber];
  // GiveBack comes first and must succeed, so a repeated release of a slot on an emptied page does
  // not drop the page again.
  if (page.GiveBack(static_cast<uint16_t>(slotId & 0xFF)) && page.AllFree()) page.Drop();
}

ParamsTexture* EmitorParamsAtlas::Texture(uint16_t slotId) {
  const uint32_t pageNumber = slotId >> 8;
  if (slotId == kNoParamsSlot || pageNumber >= pages_.size()) return nullptr;
  return pages_[pageNumber]->Texture(*device_);
}

}  // namespace zrn
