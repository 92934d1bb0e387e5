/*
 * Runs a menu panel through showing, stacking and closing. Show acts on a change of visibility and
 * pairs SaveWidgetState with RestoreWidgetState, so the earlier modal, active and focus widgets
 * return when the panel hides. Closing happens at once in CloseNow, or later when QueueRemoval
 * posts UIManager::CloseMenu to the call queue. Parent and submenu links are weak, and Delete ends
 * the object, so a panel must not touch its members after deleting itself.
 */
#include "ui/menus/ui_menu_panel.h"

#include <memory>

#include "bindings/scripting/quillon_api.h"
#include "ui/menus/ui_manager.h"

namespace {

// Menu chains come from scripts; a link loop must not hang the walk.
constexpr int32_t kMaxMenuDepth = 64;

}  // namespace

zrn::Class* RegisteredMenuClass(const char* name) {
  const game::CQuillonAPI* const api = game::GetQuillonAPI();
  return api != nullptr ? api->FindClassEntry(name) : nullptr;
}

UIMenuPanel::UIMenuPanel(UIMenuPanel* parent, zrn::Class* cls)
    : zrn::ManagedInstance(cls != nullptr ? cls : RegisteredMenuClass("UIMenuPanel")) {
  SetSlideStartFrame(kMenuSlideStartFrame);
  parentMenu_.Reset(parent);
}

UIMenuPanel::~UIMenuPanel() = default;

void UIMenuPanel::Delete() {
  // The panel must have been created with new, and the caller must not use it afterwards.
  delete this;
}

bool UIMenuPanel::IsVisible() const {
  const zrn::Widget* const root = GetLayoutRoot();
  return root != nullptr && root->IsVisible();
}

bool UIMenuPanel::CloseNow() {
  if (!CanClose()) return false;
  Show(false);
  // Read into a local now, because parentMenu_ is gone once the panel is deleted below.
  UIMenuPanel* const parent = GetParentMenu();
  // Having a parent does not make this panel its submenu: the player-status window's panel has a
  // parent that does not hold it. Such a panel deletes itself instead.
  if (parent != nullptr && parent->GetSubMenu() == this) {
    parent->DestroySubmenu();
    parent->Show(true);
  } else {
    Delete();
    if (parent != nullptr) parent->Show(true);
  }
  return true;
}

void UIMenuPanel::SaveWidgetState() {
  UIManager* const manager = GetUIManager();
  zrn::Widget* const root = GetLayoutRoot();
  // A second save while saved_ is set would record this panel's own root as the widget to return
  // to.
  if (manager == nullptr || root == nullptr || saved_) return;
  zrn::WidgetManager& widgets = manager->Widgets();
  zrn::Widget* const workspace = manager->Host().Workspace();
  if (workspace != nullptr && root->GetParent() != workspace) workspace->AddChild(root, true);
  // Focus and active window are read before SetActiveWindow replaces them; the modal widget to
  // restore comes from SetModal's result.
  savedFocus_.Reset(widgets.GetFocus());
  savedActive_.Reset(widgets.GetActiveWindow());
  widgets.SetActiveWindow(root, true);
  savedModal_.Reset(widgets.SetModal(root));
  saved_ = true;
}

void UIMenuPanel::RestoreWidgetState() {
  UIManager* const manager = GetUIManager();
  if (!saved_) return;
  saved_ = false;
  if (manager != nullptr) {
    zrn::WidgetManager& widgets = manager->Widgets();
    // A saved widget destroyed in the meantime reads as null, and that null is what gets passed
    // on.
    widgets.SetModal(savedModal_.Get());
    widgets.SetActiveWindow(savedActive_.Get(), false);
    widgets.SetFocus(savedFocus_.Get(), true);
    zrn::Widget* const root = GetLayoutRoot();
    zrn::Widget* const workspace = manager->Host().Workspace();
    if (root != nullptr && workspace != nullptr && root->GetParent() == workspace)
      workspace->RemoveChild(root);
  }
  savedModal_.Reset();
  savedActive_.Reset();
  savedFocus_.Reset();
}

void UIMenuPanel::Show(bool show) {
  // Taken before the base call, so the comparison uses the state before this request. Showing a
  // visible panel again therefore saves nothing new.
  const bool wasVisible = IsVisible();
  UIScreen::Show(show);
  zrn::Widget* const root = GetLayoutRoot();
  if (show && !wasVisible) {
    SaveWidgetState();
    if (root != nullptr) root->Show(true);
  } else if (!show && wasVisible) {
    RestoreWidgetState();
    if (root != nullptr) root->Show(false);
  }
}

void UIMenuPanel::Cleanup() {
  DestroySubmenu();
  const UIManager* const manager = GetUIManager();
  // Hiding needs the root, so it must come before the root is dropped below.
  if (IsVisible() && (manager == nullptr || !manager->TearingDown())) Show(false);
  if (zrn::Widget* const root = GetLayoutRoot()) {
    // Forgotten before Destroy, so anything run during the destruction already sees no layout.
    SetLayoutRoot(nullptr);
    root->Destroy();
  }
  UIScreen::Cleanup();
}

void UIMenuPanel::Update(float deltaT) {
  UIScreen::Update(deltaT);
  if (UIMenuPanel* const sub = GetSubMenu()) sub->Update(deltaT);
}

bool UIMenuPanel::OnEvent(const zrn::WidgetEvent& event) {
  if (IsClosing()) return false;
  if (const UIManager* const manager = GetUIManager()) {
    if (zrn::WidgetEventHandler* const global = manager->GlobalEventHandler()) {
      if (global->OnEvent(event)) return true;
    }
  }
  return zrn::WidgetEventHandler::OnEvent(event);
}

UIMenuPanel* UIMenuPanel::GetVisibleMenu() {
  UIMenuPanel* menu = this;
  // The walk starts with this panel. If two hidden panels link to each other, it stops after 64
  // steps and gives null.
  for (int32_t depth = 0; menu != nullptr && depth < kMaxMenuDepth; ++depth) {
    if (menu->IsVisible()) return menu;
    menu = menu->GetSubMenu();
  }
  return nullptr;
}

bool UIMenuPanel::IsAnyMenuVisible() {
  return GetVisibleMenu() != nullptr;
}

void UIMenuPanel::DestroySubmenu() {
  UIMenuPanel* const sub = GetSubMenu();
  // The link is cleared before the delete, so code run by Delete no longer finds the submenu
  // through this panel.
  subMenu_.Reset();
  if (sub != nullptr) sub->Delete();
}

void UIMenuPanel::QueueRemoval() {
  UIManager* const manager = GetUIManager();
  if (manager == nullptr) return;
  // The call carries a weak reference, so a panel deleted before the queue runs arrives as null
  // instead of a dangling pointer.
  manager->PostCall(std::make_unique<zrn::FuncAction1<UIManager, UIMenuPanelRef>>(
      manager, &UIManager::CloseMenu, UIMenuPanelRef(this)));
}

void UIMenuPanel::SetSubMenuObject(zrn::Instance* menu) {
  SetSubMenu(FromInstance(menu));
}

void UIMenuPanel::SetParentMenuObject(zrn::Instance* menu) {
  SetParentMenu(FromInstance(menu));
}

zrn::Instance* UIMenuPanel::EnterSubMenu(int32_t id) {
  UIManager* const manager = GetUIManager();
  return manager != nullptr ? manager->EnterScriptedMenu(id, this) : nullptr;
}
