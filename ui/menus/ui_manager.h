#pragma once
// The one owner of a game client's menu stack: opens scripted menus as
// children of the current one, closes whole branches, queues modal message
// boxes, keeps the widget system's gamepad and mouse state current, loads
// the screens' layouts and draws the configured cursor.
//
// The dedicated server never makes one: the global stays null and every
// caller does nothing. Only the current menu is remembered, weakly; menus
// chain through their own parent and submenu links. Calls the manager
// posts to the game's call queue are keyed by the manager, so opening a
// menu can drop the ones still waiting.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "src/base_world/call_queue.h"
#include "src/script/vm/script_types.h"
#include "ui/menus/ui_dialog_types.h"
#include "ui/menus/ui_manager_host.h"
#include "ui/menus/ui_menu_panel.h"
#include "widgets/widget_manager.h"

class UIDialogBoxPanel;
class UIModule;

// Auto-repeat of one directional UI action: fires on the press, once more
// after the first delay and then every interval; time accumulates scaled
// by the deflection, so a fuller deflection repeats faster.
struct UIRepeatTimer {
  enum State : int32_t { kIdle = 0, kFirstPress = 1, kRepeating = 2 };
  int32_t state = kIdle;
  bool fired = false;
  float time = 0.0f;

  // One frame; answers whether it fired.
  bool Step(bool active, float step, float firstDelay, float interval);
};

// A queued "ShowDialog": shown when it reaches the head of the queue.
struct UIQueuedDialog {
  std::string caption;
  std::string text;
  int32_t buttonType = kDialogOneButton;
  EDialogBoxButton defaultButton = 0;
  EDialogMeaningType meaning = 0;
  int32_t id = 0;
  // Null: the message box is its own handler.
  zrn::WeakRef<zrn::WidgetEventHandler, zrn::WidgetEventHandler> handler;
};

// The debug status window as the manager drives it; the manager owns it
// (its panel is no submenu of the parent it was made with).
class UIPlayerStatusWindow {
 public:
  virtual ~UIPlayerStatusWindow() = default;
  virtual UIMenuPanel& Panel() = 0;
  virtual void Fill(float health, float temperature, float blood, const std::string& lastDamage,
                    const std::string& modifiers) = 0;
  // False without the window's values list.
  virtual bool SetPosition(float x, float y, float z) = 0;
};

// The built-in screens other files of the menus make; an unset maker
// leaves the screen out.
struct UIBuiltInScreens {
  UIMenuPanel* (*serverBrowser)(UIMenuPanel* parent) = nullptr;
  UIMenuPanel* (*loginQueue)(UIMenuPanel* parent) = nullptr;
  std::unique_ptr<UIPlayerStatusWindow> (*playerStatus)(UIMenuPanel* parent) = nullptr;
};

class UIManager final : public zrn::Instance, public game::UIManagerObject {
 public:
  static constexpr float kRepeatFirstDelay = 0.35f;
  static constexpr float kRepeatInterval = 0.09f;
  static constexpr float kRadialDeadZone = 0.2f;
  // The only module id the manager's update resolves: the message box.
  static constexpr int32_t kDialogBoxModule = 11;
  // The gamepad flags word the widget manager receives.
  enum NavigationFlag : uint32_t {
    kNavSelect = 2,
    kNavBack = 4,
    kNavLeft = 8,
    kNavRight = 16,
    kNavUp = 32,
    kNavDown = 64,
    kNavMenu = 128,
    kNavDrag = 256,
    kNavTabLeft = 512,
    kNavTabRight = 1024,
  };

  // Null binds the registered script class "UIManager", when there is one.
  UIManager(zrn::WidgetManager& widgets, UIManagerHost& host, zrn::Class* cls = nullptr);
  ~UIManager() override;

  // ---- The script natives ---------------------------------------------------
  // Null, changing nothing, when parent is not the current menu (two nulls
  // match) or the game makes no menu.
  UIMenuPanel* EnterScriptedMenu(int32_t id, UIMenuPanel* parent);
  UIMenuPanel* ShowScriptedMenu(UIMenuPanel* menu, UIMenuPanel* parent);
  // Closes everything below the menu, deepest first, and hides the menu;
  // its parent becomes current and stays hidden.
  void HideScriptedMenu(UIMenuPanel* menu);
  void EnterServerBrowser(UIMenuPanel* parent);
  // Posts the opening of the login-queue screen.
  void EnterLoginQueue(UIMenuPanel* parent);
  void ShowDialog(std::string caption, std::string text, int32_t id, int32_t buttonType,
                  EDialogBoxButton defaultButton, EDialogMeaningType meaning,
                  zrn::WidgetEventHandler* handler);
  zrn::Widget* GetWidgetUnderCursor() const { return widgets_.GetWidgetUnderCursor(); }
  bool IsDialogVisible() const;
  bool IsModalVisible() const { return widgets_.GetModal() != nullptr; }
  // The visible box closed with the cancel result of its button type.
  void CloseDialog();
  // The visible box hidden without a result; it stays queued.
  void HideDialog();
  void ShowCursor(bool show) { widgets_.ShowCursor(show); }
  bool IsCursorVisible() const { return widgets_.IsCursorShown(); }
  bool IsDialogQueued() const { return !dialogs_.empty(); }
  // Shows the head of the queue unless a box is visible; true if it did.
  bool ShowQueuedDialog();
  int32_t GetLoginQueuePosition() const { return host_.LoginQueuePosition(); }
  bool GetLoginQueueDialog() const { return loginQueueDialog_; }
  void SetLoginQueueDialog(bool open) { loginQueueDialog_ = open; }
  UIMenuPanel* GetMenu() const { return currentMenu_.Get(); }

  // ---- Engine side ----------------------------------------------------------
  // The layout's widgets under parent (null: a root); null, with the log
  // line "Cannot load layout '<path>'", when it does not load.
  zrn::Widget* LoadLayout(const char* path, zrn::Widget* parent = nullptr);
  // Hides the parent, links the menu below it, makes it current, runs its
  // Init and shows it.
  void ShowMenu(UIMenuPanel* menu, UIMenuPanel* parent);
  // A panel's deferred close: the parent current, everything from the
  // deepest submenu up to the menu closed at once.
  void CloseMenu(UIMenuPanelRef menu);
  void Update(float deltaT);
  // Null forgets the cursor; the same name again does nothing.
  void SetCursor(const char* name);
  void DrawCursor();
  // The status window filled, made below the current menu first when
  // missing; false when there is no maker or the new window's Init failed
  // (the window stays and later calls fill it).
  bool ShowPlayerStatus(float health, float temperature, float blood, const std::string& lastDamage,
                        const std::string& modifiers);
  bool SetPlayerStatusPosition(float x, float y, float z);
  void DestroyPlayerStatus();
  bool HasPlayerStatus() const { return playerStatus_ != nullptr; }
  void QueueDialog(UIQueuedDialog call);
  // The head deleted; the next one, if any, shown at once.
  void PopDialog();

  // ---- What the screens use -------------------------------------------------
  zrn::WidgetManager& Widgets() const { return widgets_; }
  UIManagerHost& Host() const { return host_; }
  // The key of the manager's calls in the game's call queue.
  uint64_t CallKey() const { return reinterpret_cast<uintptr_t>(this); }
  void PostCall(std::unique_ptr<zrn::ActionBase> action);
  void RemoveQueuedCalls();
  // Run once each, in order, at the next update.
  void PostDeferred(std::unique_ptr<zrn::ActionBase> action);
  zrn::Widget* LayoutParent() const { return layoutParent_.Get(); }
  void SetLayoutParent(zrn::Widget* parent) { layoutParent_.Reset(parent); }
  zrn::WidgetEventHandler* GlobalEventHandler() const { return globalHandler_.Get(); }
  void SetGlobalEventHandler(zrn::WidgetEventHandler* handler) { globalHandler_.Reset(handler); }
  bool TearingDown() const { return tearingDown_; }
  void SetActiveModule(int32_t id) { activeModule_ = id; }
  // Null until the first box is shown.
  UIDialogBoxPanel* DialogBox() const { return dialogBox_.get(); }
  void SetBuiltInScreens(const UIBuiltInScreens& screens) { builtIns_ = screens; }
  const std::string& CursorName() const { return cursorName_; }
  const UICursorLook& Cursor() const { return cursor_; }

  // game::UIManagerObject: the script natives. A parent or menu that is
  // no menu panel opens or shows nothing.
  zrn::Instance* ShownMenu() const override { return GetMenu(); }
  bool LoginQueueDialog() const override { return loginQueueDialog_; }
  void SetLoginQueueDialogFlag(bool open) override { SetLoginQueueDialog(open); }
  zrn::Instance* EnterScriptedMenuObject(int32_t id, zrn::Instance* parent) override;
  zrn::Instance* ShowScriptedMenuObject(zrn::Instance* menu, zrn::Instance* parent) override;
  void HideScriptedMenuObject(zrn::Instance* menu) override;
  void EnterServerBrowserObject(zrn::Instance* parent) override;
  void EnterLoginQueueObject(zrn::Instance* parent) override;
  void ShowDialogObject(const char* caption, const char* text, int32_t id, int32_t buttonType,
                        int32_t defaultButton, int32_t meaning, zrn::Instance* handler) override;
  zrn::Instance* WidgetUnderCursorObject() const override;
  bool DialogVisible() const override { return IsDialogVisible(); }
  bool ModalVisible() const override { return IsModalVisible(); }
  void CloseDialogObject() override { CloseDialog(); }
  void HideDialogObject() override { HideDialog(); }
  void ShowCursorObject(bool show) override { ShowCursor(show); }
  bool CursorVisible() const override { return IsCursorVisible(); }
  bool DialogQueued() const override { return IsDialogQueued(); }
  bool ShowQueuedDialogObject() override { return ShowQueuedDialog(); }
  int32_t LoginQueuePositionValue() const override { return GetLoginQueuePosition(); }

 private:
  uint32_t StepNavigation(float deltaT);
  int32_t RadialAngle();
  void ForwardMouse();
  UIModule* ActiveModule();
  void RunDeferred();
  UIDialogBoxPanel& EnsureDialogBox();
  void OpenLoginQueue(UIMenuPanelRef parent);

  zrn::WidgetManager& widgets_;
  UIManagerHost& host_;
  std::deque<std::unique_ptr<UIQueuedDialog>> dialogs_;
  std::deque<std::unique_ptr<zrn::ActionBase>> deferred_;
  UIMenuPanelRef currentMenu_;
  std::unique_ptr<UIDialogBoxPanel> dialogBox_;
  std::unique_ptr<UIPlayerStatusWindow> playerStatus_;
  int32_t activeModule_ = -1;
  zrn::WidgetRef layoutParent_;
  zrn::WeakRef<zrn::WidgetEventHandler, zrn::WidgetEventHandler> globalHandler_;
  bool tearingDown_ = false;
  bool loginQueueDialog_ = false;
  std::string cursorName_;
  bool hasCursorName_ = false;
  UICursorLook cursor_;
  std::array<UIRepeatTimer, 4> repeaters_;
  UIBuiltInScreens builtIns_;
};

// The process's manager; null on the dedicated server. Not owned.
UIManager* GetUIManager();
// Installs (or, with null, removes) the process's manager; the script
// natives see it from then on.
void SetUIManager(UIManager* manager);
