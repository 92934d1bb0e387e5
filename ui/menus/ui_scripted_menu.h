#pragma once
// A menu whose layout and event handling live in script: Init asks the
// script for the layout root and every widget event is passed to the
// script method of the event's name with the event's fields.
//
// A method the script class lacks is skipped and counts as not handled.
// Two answers do not come from script alone: a click on a widget named
// "LoadGame" is always handled, and a mouse entering a widget moves the
// focus to it when it can take it.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "bindings/scripting/class_descriptors.h"
#include "ui/menus/ui_menu_panel.h"

// One argument of a script call: an integer, a float, a bool or a widget.
using UIScriptArgument = std::variant<int32_t, float, bool, zrn::Widget*>;

class UIScriptedMenu : public UIMenuPanel {
 public:
  // Null binds the registered "UIScriptedMenu", when there is one.
  explicit UIScriptedMenu(zrn::Class* cls = nullptr, UIMenuPanel* parent = nullptr)
      : UIMenuPanel(parent, cls != nullptr ? cls : RegisteredMenuClass("UIScriptedMenu")) {}
  ~UIScriptedMenu() override;

  // The script's "Init" gives the root, which is hidden and gets the menu
  // as its user data; false without a root. A menu with its layout keeps
  // it and does not ask again.
  bool Init() override;
  // The script's "Cleanup", then the panel's.
  void Cleanup() override;
  // The panel's show, the root's visibility, then "OnShow" or "OnHide".
  void Show(bool show) override;
  // The panel's update, then the script's "Update".
  void Update(float deltaT) override;
  void Delete() override;

  // The script native "SetFadingPanels": the non-null widgets slide in, in
  // order, each from its own height.
  void SetFadingPanels(std::span<zrn::Widget* const> widgets);
  void SetFadingPanels(zrn::Instance* const* widgets, size_t count) override;

  // The script host's maker of the native part of every script-made
  // scripted menu ("UIScriptedMenuClass").
  static const game::NativeInstanceFactory& Factory();

  bool OnEvent(const zrn::WidgetEvent& event) override;
  bool OnClick(const zrn::WidgetEventClick& event) override;
  bool OnModalResult(const zrn::WidgetEventModalResult& event) override;
  bool OnDoubleClick(const zrn::WidgetEventMouseDoubleClick& event) override;
  bool OnSelect(const zrn::WidgetEventSelect& event) override;
  bool OnFocus(const zrn::WidgetEventFocus& event) override;
  bool OnFocusLost(const zrn::WidgetEventFocusLost& event) override;
  bool OnMouseEnter(const zrn::WidgetEventMouseEnter& event) override;
  bool OnMouseLeave(const zrn::WidgetEventMouseLeave& event) override;
  bool OnMouseButtonDown(const zrn::WidgetEventMouseButtonDown& event) override;
  bool OnMouseButtonUp(const zrn::WidgetEventMouseButtonUp& event) override;
  bool OnMouseWheel(const zrn::WidgetEventMouseWheel& event) override;
  bool OnKeyDown(const zrn::WidgetEventKeyDown& event) override;
  bool OnKeyUp(const zrn::WidgetEventKeyUp& event) override;
  bool OnKeyPress(const zrn::WidgetEventKeyPress& event) override;
  bool OnChange(const zrn::WidgetEventChange& event) override;
  bool OnController(const zrn::WidgetEventController& event) override;
  bool OnItemSelected(const zrn::WidgetEventItemSelected& event) override;
  bool OnDrag(const zrn::WidgetEventDrag& event) override;
  bool OnDragging(const zrn::WidgetEventDragging& event) override;
  bool OnDraggingOver(const zrn::WidgetEventDraggingOver& event) override;
  bool OnDrop(const zrn::WidgetEventDrop& event) override;
  bool OnDropReceived(const zrn::WidgetEventDropReceived& event) override;

 protected:
  // Calls the script method of that name on this menu; none when the
  // class lacks it, else the script's bool answer.
  virtual std::optional<bool> CallScript(const char* method,
                                         std::span<const UIScriptArgument> arguments);
  // The script's "Init": the layout root it made, or null.
  virtual zrn::Widget* CallScriptInit();

 private:
  bool Forward(const char* method, std::span<const UIScriptArgument> arguments);

  // Set for a menu whose memory the script machine gave (Factory): only
  // such a menu goes back through its class.
  bool scriptMade_ = false;
};
