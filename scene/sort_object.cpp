/*
 * Keeps linkedView_ and the object's draw link in agreement, one view at a time, so that an entry
 * being relinked or destroyed takes its own pointer out of the object.
 */
#include "scene/sort_object.h"

#include <new>

#include "core/memory/small_block_allocator.h"

std::atomic<int64_t> SortObject::live_{0};

SortObject::~SortObject() {
  UnlinkFromObject();
  live_.fetch_sub(1, std::memory_order_relaxed);
}

void* SortObject::operator new(size_t bytes) {
  void* const block = zrn::TheSmallBlockAllocator().Alloc(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void SortObject::operator delete(void* block) {
  if (block != nullptr) zrn::TheSmallBlockAllocator().Free(block);
}

void SortObject::LinkFromObject(int32_t view) {
  if (object == nullptr || view < 0 || view > 3) return;
  UnlinkFromObject();
  object->SetDrawEntry(view, this);
  linkedView_ = static_cast<int8_t>(view);
}

void SortObject::UnlinkFromObject() {
  // Another entry may have taken over this view's link since; comparing with this leaves that
  // newer link in place.
  if (linkedView_ >= 0 && object != nullptr && object->DrawEntry(linkedView_) == this)
    object->SetDrawEntry(linkedView_, nullptr);
  linkedView_ = -1;
}

bool SortObject::IsLinkedFromObject() const {
  return linkedView_ >= 0 && object != nullptr && object->DrawEntry(linkedView_) == this;
}
