/*
 * Forwards widget events to script methods found by name. Each override packs its event's fields
 * into an argument list and passes a method number to CallMethod, which checks the class
 * descriptor, has MethodIndex resolve the number to a function index, refuses the call while an
 * earlier one is suspended, and turns the script's result into handled or not handled. Resolved
 * indexes are cached in the script class, so its instances share them; the refusal counter is
 * shared by the whole process. InstallScriptedWidgetEventHandlers has to run before the script
 * host can construct these objects through Construct.
 */
#include "widgets/scripted_widget_event_handler.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string_view>
#include <typeinfo>

#include "src/script/classes/engine_types.h"
#include "src/script/vm/script_context.h"
#include "src/system/engine_log.h"
#include "widgets/widget.h"
#include "widgets/widget_xml.h"

namespace zrn {

// The values index kMethodNames and the index cache in the script class, so a new entry needs its
// name at the same position in that table.
enum ScriptedWidgetEventHandler::Method : uint8_t {
  kOnEvent,
  kOnClick,
  kOnModalResult,
  kOnDoubleClick,
  kOnSelect,
  kOnFocus,
  kOnFocusLost,
  kOnMouseEnter,
  kOnMouseLeave,
  kOnMouseButtonDown,
  kOnMouseButtonUp,
  kOnMouseWheel,
  kOnKeyDown,
  kOnKeyUp,
  kOnKeyPress,
  kOnChange,
  kOnController,
  kOnItemSelected,
  kOnDrag,
  kOnDragging,
  kOnDraggingOver,
  kOnDrop,
  kOnDropReceived,
  kOnResize,
  kOnChildAdd,
  kOnChildRemove,
  kOnUpdate,
  kMethodCount
};

namespace {

// By method number.
constexpr const char* kMethodNames[] = {
    "OnEvent",         "OnClick",      "OnModalResult",  "OnDoubleClick", "OnSelect",
    "OnFocus",         "OnFocusLost",  "OnMouseEnter",   "OnMouseLeave",  "OnMouseButtonDown",
    "OnMouseButtonUp", "OnMouseWheel", "OnKeyDown",      "OnKeyUp",       "OnKeyPress",
    "OnChange",        "OnController", "OnItemSelected", "OnDrag",        "OnDragging",
    "OnDraggingOver",  "OnDrop",       "OnDropReceived", "OnResize",      "OnChildAdd",
    "OnChildRemove",   "OnUpdate"};
// Checks the count only: two names swapped in the table would still compile and send events to the
// wrong script method.
static_assert(std::size(kMethodNames) == 27);
// MethodIndex uses the method number as a slot number in the class, so each name needs a slot.
static_assert(std::size(kMethodNames) <= ScriptedWidgetEventHandlerClass::kMethodSlots);
// Construct builds the object in memory it is handed, so a new field must not make the object
// outgrow the size the class declares.
static_assert(sizeof(ScriptedWidgetEventHandler) <= ScriptedWidgetEventHandlerClass::kNativeSize);

std::atomic<uint64_t> gRefusedWhileWaiting{0};

// A null widget reaches the script as a null instance argument, not as a missing one, so later
// arguments keep their positions.
ScriptArg WidgetArg(Widget* widget) {
  return ScriptArg(widget != nullptr ? static_cast<Instance*>(widget) : nullptr);
}

// Picks out the suspended calls that block a handler. Any event method counts, so a waiting
// OnClick also holds back OnKeyDown, while a suspended method with another name blocks nothing.
bool IsHandlerMethod(const FunctionRecord& function) {
  if (function.name == nullptr) return false;
  for (const char* name : kMethodNames) {
    if (std::strcmp(function.name, name) == 0) return true;
  }
  return false;
}

// The identity scripts compare an event's type with ("...TypeID"), 0 for a
// type without one.
int32_t EventTypeIdentity(const WidgetEvent& event) {
  const std::string_view name = event.GetClassName();
  for (const WidgetTypeIdentity& entry : kWidgetTypeIdentities) {
    const std::string_view constant = entry.name;
    // The length test forces an exact match. For "WidgetEventDrag" (15 characters) the constant
    // must have 21, so "WidgetEventDraggingTypeID" with 25 is passed over although its start and
    // end both fit.
    if (constant.size() == name.size() + 6 && constant.starts_with(name) &&
        constant.ends_with("TypeID")) {
      return entry.identity;
    }
  }
  return 0;
}

// Placement new: nothing is allocated here, and the memory stays the caller's.
Instance* Construct(void* memory, Class* cls) {
  return new (memory) ScriptedWidgetEventHandler(cls);
}

void ReportRefusal(const Class& cls) {
  // fetch_add returns the count before this refusal, so only the first one in the process is
  // logged; later ones, for whatever class, are just counted.
  if (gRefusedWhileWaiting.fetch_add(1, std::memory_order_relaxed) != 0) return;
  EngineLog(kLogWarning, kWidgetLogChannel,
            "A widget event reached a handler of class '%s' while one of its methods still "
            "waits: such events are answered not handled until it returns",
            cls.Name() != nullptr ? cls.Name() : "");
}

}  // namespace

ScriptedWidgetEventHandler::~ScriptedWidgetEventHandler() {
  // Widgets holding the handler read null before any part of it goes.
  DropHandlerReferences();
}

WidgetEventHandler* ScriptedWidgetEventHandler::FromInstance(Instance* instance) {
  // The handler part is a second base class, so its address can differ from the instance's; the
  // cast and the conversion on return adjust it. Null input gives null.
  return dynamic_cast<ScriptedWidgetEventHandler*>(instance);
}

uint64_t ScriptedWidgetEventHandler::RefusedWhileWaiting() {
  return gRefusedWhileWaiting.load(std::memory_order_relaxed);
}

// A cached slot holds a function index, -1 for not looked up yet, or -2 for looked up and absent.
// Callers see -1 for both negative states.
int32_t ScriptedWidgetEventHandler::MethodIndex(ScriptedWidgetEventHandlerClass& cls,
                                                Method method) {
  const char* const name = kMethodNames[method];
  std::atomic<int32_t>& cached = cls.MethodIndex(method);
  int32_t index = cached.load(std::memory_order_relaxed);
  // A class compiled again may have moved its methods: the cached index
  // must still name the method.
  if (index >= 0) {
    const std::vector<FunctionRecord*>& functions = cls.Functions();
    // The function list may have become shorter than the cached index, so the bound is checked
    // before reading.
    const FunctionRecord* const function = static_cast<size_t>(index) < functions.size()
                                               ? functions[static_cast<size_t>(index)]
                                               : nullptr;
    if (function != nullptr && function->name != nullptr && std::strcmp(function->name, name) == 0)
      return index;
    // Forces a new search. If slot 5 was cached for "OnClick" and function 5 is now "OnFocus", the
    // names differ, the search runs and its result replaces the 5.
    index = -1;
  }
  if (index == -1) {
    index = cls.FindFunctionIndex(name);
    // Storing -2 spares a class without the method a search by name at every event.
    cached.store(index < 0 ? -2 : index, std::memory_order_relaxed);
  }
  return index < 0 ? -1 : index;
}

// Asks the script context for suspended calls into this very instance, so other handlers of the
// same class are unaffected. A class without a module or context counts as not waiting.
bool ScriptedWidgetEventHandler::Waiting(const ScriptedWidgetEventHandlerClass& cls) const {
  const ScriptModule* const module = cls.Module();
  const ScriptContext* const context = module != nullptr ? module->Context() : nullptr;
  return context != nullptr && context->AnySuspendedCallInto(*this, IsHandlerMethod);
}

bool ScriptedWidgetEventHandler::CallMethod(Method method, ScriptArgs args) {
  Class* const cls = GetClass();
  // Every class of the family has this descriptor, and only these.
  if (cls == nullptr || typeid(*cls) != typeid(ScriptedWidgetEventHandlerClass)) return false;
  auto& handlerClass = static_cast<ScriptedWidgetEventHandlerClass&>(*cls);
  const int32_t index = MethodIndex(handlerClass, method);
  // Comes before the waiting test, so an event the class has no method for is not counted as
  // refused.
  if (index < 0) return false;
  if (Waiting(handlerClass)) {
    ReportRefusal(*cls);
    return false;
  }
  const Variable* const result = CallByIndex(index, args);
  // A method that began to wait answers later, for an event routed already.
  if (result == nullptr || result->Kind() == kKindVoid || Waiting(handlerClass)) return false;
  return result->value.i != 0;
}

bool ScriptedWidgetEventHandler::OnEvent(const WidgetEvent& event) {
  // The type's identity is looked for only where the class has the method.
  Class* const cls = GetClass();
  // The exact type test must come first, since it is what makes the static_cast valid.
  if (cls != nullptr && typeid(*cls) == typeid(ScriptedWidgetEventHandlerClass) &&
      MethodIndex(static_cast<ScriptedWidgetEventHandlerClass&>(*cls), kOnEvent) >= 0 &&
      CallMethod(kOnEvent, {EventTypeIdentity(event), WidgetArg(event.widget), 0, 0})) {
    return true;
  }
  // Reached when the script has no OnEvent, answered zero or was refused; the base class then
  // decides the result.
  return WidgetEventHandler::OnEvent(event);
}

// The list order is the order in which the script method receives its arguments, here and in the
// overrides below; changing it breaks existing scripts.
bool ScriptedWidgetEventHandler::OnClick(const WidgetEventClick& e) {
  return CallMethod(kOnClick, {WidgetArg(e.widget), e.x, e.y, e.button});
}
bool ScriptedWidgetEventHandler::OnModalResult(const WidgetEventModalResult& e) {
  // The four words after the position: the code and the result, each with
  // the padding word the record keeps after it.
  return CallMethod(kOnModalResult, {WidgetArg(e.widget), e.code, 0, e.result, 0});
}
bool ScriptedWidgetEventHandler::OnDoubleClick(const WidgetEventMouseDoubleClick& e) {
  return CallMethod(kOnDoubleClick, {WidgetArg(e.widget), e.x, e.y, e.button});
}
bool ScriptedWidgetEventHandler::OnSelect(const WidgetEventSelect& e) {
  return CallMethod(kOnSelect, {WidgetArg(e.widget), e.x, e.y});
}
bool ScriptedWidgetEventHandler::OnFocus(const WidgetEventFocus& e) {
  return CallMethod(kOnFocus, {WidgetArg(e.widget), e.x, e.y});
}
bool ScriptedWidgetEventHandler::OnFocusLost(const WidgetEventFocusLost& e) {
  return CallMethod(kOnFocusLost, {WidgetArg(e.widget), e.x, e.y});
}
bool ScriptedWidgetEventHandler::OnMouseEnter(const WidgetEventMouseEnter& e) {
  return CallMethod(kOnMouseEnter, {WidgetArg(e.widget), e.x, e.y});
}
// The entered widget comes before the position here, whereas the drag and drop events put their
// second widget last.
bool ScriptedWidgetEventHandler::OnMouseLeave(const WidgetEventMouseLeave& e) {
  return CallMethod(kOnMouseLeave, {WidgetArg(e.widget), WidgetArg(e.entered), e.x, e.y});
}
bool ScriptedWidgetEventHandler::OnMouseButtonDown(const WidgetEventMouseButtonDown& e) {
  return CallMethod(kOnMouseButtonDown, {WidgetArg(e.widget), e.x, e.y, e.button});
}
bool ScriptedWidgetEventHandler::OnMouseButtonUp(const WidgetEventMouseButtonUp& e) {
  return CallMethod(kOnMouseButtonUp, {WidgetArg(e.widget), e.x, e.y, e.button});
}
bool ScriptedWidgetEventHandler::OnMouseWheel(const WidgetEventMouseWheel& e) {
  return CallMethod(kOnMouseWheel, {WidgetArg(e.widget), e.x, e.y, e.wheel});
}
bool ScriptedWidgetEventHandler::OnKeyDown(const WidgetEventKeyDown& e) {
  return CallMethod(kOnKeyDown, {WidgetArg(e.widget), e.x, e.y, e.key});
}
bool ScriptedWidgetEventHandler::OnKeyUp(const WidgetEventKeyUp& e) {
  return CallMethod(kOnKeyUp, {WidgetArg(e.widget), e.x, e.y, e.key});
}
bool ScriptedWidgetEventHandler::OnKeyPress(const WidgetEventKeyPress& e) {
  return CallMethod(kOnKeyPress, {WidgetArg(e.widget), e.x, e.y, e.character});
}
bool ScriptedWidgetEventHandler::OnChange(const WidgetEventChange& e) {
  return CallMethod(kOnChange, {WidgetArg(e.widget), e.x, e.y, e.finished});
}
bool ScriptedWidgetEventHandler::OnController(const WidgetEventController& e) {
  return CallMethod(kOnController, {WidgetArg(e.widget), e.control, e.value});
}
// Passes the new row and column before the old pair, so a script can compare them without
// remembering the last selection.
bool ScriptedWidgetEventHandler::OnItemSelected(const WidgetEventItemSelected& e) {
  return CallMethod(kOnItemSelected,
                    {WidgetArg(e.widget), e.x, e.y, e.row, e.column, e.oldRow, e.oldColumn});
}
bool ScriptedWidgetEventHandler::OnDrag(const WidgetEventDrag& e) {
  return CallMethod(kOnDrag, {WidgetArg(e.widget), e.x, e.y});
}
bool ScriptedWidgetEventHandler::OnDragging(const WidgetEventDragging& e) {
  return CallMethod(kOnDragging, {WidgetArg(e.widget), e.x, e.y, WidgetArg(e.under)});
}
bool ScriptedWidgetEventHandler::OnDraggingOver(const WidgetEventDraggingOver& e) {
  return CallMethod(kOnDraggingOver, {WidgetArg(e.widget), e.x, e.y, WidgetArg(e.under)});
}
bool ScriptedWidgetEventHandler::OnDrop(const WidgetEventDrop& e) {
  return CallMethod(kOnDrop, {WidgetArg(e.widget), e.x, e.y, WidgetArg(e.target)});
}
bool ScriptedWidgetEventHandler::OnDropReceived(const WidgetEventDropReceived& e) {
  return CallMethod(kOnDropReceived, {WidgetArg(e.widget), e.x, e.y, WidgetArg(e.target)});
}
bool ScriptedWidgetEventHandler::OnResize(const WidgetEventResize& e) {
  return CallMethod(kOnResize, {WidgetArg(e.widget), e.x, e.y});
}
bool ScriptedWidgetEventHandler::OnChildAdd(const WidgetEventChildAdd& e) {
  return CallMethod(kOnChildAdd, {WidgetArg(e.widget), WidgetArg(e.child)});
}
bool ScriptedWidgetEventHandler::OnChildRemove(const WidgetEventChildRemove& e) {
  return CallMethod(kOnChildRemove, {WidgetArg(e.widget), WidgetArg(e.child)});
}
// For a class without the method this ends at the cached -2, with no search and no script call.
bool ScriptedWidgetEventHandler::OnUpdate(const WidgetEventUpdate& e) {
  return CallMethod(kOnUpdate, {WidgetArg(e.widget)});
}

void InstallScriptedWidgetEventHandlers() {
  InstallScriptedWidgetHandlerConstruction(&Construct);
}

}  // namespace zrn
