/*
 * Defines the type descriptors of the widget events and turns a generic event into a call of the
 * matching typed operation. The address of a descriptor is the identity of its event class:
 * OnEvent compares the event's descriptor with the known ones, casts the event and returns the
 * operation's answer. A new event class therefore needs both a descriptor and a dispatch line;
 * without the latter its events end at false.
 */
#include "widgets/widget_events.h"

namespace zrn {

// These two have no dispatch line, so an event whose descriptor is exactly one of them gets false
// from OnEvent.
const TypeInfo WidgetEvent::kTypeInfo{"WidgetEvent"};
const TypeInfo WidgetEventMouseButton::kTypeInfo{"WidgetEventMouseButton"};

// The # operator makes the descriptor's text from the class name itself, so the two cannot drift
// apart.
#define VORN_WIDGET_EVENT_TYPE(Name) const TypeInfo Name::kTypeInfo{#Name};
VORN_WIDGET_EVENT_TYPE(WidgetEventClick)
VORN_WIDGET_EVENT_TYPE(WidgetEventModalResult)
VORN_WIDGET_EVENT_TYPE(WidgetEventMouseDoubleClick)
VORN_WIDGET_EVENT_TYPE(WidgetEventSelect)
VORN_WIDGET_EVENT_TYPE(WidgetEventFocus)
VORN_WIDGET_EVENT_TYPE(WidgetEventFocusLost)
VORN_WIDGET_EVENT_TYPE(WidgetEventMouseEnter)
VORN_WIDGET_EVENT_TYPE(WidgetEventMouseLeave)
VORN_WIDGET_EVENT_TYPE(WidgetEventMouseMove)
VORN_WIDGET_EVENT_TYPE(WidgetEventMouseButtonDown)
VORN_WIDGET_EVENT_TYPE(WidgetEventMouseButtonUp)
VORN_WIDGET_EVENT_TYPE(WidgetEventMouseWheel)
VORN_WIDGET_EVENT_TYPE(WidgetEventKeyDown)
VORN_WIDGET_EVENT_TYPE(WidgetEventKeyUp)
VORN_WIDGET_EVENT_TYPE(WidgetEventKeyPress)
VORN_WIDGET_EVENT_TYPE(WidgetEventChange)
VORN_WIDGET_EVENT_TYPE(WidgetEventController)
VORN_WIDGET_EVENT_TYPE(WidgetEventItemSelected)
VORN_WIDGET_EVENT_TYPE(WidgetEventDrag)
VORN_WIDGET_EVENT_TYPE(WidgetEventDragging)
VORN_WIDGET_EVENT_TYPE(WidgetEventDraggingOver)
VORN_WIDGET_EVENT_TYPE(WidgetEventDrop)
VORN_WIDGET_EVENT_TYPE(WidgetEventDropReceived)
VORN_WIDGET_EVENT_TYPE(WidgetEventResize)
VORN_WIDGET_EVENT_TYPE(WidgetEventChildAdd)
VORN_WIDGET_EVENT_TYPE(WidgetEventChildRemove)
VORN_WIDGET_EVENT_TYPE(WidgetEventUpdate)
VORN_WIDGET_EVENT_TYPE(WidgetEventSliderChange)
#undef VORN_WIDGET_EVENT_TYPE

WidgetEventHandler::~WidgetEventHandler() = default;

bool WidgetEventHandler::OnEvent(const WidgetEvent& event) {
  // The descriptor is fetched once, so the chain of tests below costs pointer comparisons rather
  // than repeated virtual calls.
  const TypeInfo* const type = event.GetTypeInfo();
// Each use returns from OnEvent on a match, so at most one operation runs. The match is exact: a
// class derived from WidgetEventClick with its own descriptor would not reach OnClick. The
// static_cast relies on GetTypeInfo naming the event's real class, so an event class that fails to
// override it would be dispatched as its base.
#define VORN_DISPATCH(Name, Operation) \
  if (type == &Name::kTypeInfo) return Operation(static_cast<const Name&>(event));
  // Exact types exclude each other, so the order only costs time: update
  // events, sent for every widget of every layout pass, come first.
  VORN_DISPATCH(WidgetEventUpdate, OnUpdate)
  VORN_DISPATCH(WidgetEventClick, OnClick)
  VORN_DISPATCH(WidgetEventModalResult, OnModalResult)
  VORN_DISPATCH(WidgetEventMouseDoubleClick, OnDoubleClick)
  VORN_DISPATCH(WidgetEventSelect, OnSelect)
  VORN_DISPATCH(WidgetEventFocus, OnFocus)
  VORN_DISPATCH(WidgetEventFocusLost, OnFocusLost)
  VORN_DISPATCH(WidgetEventMouseEnter, OnMouseEnter)
  VORN_DISPATCH(WidgetEventMouseLeave, OnMouseLeave)
  VORN_DISPATCH(WidgetEventMouseMove, OnMouseMove)
  VORN_DISPATCH(WidgetEventMouseButtonDown, OnMouseButtonDown)
  VORN_DISPATCH(WidgetEventMouseButtonUp, OnMouseButtonUp)
  VORN_DISPATCH(WidgetEventMouseWheel, OnMouseWheel)
  VORN_DISPATCH(WidgetEventKeyDown, OnKeyDown)
  VORN_DISPATCH(WidgetEventKeyUp, OnKeyUp)
  VORN_DISPATCH(WidgetEventKeyPress, OnKeyPress)
  VORN_DISPATCH(WidgetEventChange, OnChange)
  VORN_DISPATCH(WidgetEventController, OnController)
  VORN_DISPATCH(WidgetEventItemSelected, OnItemSelected)
  VORN_DISPATCH(WidgetEventDrag, OnDrag)
  VORN_DISPATCH(WidgetEventDragging, OnDragging)
  VORN_DISPATCH(WidgetEventDraggingOver, OnDraggingOver)
  VORN_DISPATCH(WidgetEventDrop, OnDrop)
  VORN_DISPATCH(WidgetEventDropReceived, OnDropReceived)
  VORN_DISPATCH(WidgetEventResize, OnResize)
  VORN_DISPATCH(WidgetEventChildAdd, OnChildAdd)
  VORN_DISPATCH(WidgetEventChildRemove, OnChildRemove)
#undef VORN_DISPATCH
  return false;
}

}  // namespace zrn
