/*
 * Connects a menu to its script object: lifecycle calls and widget events are turned into argument
 * lists and sent to the script method of a given name. CallScript looks the method up in the
 * instance's class, converts the arguments and reads the answer, and Forward reduces that answer
 * to handled or not handled. Init must succeed before there is a layout root to show. The menu
 * also records who allocated it, because Delete depends on that.
 */
#include "ui/menus/ui_scripted_menu.h"

#include <array>
#include <cstring>
#include <new>
#include <string_view>

#include "src/script/classes/engine_types.h"
#include "ui/menus/ui_manager.h"
#include "widgets/widget_flags.h"

namespace {

// The event forwarders' argument lists, widget first.
template <typename... Args>
std::array<UIScriptArgument, sizeof...(Args)> ScriptArguments(Args... args) {
  // Each value picks its variant alternative by its static type, so a float field reaches the
  // script as a float and a bool as a bool. The order given here is the order of the script's
  // parameters.
  return {UIScriptArgument(args)...};
}

zrn::ScriptArg ToScriptArg(const UIScriptArgument& argument) {
  // The alternatives are tried one by one, so once these three fail the variant must hold a
  // widget. A new alternative needs its own test here, or std::get below throws.
  if (const int32_t* const number = std::get_if<int32_t>(&argument)) return {*number};
  if (const float* const real = std::get_if<float>(&argument)) return {*real};
  if (const bool* const flag = std::get_if<bool>(&argument)) return {*flag};
  zrn::Widget* const widget = std::get<zrn::Widget*>(argument);
  return zrn::ScriptArg(widget != nullptr ? static_cast<zrn::Instance*>(widget) : nullptr);
}

zrn::Variable* CallWithArguments(zrn::Instance& self, int32_t index,
                                 std::span<const UIScriptArgument> arguments) {
  std::array<zrn::ScriptArg, 7> a{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  // Arguments past the seventh are dropped. The longest list in use, that of OnItemSelected, has
  // exactly seven.
  const size_t count = std::min(arguments.size(), a.size());
  for (size_t n = 0; n < count; ++n) a[n] = ToScriptArg(arguments[n]);
  // The length of a braced list is fixed at compile time, so each argument count needs its own
  // call; the script then gets just the arguments supplied, without null padding.
  switch (count) {
    case 0:
      return self.CallByIndex(index, {});
    case 1:
      return self.CallByIndex(index, {a[0]});
    case 2:
      return self.CallByIndex(index, {a[0], a[1]});
    case 3:
      return self.CallByIndex(index, {a[0], a[1], a[2]});
    case 4:
      return self.CallByIndex(index, {a[0], a[1], a[2], a[3]});
    case 5:
      return self.CallByIndex(index, {a[0], a[1], a[2], a[3], a[4]});
    case 6:
      return self.CallByIndex(index, {a[0], a[1], a[2], a[3], a[4], a[5]});
    default:
      return self.CallByIndex(index, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]});
  }
}

// The identity scripts compare an event's type with ("...TypeID"); 0 for
// a type without one.
int32_t EventTypeOf(const zrn::WidgetEvent& event) {
  const std::string_view name = event.GetClassName();
  for (const zrn::WidgetTypeIdentity& entry : zrn::kWidgetTypeIdentities) {
    const std::string_view constant = entry.name;
    // The length test makes prefix and suffix cover the whole constant. A class "ClickEvent" (10
    // characters) matches "ClickEventTypeID" (16), while "Click" does not, since 5 + 6 is 11.
    if (constant.size() == name.size() + 6 && constant.starts_with(name) &&
        constant.ends_with("TypeID")) {
      return entry.identity;
    }
  }
  return 0;
}

}  // namespace

UIScriptedMenu::~UIScriptedMenu() = default;

std::optional<bool> UIScriptedMenu::CallScript(const char* method,
                                               std::span<const UIScriptArgument> arguments) {
  const zrn::Class* const cls = GetClass();
  if (cls == nullptr) return std::nullopt;
  const int32_t index = cls->FindFunctionIndex(method);
  if (index < 0) return std::nullopt;
  const zrn::Variable* const result = CallWithArguments(*this, index, arguments);
  // A script method that returns nothing has run but counts as not handled, which differs from the
  // empty optional for a method that was not found.
  if (result == nullptr || result->Kind() == zrn::kKindVoid) return false;
  return result->value.i != 0;
}

zrn::Widget* UIScriptedMenu::CallScriptInit() {
  const zrn::Class* const cls = GetClass();
  if (cls == nullptr) return nullptr;
  const int32_t index = cls->FindFunctionIndex("Init");
  if (index < 0) return nullptr;
  const zrn::Variable* const result = CallByIndex(index, {});
  // Only an object result can be a root; a number, a bool or no result makes Init fail.
  if (result == nullptr || result->Kind() != zrn::kKindClass) return nullptr;
  return zrn::Widget::FromInstance(static_cast<zrn::Instance*>(result->value.p));
}

bool UIScriptedMenu::Forward(const char* method, std::span<const UIScriptArgument> arguments) {
  return CallScript(method, arguments).value_or(false);
}

bool UIScriptedMenu::Init() {
  // Showing an existing menu again runs Init again: a second layout from the
  // script would leave the first one behind with every show.
  if (GetLayoutRoot() != nullptr) return true;
  zrn::Widget* const root = CallScriptInit();
  if (root == nullptr) return false;
  SetLayoutRoot(root);
  // The root stays hidden until Show makes it visible, so a freshly built layout does not appear
  // early.
  root->Show(false);
  root->SetUserData(this);
  return true;
}

void UIScriptedMenu::Cleanup() {
  // The script cleans up first, while the slide-in panels and the hint bar are still held; the
  // panel's cleanup drops them.
  CallScript("Cleanup", {});
  UIMenuPanel::Cleanup();
}

void UIScriptedMenu::Show(bool show) {
  UIMenuPanel::Show(show);
  if (zrn::Widget* const root = GetLayoutRoot()) root->Show(show);
  // The root's visibility is already changed here, so OnShow runs with a visible root and OnHide
  // with a hidden one.
  CallScript(show ? "OnShow" : "OnHide", {});
}

void UIScriptedMenu::Update(float deltaT) {
  UIMenuPanel::Update(deltaT);
  const auto arguments = ScriptArguments(deltaT);
  CallScript("Update", arguments);
}

void UIScriptedMenu::Delete() {
  // Scripts reach the menu through weak references only.
  if (scriptMade_) {
    // This memory was handed to the constructor by the script machine, so a plain delete would
    // return it to the wrong allocator.
    Release();
  } else {
    delete this;
  }
}

void UIScriptedMenu::SetFadingPanels(std::span<zrn::Widget* const> widgets) {
  // A new set replaces the old one; without the reset the panels would pile up behind the earlier
  // ones until the five places were used.
  ResetSlideIns();
  for (zrn::Widget* const widget : widgets) AddSlideIn(widget, 1.0f);
  // A zero step puts each panel one full height down and sets the fade to 0 at once, rather than
  // leaving them in place until the start frame has passed.
  StepSlideIn(0.0f);
}

void UIScriptedMenu::SetFadingPanels(zrn::Instance* const* widgets, size_t count) {
  std::array<zrn::Widget*, kMaxSlideIns> panels{};
  size_t used = 0;
  // Entries that are not widgets take no place: six entries with one null still yield five panels.
  // Further widgets are ignored.
  for (size_t n = 0; n < count && used < panels.size(); ++n) {
    if (zrn::Widget* const widget = zrn::Widget::FromInstance(widgets[n])) panels[used++] = widget;
  }
  SetFadingPanels(std::span<zrn::Widget* const>(panels.data(), used));
}

const game::NativeInstanceFactory& UIScriptedMenu::Factory() {
  static const game::NativeInstanceFactory factory{
      sizeof(UIScriptedMenu), [](void* memory) -> zrn::Instance* {
        // Builds the menu inside the block the script machine supplies, whose size is the one
        // given above, and binds no class at this point.
        auto* const menu = new (memory) UIScriptedMenu(zrn::Instance::InstanceNoClass);
        menu->scriptMade_ = true;
        return menu;
      }};
  return factory;
}

bool UIScriptedMenu::OnEvent(const zrn::WidgetEvent& event) {
  const auto arguments = ScriptArguments(event.widget, EventTypeOf(event), 0, 0);
  // The panel's own handling runs only when the script has not handled the event.
  if (Forward("OnEvent", arguments)) return true;
  return UIMenuPanel::OnEvent(event);
}

bool UIScriptedMenu::OnClick(const zrn::WidgetEventClick& e) {
  const auto arguments = ScriptArguments(e.widget, e.x, e.y, e.button);
  if (Forward("OnClick", arguments)) return true;
  return e.widget != nullptr && e.widget->GetName() == "LoadGame";
}

bool UIScriptedMenu::OnModalResult(const zrn::WidgetEventModalResult& e) {
  return Forward("OnModalResult", ScriptArguments(e.widget, e.x, e.y, e.code, e.result));
}

bool UIScriptedMenu::OnDoubleClick(const zrn::WidgetEventMouseDoubleClick& e) {
  return Forward("OnDoubleClick", ScriptArguments(e.widget, e.x, e.y, e.button));
}

bool UIScriptedMenu::OnSelect(const zrn::WidgetEventSelect& e) {
  return Forward("OnSelect", ScriptArguments(e.widget, e.x, e.y));
}

bool UIScriptedMenu::OnFocus(const zrn::WidgetEventFocus& e) {
  return Forward("OnFocus", ScriptArguments(e.widget, e.x, e.y));
}

bool UIScriptedMenu::OnFocusLost(const zrn::WidgetEventFocusLost& e) {
  return Forward("OnFocusLost", ScriptArguments(e.widget, e.x, e.y));
}

bool UIScriptedMenu::OnMouseEnter(const zrn::WidgetEventMouseEnter& e) {
  if (Forward("OnMouseEnter", ScriptArguments(e.widget, e.x, e.y))) return true;
  zrn::Widget* const widget = e.widget;
  UIManager* const manager = GetUIManager();
  if (widget == nullptr || manager == nullptr) return false;
  zrn::WidgetManager& widgets = manager->Widgets();
  // Reached only when the script did not handle the event. Disabled widgets, those flagged against
  // focus and non-controls are passed over, and a widget already in focus is not focused again.
  // The answer stays false even when the focus moved.
  const uint32_t flags = widget->GetFlags();
  if (widget->IsControlClass() && (flags & zrn::DISABLED) == 0 && (flags & zrn::NOFOCUS) == 0 &&
      widgets.GetFocus() != widget) {
    widgets.SetFocus(widget, false);
  }
  return false;
}

bool UIScriptedMenu::OnMouseLeave(const zrn::WidgetEventMouseLeave& e) {
  // The entered widget comes second here, ahead of the coordinates, unlike the lists that put
  // extra fields after them.
  return Forward("OnMouseLeave", ScriptArguments(e.widget, e.entered, e.x, e.y));
}

bool UIScriptedMenu::OnMouseButtonDown(const zrn::WidgetEventMouseButtonDown& e) {
  return Forward("OnMouseButtonDown", ScriptArguments(e.widget, e.x, e.y, e.button));
}

bool UIScriptedMenu::OnMouseButtonUp(const zrn::WidgetEventMouseButtonUp& e) {
  return Forward("OnMouseButtonUp", ScriptArguments(e.widget, e.x, e.y, e.button));
}

bool UIScriptedMenu::OnMouseWheel(const zrn::WidgetEventMouseWheel& e) {
  return Forward("OnMouseWheel", ScriptArguments(e.widget, e.x, e.y, e.wheel));
}

bool UIScriptedMenu::OnKeyDown(const zrn::WidgetEventKeyDown& e) {
  return Forward("OnKeyDown", ScriptArguments(e.widget, e.x, e.y, e.key));
}

bool UIScriptedMenu::OnKeyUp(const zrn::WidgetEventKeyUp& e) {
  return Forward("OnKeyUp", ScriptArguments(e.widget, e.x, e.y, e.key));
}

bool UIScriptedMenu::OnKeyPress(const zrn::WidgetEventKeyPress& e) {
  return Forward("OnKeyPress", ScriptArguments(e.widget, e.x, e.y, e.character));
}

bool UIScriptedMenu::OnChange(const zrn::WidgetEventChange& e) {
  return Forward("OnChange", ScriptArguments(e.widget, e.x, e.y, e.finished));
}

bool UIScriptedMenu::OnController(const zrn::WidgetEventController& e) {
  // Controller events carry no coordinates, so control and value directly follow the widget.
  return Forward("OnController", ScriptArguments(e.widget, e.control, e.value));
}

bool UIScriptedMenu::OnItemSelected(const zrn::WidgetEventItemSelected& e) {
  return Forward("OnItemSelected",
                 ScriptArguments(e.widget, e.x, e.y, e.row, e.column, e.oldRow, e.oldColumn));
}

bool UIScriptedMenu::OnDrag(const zrn::WidgetEventDrag& e) {
  return Forward("OnDrag", ScriptArguments(e.widget, e.x, e.y));
}

bool UIScriptedMenu::OnDragging(const zrn::WidgetEventDragging& e) {
  return Forward("OnDragging", ScriptArguments(e.widget, e.x, e.y, e.under));
}

bool UIScriptedMenu::OnDraggingOver(const zrn::WidgetEventDraggingOver& e) {
  return Forward("OnDraggingOver", ScriptArguments(e.widget, e.x, e.y, e.under));
}

bool UIScriptedMenu::OnDrop(const zrn::WidgetEventDrop& e) {
  return Forward("OnDrop", ScriptArguments(e.widget, e.x, e.y, e.target));
}

bool UIScriptedMenu::OnDropReceived(const zrn::WidgetEventDropReceived& e) {
  return Forward("OnDropReceived", ScriptArguments(e.widget, e.x, e.y, e.target));
}
