#pragma once
// The native part of a script class extending "ScriptedWidgetEventHandler":
// a widget event handler that calls the script method named for each event
// ("OnClick" ... "OnUpdate") with the event's fields and takes a non-zero
// answer as handled.
//
// A widget holds it as a plain weak reference to its handler part. A method
// that waits is not entered again: until it returns, every event for the
// same handler answers not handled without calling the script, and what it
// answers on return is dropped, since its event has been routed already.

#include <cstdint>

#include "src/script/vm/script_types.h"
#include "widgets/widget_events.h"

namespace zrn {

class ScriptedWidgetEventHandlerClass;

class ScriptedWidgetEventHandler final : public ManagedInstance, public WidgetEventHandler {
 public:
  explicit ScriptedWidgetEventHandler(Class* cls) : ManagedInstance(cls) {}
  ~ScriptedWidgetEventHandler() override;

  // The handler part of a script instance, null for any other instance.
  static WidgetEventHandler* FromInstance(Instance* instance);

  bool OnEvent(const WidgetEvent& event) override;
  bool OnClick(const WidgetEventClick& event) override;
  bool OnModalResult(const WidgetEventModalResult& event) override;
  bool OnDoubleClick(const WidgetEventMouseDoubleClick& event) override;
  bool OnSelect(const WidgetEventSelect& event) override;
  bool OnFocus(const WidgetEventFocus& event) override;
  bool OnFocusLost(const WidgetEventFocusLost& event) override;
  bool OnMouseEnter(const WidgetEventMouseEnter& event) override;
  bool OnMouseLeave(const WidgetEventMouseLeave& event) override;
  bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
  bool OnMouseButtonUp(const WidgetEventMouseButtonUp& event) override;
  bool OnMouseWheel(const WidgetEventMouseWheel& event) override;
  bool OnKeyDown(const WidgetEventKeyDown& event) override;
  bool OnKeyUp(const WidgetEventKeyUp& event) override;
  bool OnKeyPress(const WidgetEventKeyPress& event) override;
  bool OnChange(const WidgetEventChange& event) override;
  bool OnController(const WidgetEventController& event) override;
  bool OnItemSelected(const WidgetEventItemSelected& event) override;
  bool OnDrag(const WidgetEventDrag& event) override;
  bool OnDragging(const WidgetEventDragging& event) override;
  bool OnDraggingOver(const WidgetEventDraggingOver& event) override;
  bool OnDrop(const WidgetEventDrop& event) override;
  bool OnDropReceived(const WidgetEventDropReceived& event) override;
  bool OnResize(const WidgetEventResize& event) override;
  bool OnChildAdd(const WidgetEventChildAdd& event) override;
  bool OnChildRemove(const WidgetEventChildRemove& event) override;
  bool OnUpdate(const WidgetEventUpdate& event) override;

  // Events answered not handled because a method of their handler was
  // still waiting, over the whole process.
  static uint64_t RefusedWhileWaiting();

 private:
  enum Method : uint8_t;
  bool CallMethod(Method method, ScriptArgs args);
  int32_t MethodIndex(ScriptedWidgetEventHandlerClass& cls, Method method);
  bool Waiting(const ScriptedWidgetEventHandlerClass& cls) const;
};

// Tells the script host to build this native part for every instance of
// the handler class family; the composition root calls it once.
void InstallScriptedWidgetEventHandlers();

}  // namespace zrn
