#pragma once
// The engine events of keyboard and mouse input, and the queue the input
// device collects them in: 511 slots inside the queue, further events in
// blocks allocated one by one. On the server no window exists, so nothing
// queues input; the events are part of the engine's event vocabulary all
// the same. The queue is not locked itself: its device holds its own lock
// around every call.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "src/system/engine_events.h"

namespace zrn {

// The type test of an input event class: its own descriptor, then its
// base's answer.
#define VORN_INPUT_EVENT_KIND(Base)                    \
 public:                                               \
  static const TypeInfo kTypeInfo;                     \
  bool IsKindOf(const TypeInfo* type) const override { \
    return type == &kTypeInfo || Base::IsKindOf(type); \
  }

// A concrete event class: the kind test, its descriptor and its name.
#define VORN_INPUT_EVENT_TYPE(ClassName, Base)   \
  VORN_INPUT_EVENT_KIND(Base)                    \
  const TypeInfo* GetTypeInfo() const override { \
    return &kTypeInfo;                           \
  }                                              \
  const char* GetClassName() const override {    \
    return #ClassName;                           \
  }

class CharEvent final : public Event {
  VORN_INPUT_EVENT_TYPE(CharEvent, Event)
  explicit CharEvent(uint32_t code) : character(code) {}
  uint32_t character;
};

class KeyEvent : public Event {
  VORN_INPUT_EVENT_KIND(Event)
  explicit KeyEvent(uint32_t code) : key(code) {}
  // The engine key code (keyboard scan-code numbering).
  uint32_t key;
};

class KeyPressEvent final : public KeyEvent {
  VORN_INPUT_EVENT_TYPE(KeyPressEvent, KeyEvent)
  using KeyEvent::KeyEvent;
};

class KeyReleaseEvent final : public KeyEvent {
  VORN_INPUT_EVENT_TYPE(KeyReleaseEvent, KeyEvent)
  using KeyEvent::KeyEvent;
};

class MouseButtonEvent : public Event {
  VORN_INPUT_EVENT_KIND(Event)
  explicit MouseButtonEvent(uint32_t number) : button(number) {}
  uint32_t button;
};

class MouseButtonPressEvent final : public MouseButtonEvent {
  VORN_INPUT_EVENT_TYPE(MouseButtonPressEvent, MouseButtonEvent)
  using MouseButtonEvent::MouseButtonEvent;
};

class MouseButtonReleaseEvent final : public MouseButtonEvent {
  VORN_INPUT_EVENT_TYPE(MouseButtonReleaseEvent, MouseButtonEvent)
  using MouseButtonEvent::MouseButtonEvent;
};

class MousePositionEvent final : public Event {
  VORN_INPUT_EVENT_TYPE(MousePositionEvent, Event)
  MousePositionEvent(int32_t atX, int32_t atY) : x(atX), y(atY) {}
  int32_t x;
  int32_t y;
};

#undef VORN_INPUT_EVENT_TYPE
#undef VORN_INPUT_EVENT_KIND

// One queued event: 64 bytes that hold the event object.
class InputEventSlot {
 public:
  static constexpr size_t kSize = 64;

  InputEventSlot() = default;
  ~InputEventSlot() { Reset(); }
  InputEventSlot(const InputEventSlot&) = delete;
  InputEventSlot& operator=(const InputEventSlot&) = delete;

  // Makes the slot hold a new event of the class.
  template <typename EventType, typename... Arguments>
  EventType& Emplace(Arguments&&... arguments) {
    static_assert(std::is_base_of_v<Event, EventType> && sizeof(EventType) <= kSize &&
                  alignof(EventType) <= alignof(std::max_align_t));
    Reset();
    auto* const made = new (bytes_) EventType(std::forward<Arguments>(arguments)...);
    event_ = made;
    return *made;
  }
  // Null until an event is put in.
  const Event* Get() const { return event_; }
  void Reset();

 private:
  alignas(std::max_align_t) unsigned char bytes_[kSize];
  Event* event_ = nullptr;
};

class InputEventQueue {
 public:
  static constexpr uint32_t kInlineSlots = 511;

  // The queue takes events only while its device collects them.
  void Enable(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }
  // A free slot, or null when the queue is not enabled; the caller puts the
  // event in.
  InputEventSlot* QueueEvent();
  // Events in the order they were queued.
  uint32_t Count() const;
  const Event* At(uint32_t index) const;
  uint32_t OverflowCount() const { return static_cast<uint32_t>(overflow_.size()); }
  // Drops every event; the overflow blocks are freed.
  void Clear();

 private:
  bool enabled_ = false;
  uint32_t inlineUsed_ = 0;
  std::array<InputEventSlot, kInlineSlots> inline_;
  std::vector<std::unique_ptr<InputEventSlot>> overflow_;
};

}  // namespace zrn
