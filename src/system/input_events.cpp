/*
 * Defines the type descriptors of the input events and the queue that stores them. A producer asks
 * QueueEvent for a slot and builds the event in it; a consumer walks At from 0 to Count and then
 * calls Clear.
 */
#include "src/system/input_events.h"

namespace zrn {

// IsKindOf compares the addresses of these descriptors, not their names.
const TypeInfo CharEvent::kTypeInfo{"CharEvent"};
const TypeInfo KeyEvent::kTypeInfo{"KeyEvent"};
const TypeInfo KeyPressEvent::kTypeInfo{"KeyPressEvent"};
const TypeInfo KeyReleaseEvent::kTypeInfo{"KeyReleaseEvent"};
const TypeInfo MouseButtonEvent::kTypeInfo{"MouseButtonEvent"};
const TypeInfo MouseButtonPressEvent::kTypeInfo{"MouseButtonPressEvent"};
const TypeInfo MouseButtonReleaseEvent::kTypeInfo{"MouseButtonReleaseEvent"};
const TypeInfo MousePositionEvent::kTypeInfo{"MousePositionEvent"};

void InputEventSlot::Reset() {
  if (event_ == nullptr) return;
  // The object was built in place in the slot's bytes, so it is destroyed without freeing memory.
  event_->~Event();
  event_ = nullptr;
}

InputEventSlot* InputEventQueue::QueueEvent() {
  if (!enabled_) return nullptr;
  if (inlineUsed_ < kInlineSlots) return &inline_[inlineUsed_++];
  if (overflow_.size() == overflow_.capacity()) overflow_.reserve(overflow_.capacity() * 2 + 1);
  // Each further slot is its own block, so pointers handed out earlier survive the vector's
  // growth.
  overflow_.push_back(std::make_unique<InputEventSlot>());
  return overflow_.back().get();
}

uint32_t InputEventQueue::Count() const {
  return inlineUsed_ + static_cast<uint32_t>(overflow_.size());
}

const Event* InputEventQueue::At(uint32_t index) const {
  if (index < inlineUsed_) return inline_[index].Get();
  index -= inlineUsed_;
  return index < overflow_.size() ? overflow_[index]->Get() : nullptr;
}

void InputEventQueue::Clear() {
  for (uint32_t i = 0; i < inlineUsed_; ++i) inline_[i].Reset();
  inlineUsed_ = 0;
  overflow_.clear();
}

}  // namespace zrn
