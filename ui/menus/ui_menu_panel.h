#pragma once
// A screen that takes part in the menu stack: a script-visible managed
// object linked to its parent and submenu, modal while shown, closed later
// through the game's call queue or at once.
//
// Parent and submenu are weak: a panel deleted elsewhere reads as none. A
// shown panel saved the widget manager's modal, active and focus widgets
// and gives them back when hidden; a panel never shown changes neither.
// Native panels are deleted by their parent's DestroySubmenu or their own
// CloseNow; a scripted menu goes through its script class.

#include <cstdint>

#include "bindings/scripting/options_menu_natives.h"
#include "src/script/vm/script_types.h"
#include "ui/menus/ui_screen.h"
#include "widgets/widget_ref.h"

class UIMenuPanel;
using UIMenuPanelRef = zrn::WeakRef<UIMenuPanel, zrn::ManagedInstance>;

// The script class of that name the game's script API registered; null
// before (or without) one.
zrn::Class* RegisteredMenuClass(const char* name);

class UIMenuPanel : public zrn::ManagedInstance, public UIScreen, public game::UIMenuPanelObject {
 public:
  // The frame from which a menu panel's slide-in moves.
  static constexpr int32_t kMenuSlideStartFrame = 2;

  // Records the parent as this panel's parent menu. The class is the
  // script class the panel is bound to; null binds the registered
  // "UIMenuPanel", when there is one, so scripts can hold and call it.
  explicit UIMenuPanel(UIMenuPanel* parent = nullptr, zrn::Class* cls = nullptr);
  ~UIMenuPanel() override;

  // Deletes the panel: a plain one itself, a scripted one through its class.
  virtual void Delete();
  virtual bool CanClose() const { return true; }
  bool CanCloseOnEscape() const override { return true; }
  // The root exists and is visible.
  bool IsVisible() const override;
  // False when CanClose is; else hides the panel and has the parent delete
  // it and show itself again (no parent: the panel deletes itself).
  virtual bool CloseNow();

  // Shown: into the game's workspace, active and modal; hidden: the saved
  // widgets back and out of the workspace.
  void Show(bool show) override;
  // The submenu deleted, the panel hidden (unless the manager tears down),
  // the root destroyed and the slide-in entries dropped.
  void Cleanup() override;
  // The screen's frame update, then the submenu's.
  void Update(float deltaT) override;
  // A closing panel handles nothing; else the manager's global handler,
  // then the standard dispatch.
  bool OnEvent(const zrn::WidgetEvent& event) override;

  UIMenuPanel* GetSubMenu() const { return subMenu_.Get(); }
  UIMenuPanel* GetParentMenu() const { return parentMenu_.Get(); }
  void SetSubMenu(UIMenuPanel* menu) { subMenu_.Reset(menu); }
  void SetParentMenu(UIMenuPanel* menu) { parentMenu_.Reset(menu); }
  // This panel or the first visible one below it; null for none.
  UIMenuPanel* GetVisibleMenu();
  bool IsAnyMenuVisible();
  // Deletes the submenu when there is one and forgets it.
  void DestroySubmenu();

  zrn::Instance* ParentMenu() const override { return GetParentMenu(); }
  zrn::Instance* SubMenu() const override { return GetSubMenu(); }
  bool CanCloseMenu() const override { return CanClose(); }
  zrn::Instance* VisibleMenu() override { return GetVisibleMenu(); }
  // An object that is no menu panel links none.
  void SetSubMenuObject(zrn::Instance* menu) override;
  void SetParentMenuObject(zrn::Instance* menu) override;
  zrn::Instance* EnterSubMenu(int32_t id) override;
  void DestroySubMenu() override { DestroySubmenu(); }

  // The menu panel behind a script object; null for any other object.
  static UIMenuPanel* FromInstance(zrn::Instance* object) {
    return dynamic_cast<UIMenuPanel*>(object);
  }

 protected:
  // Posts the manager's CloseMenu of this panel to the game's call queue.
  void QueueRemoval() override;

 private:
  void SaveWidgetState();
  void RestoreWidgetState();

  UIMenuPanelRef subMenu_;
  UIMenuPanelRef parentMenu_;
  zrn::WidgetRef savedModal_;
  zrn::WidgetRef savedActive_;
  zrn::WidgetRef savedFocus_;
  bool saved_ = false;
};
