#pragma once
// Widget events and the handler that receives them. An event is a short-lived
// record on the sender's stack: handlers read it during the send and never
// keep it. The handler's standard OnEvent picks the operation by the event's
// exact type, so an event type the dispatch does not list is seen only by an
// OnEvent override.

#include <cstdint>

#include "core/zrn/base_item.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn {

class Widget;

class WidgetEvent : public BaseItem {
 public:
  static const TypeInfo kTypeInfo;

  explicit WidgetEvent(Widget* eventWidget, int32_t atX = 0, int32_t atY = 0)
      : widget(eventWidget), x(atX), y(atY) {}

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "WidgetEvent"; }

  Widget* widget;
  int32_t x;
  int32_t y;
};

class WidgetEventMouseButton : public WidgetEvent {
 public:
  static const TypeInfo kTypeInfo;

  WidgetEventMouseButton(Widget* eventWidget, int32_t mouseButton, int32_t atX = 0, int32_t atY = 0)
      : WidgetEvent(eventWidget, atX, atY), button(mouseButton) {}

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || WidgetEvent::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "WidgetEventMouseButton"; }

  int32_t button;
};

// One concrete event type: its descriptor, its name and its own fields.
#define VORN_WIDGET_EVENT(Name, Base, ...)                              \
  class Name : public Base {                                            \
   public:                                                              \
    static const TypeInfo kTypeInfo;                                    \
    using Base::Base;                                                   \
    bool IsKindOf(const TypeInfo* type) const override {                \
      return type == &kTypeInfo || Base::IsKindOf(type);                \
    }                                                                   \
    const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; } \
    const char* GetClassName() const override { return #Name; }         \
    __VA_ARGS__                                                         \
  };

VORN_WIDGET_EVENT(WidgetEventClick, WidgetEventMouseButton)
VORN_WIDGET_EVENT(WidgetEventModalResult, WidgetEvent, int32_t code = 0; int32_t result = 0;)
VORN_WIDGET_EVENT(WidgetEventMouseDoubleClick, WidgetEventMouseButton)
VORN_WIDGET_EVENT(WidgetEventSelect, WidgetEvent)
VORN_WIDGET_EVENT(WidgetEventFocus, WidgetEvent, Widget* other = nullptr;)
VORN_WIDGET_EVENT(WidgetEventFocusLost, WidgetEvent, Widget* other = nullptr;)
VORN_WIDGET_EVENT(WidgetEventMouseEnter, WidgetEvent)
VORN_WIDGET_EVENT(WidgetEventMouseLeave, WidgetEvent, Widget* entered = nullptr;)
VORN_WIDGET_EVENT(WidgetEventMouseMove, WidgetEvent)
VORN_WIDGET_EVENT(WidgetEventMouseButtonDown, WidgetEventMouseButton)
VORN_WIDGET_EVENT(WidgetEventMouseButtonUp, WidgetEventMouseButton)
VORN_WIDGET_EVENT(WidgetEventMouseWheel, WidgetEvent, int32_t wheel = 0;)
VORN_WIDGET_EVENT(WidgetEventKeyDown, WidgetEvent, int32_t key = 0;)
VORN_WIDGET_EVENT(WidgetEventKeyUp, WidgetEvent, int32_t key = 0;)
VORN_WIDGET_EVENT(WidgetEventKeyPress, WidgetEvent, int32_t character = 0;)
VORN_WIDGET_EVENT(WidgetEventChange, WidgetEvent, bool finished = false;)
VORN_WIDGET_EVENT(WidgetEventController, WidgetEvent, int32_t control = 0; int32_t value = 0;)
VORN_WIDGET_EVENT(WidgetEventItemSelected, WidgetEvent, int32_t row = 0; int32_t column = 0;
                  int32_t oldRow = 0; int32_t oldColumn = 0;)
VORN_WIDGET_EVENT(WidgetEventDrag, WidgetEvent)
VORN_WIDGET_EVENT(WidgetEventDragging, WidgetEvent, Widget* under = nullptr;)
VORN_WIDGET_EVENT(WidgetEventDraggingOver, WidgetEvent, Widget* under = nullptr;)
VORN_WIDGET_EVENT(WidgetEventDrop, WidgetEvent, Widget* target = nullptr;)
VORN_WIDGET_EVENT(WidgetEventDropReceived, WidgetEvent, Widget* target = nullptr;)
VORN_WIDGET_EVENT(WidgetEventResize, WidgetEvent)
VORN_WIDGET_EVENT(WidgetEventChildAdd, WidgetEvent, Widget* child = nullptr;)
VORN_WIDGET_EVENT(WidgetEventChildRemove, WidgetEvent, Widget* child = nullptr;)
VORN_WIDGET_EVENT(WidgetEventUpdate, WidgetEvent)
VORN_WIDGET_EVENT(WidgetEventSliderChange, WidgetEvent, float position = 0.0f;)

#undef VORN_WIDGET_EVENT

// Receives widget events; every operation answers whether it handled the
// event. A handler is a weak-reference anchor, so a widget holding a user
// handler reads null once the handler is gone instead of calling freed memory.
class WidgetEventHandler : public WeakPtrBase {
 public:
  ~WidgetEventHandler() override;

  // The type dispatch: the operation of the event's exact type.
  virtual bool OnEvent(const WidgetEvent& event);

  virtual bool OnClick(const WidgetEventClick&) { return false; }
  virtual bool OnModalResult(const WidgetEventModalResult&) { return false; }
  virtual bool OnDoubleClick(const WidgetEventMouseDoubleClick&) { return false; }
  virtual bool OnSelect(const WidgetEventSelect&) { return false; }
  virtual bool OnFocus(const WidgetEventFocus&) { return false; }
  virtual bool OnFocusLost(const WidgetEventFocusLost&) { return false; }
  virtual bool OnMouseEnter(const WidgetEventMouseEnter&) { return false; }
  virtual bool OnMouseLeave(const WidgetEventMouseLeave&) { return false; }
  virtual bool OnMouseMove(const WidgetEventMouseMove&) { return false; }
  virtual bool OnMouseButtonDown(const WidgetEventMouseButtonDown&) { return false; }
  virtual bool OnMouseButtonUp(const WidgetEventMouseButtonUp&) { return false; }
  virtual bool OnMouseWheel(const WidgetEventMouseWheel&) { return false; }
  virtual bool OnKeyDown(const WidgetEventKeyDown&) { return false; }
  virtual bool OnKeyUp(const WidgetEventKeyUp&) { return false; }
  virtual bool OnKeyPress(const WidgetEventKeyPress&) { return false; }
  virtual bool OnChange(const WidgetEventChange&) { return false; }
  virtual bool OnController(const WidgetEventController&) { return false; }
  virtual bool OnItemSelected(const WidgetEventItemSelected&) { return false; }
  virtual bool OnDrag(const WidgetEventDrag&) { return false; }
  virtual bool OnDragging(const WidgetEventDragging&) { return false; }
  virtual bool OnDraggingOver(const WidgetEventDraggingOver&) { return false; }
  virtual bool OnDrop(const WidgetEventDrop&) { return false; }
  virtual bool OnDropReceived(const WidgetEventDropReceived&) { return false; }
  virtual bool OnResize(const WidgetEventResize&) { return false; }
  virtual bool OnChildAdd(const WidgetEventChildAdd&) { return false; }
  virtual bool OnChildRemove(const WidgetEventChildRemove&) { return false; }
  virtual bool OnUpdate(const WidgetEventUpdate&) { return false; }
  virtual void OnDrawBegin(Widget&) {}
  virtual void OnDrawEnd(Widget&) {}

 protected:
  // Clears every weak reference to the handler; a derived destructor that
  // must stop calls early runs it first.
  void DropHandlerReferences() { DropTracker(); }
};

}  // namespace zrn
