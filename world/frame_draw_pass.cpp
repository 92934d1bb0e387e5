#include "world/frame_draw_pass.h"

namespace frame_draw_pass {
namespace {

// The first storage in the scratch block when there is one, else a heap
// block of the same size; growth past it goes to the heap.
std::pmr::monotonic_buffer_resource FirstStorage(void* block, size_t capacity) {
  if (block != nullptr) return std::pmr::monotonic_buffer_resource(block, capacity, std::pmr::new_delete_resource());
  return std::pmr::monotonic_buffer_resource(capacity, std::pmr::new_delete_resource());
}

}  // namespace
}  // namespace frame_draw_pass

void* FrameScratch::Take(size_t bytes) {
  constexpr size_t kAlignment = 4;
  const size_t start = (used_ + kAlignment - 1) / kAlignment * kAlignment;
  if (start > buffer_.size() || bytes > buffer_.size() - start) return nullptr;
  used_ = start + bytes;
  return buffer_.data() + start;
}

DrawPassList::DrawPassList(FrameScratch* scratch, size_t capacity)
    : DrawPassList(scratch != nullptr ? scratch->Take(capacity) : nullptr, capacity) {}

DrawPassList::DrawPassList(void* first, size_t capacity)
    : inScratch_(first != nullptr), first_(frame_draw_pass::FirstStorage(first, capacity)), items_(&first_) {
  items_.reserve(capacity);
}

FrameDrawPassRecord::FrameDrawPassRecord(FrameScratch* scratch) {
  for (size_t index = 0; index < lists_.size(); ++index)
    lists_[index] = std::make_unique<DrawPassList>(scratch, kFirstCapacities[index]);
}

void FrameDrawPassRecord::Clear() {
  for (const std::unique_ptr<DrawPassList>& list : lists_) list->Items().clear();
}
