/*
 * Keeps one current menu and moves it along the parent and submenu links as menus open and close,
 * while message boxes wait in a queue whose head is the one on show. Each update reads the input,
 * runs the active module and the visible box, then the deferred actions, and the widget system
 * last. Menu code may delete menus while it runs, so weak references are held across Init and
 * close calls and checked again afterwards. Calls posted to the game's queue carry the manager's
 * address as key, which lets a menu change drop them together.
 */
#include "ui/menus/ui_manager.h"

#include <cmath>
#include <utility>
#include <vector>

#include "core/profiler/profiler.h"
#include "input/input.h"
#include "input/user_action_table.h"
#include "src/system/engine_log.h"
#include "ui/menus/ui_dialog_box.h"

namespace {

UIManager* gUIManager = nullptr;

// Menu chains come from scripts; a link loop must not hang the walk.
constexpr int32_t kMaxBranchDepth = 64;

struct RepeatedAction {
  int32_t action;
  uint32_t flag;
};
// The order matters: entry n is timed by repeaters_[n], so the table and that array must keep the
// same length.
constexpr RepeatedAction kRepeatedActions[] = {
    {FindUserActionIndex("UILeft"), UIManager::kNavLeft},
    {FindUserActionIndex("UIRight"), UIManager::kNavRight},
    {FindUserActionIndex("UIUp"), UIManager::kNavUp},
    {FindUserActionIndex("UIDown"), UIManager::kNavDown},
};
constexpr RepeatedAction kPressedActions[] = {
    {FindUserActionIndex("UISelect"), UIManager::kNavSelect},
    {FindUserActionIndex("UIBack"), UIManager::kNavBack},
    {FindUserActionIndex("UIMenu"), UIManager::kNavMenu},
    {FindUserActionIndex("UIDrag"), UIManager::kNavDrag},
    {FindUserActionIndex("UITabLeft"), UIManager::kNavTabLeft},
    {FindUserActionIndex("UITabRight"), UIManager::kNavTabRight},
};
constexpr int32_t kRadialX = FindUserActionIndex("UIRadialHorizontal");
constexpr int32_t kRadialY = FindUserActionIndex("UIRadialVertical");

// The menus below menu, from its submenu to the deepest one.
std::vector<UIMenuPanelRef> BranchBelow(UIMenuPanel& menu) {
  // The chain is gathered in full before anything closes, because closing a menu can break the
  // links the walk needs. A loop back to the start ends the walk at once, any other loop at the
  // depth limit.
  std::vector<UIMenuPanelRef> branch;
  for (UIMenuPanel* sub = menu.GetSubMenu();
       sub != nullptr && sub != &menu && static_cast<int32_t>(branch.size()) < kMaxBranchDepth;
       sub = sub->GetSubMenu()) {
    branch.emplace_back(sub);
  }
  return branch;
}

void CloseDeepestFirst(std::vector<UIMenuPanelRef>& branch) {
  for (auto it = branch.rbegin(); it != branch.rend(); ++it) {
    // Closing a deeper menu may already have deleted this one; its reference then reads null and
    // it is skipped.
    if (UIMenuPanel* const menu = it->Get()) menu->CloseNow();
  }
}

}  // namespace

UIManager* GetUIManager() {
  return gUIManager;
}

void SetUIManager(UIManager* manager) {
  gUIManager = manager;
  game::TheScriptGlobalObjects().uiManager = manager;
}

// With full deflection and steps of 0.1 s, the press fires, then time runs 0.1, 0.2, 0.3, 0.4 and
// passes the 0.35 delay, which fires again and restarts from zero. The next step reaches 0.1,
// passes the 0.09 interval, fires and carries 0.01 over. Letting go resets everything, so a new
// press fires immediately.
bool UIRepeatTimer::Step(bool active, float step, float firstDelay, float interval) {
  fired = false;
  if (!active) {
    state = kIdle;
    time = 0.0f;
    return false;
  }
  switch (state) {
    case kIdle:
      state = kFirstPress;
      time = 0.0f;
      fired = true;
      break;
    case kFirstPress:
      time += step;
      if (time >= firstDelay) {
        state = kRepeating;
        time = 0.0f;
        fired = true;
      }
      break;
    default:
      time += step;
      if (time >= interval) {
        // A step far larger than the interval (a long frame) fires once.
        while (time > interval) time -= interval;
        fired = true;
      }
      break;
  }
  return fired;
}

UIManager::UIManager(zrn::WidgetManager& widgets, UIManagerHost& host, zrn::Class* cls)
    : zrn::Instance(cls != nullptr ? cls : RegisteredMenuClass("UIManager")),
      widgets_(widgets),
      host_(host) {}

UIManager::~UIManager() {
  // Set first, so code run by the teardown below can ask TearingDown.
  tearingDown_ = true;
  RemoveQueuedCalls();
  playerStatus_.reset();
  if (dialogBox_ != nullptr) dialogBox_->Cleanup();
  dialogBox_.reset();
  deferred_.clear();
  dialogs_.clear();
  // The global goes last, so panels cleaned up above still find the manager. A different manager
  // installed meanwhile stays in place.
  if (gUIManager == this) SetUIManager(nullptr);
}

// ---- Menus ------------------------------------------------------------------

UIMenuPanel* UIManager::EnterScriptedMenu(int32_t id, UIMenuPanel* parent) {
  if (parent != GetMenu()) return nullptr;
  UIMenuPanel* const menu = host_.CreateScriptedMenu(id);
  // Dropped after the menu is created but before its Init, so calls that Init posts survive.
  RemoveQueuedCalls();
  ShowMenu(menu, parent);
  return menu;
}

UIMenuPanel* UIManager::ShowScriptedMenu(UIMenuPanel* menu, UIMenuPanel* parent) {
  RemoveQueuedCalls();
  ShowMenu(menu, parent);
  return menu;
}

void UIManager::ShowMenu(UIMenuPanel* menu, UIMenuPanel* parent) {
  // Comes before the null check: a null menu still hides the parent, and the current menu stays as
  // it was.
  if (parent != nullptr) parent->Show(false);
  if (menu == nullptr) return;
  menu->SetParentMenu(parent);
  if (parent != nullptr) parent->SetSubMenu(menu);
  // Already current when Init runs, so Init can open a further menu with this one as the parent.
  currentMenu_.Reset(menu);
  // Init may close and delete the menu, so it is shown only if it still exists.
  const UIMenuPanelRef alive(menu);
  menu->Init();
  if (UIMenuPanel* const shown = alive.Get()) shown->Show(true);
}

void UIManager::HideScriptedMenu(UIMenuPanel* menu) {
  if (menu == nullptr) return;
  RemoveQueuedCalls();
  // The parent becomes current before the branch closes, so code run by those closes already sees
  // it. The menu itself is hidden, not closed.
  currentMenu_.Reset(menu->GetParentMenu());
  const UIMenuPanelRef alive(menu);
  std::vector<UIMenuPanelRef> branch = BranchBelow(*menu);
  CloseDeepestFirst(branch);
  if (UIMenuPanel* const hidden = alive.Get()) hidden->Show(false);
}

// Takes a weak reference because the close may run long after it was asked for; a menu gone by
// then leaves the current one untouched.
void UIManager::CloseMenu(UIMenuPanelRef menu) {
  UIMenuPanel* const target = menu.Get();
  if (target == nullptr) return;
  currentMenu_.Reset(target->GetParentMenu());
  std::vector<UIMenuPanelRef> branch = BranchBelow(*target);
  // Put in front so that the reverse walk reaches it last: for submenus A and B the list is menu,
  // A, B and the closing order B, A, menu.
  branch.insert(branch.begin(), menu);
  CloseDeepestFirst(branch);
}

void UIManager::EnterServerBrowser(UIMenuPanel* parent) {
  if (parent != nullptr) parent->DestroySubmenu();
  // The hidden box keeps its place in the queue, and the ShowQueuedDialog at the end brings it
  // back above the browser.
  HideDialog();
  if (parent != nullptr) parent->Show(false);
  if (builtIns_.serverBrowser == nullptr) return;
  UIMenuPanel* const browser = builtIns_.serverBrowser(parent);
  if (browser == nullptr) return;
  const UIMenuPanelRef alive(browser);
  browser->Init();
  // Linking and showing wait until Init has left the browser alive; until then the previous menu
  // stays current.
  if (alive.Get() == nullptr) return;
  if (parent != nullptr) parent->SetSubMenu(browser);
  browser->Show(true);
  currentMenu_.Reset(alive.Get());
  ShowQueuedDialog();
}

void UIManager::EnterLoginQueue(UIMenuPanel* parent) {
  // Runs from a later RunDeferred. The parent is held weakly, so if it is gone by then the screen
  // opens without an owner.
  PostDeferred(std::make_unique<zrn::FuncAction1<UIManager, UIMenuPanelRef>>(
      this, &UIManager::OpenLoginQueue, UIMenuPanelRef(parent)));
}

void UIManager::OpenLoginQueue(UIMenuPanelRef parent) {
  // Tested before the parent is touched, so without a maker the parent keeps its submenu and stays
  // visible.
  if (builtIns_.loginQueue == nullptr) return;
  UIMenuPanel* const owner = parent.Get();
  if (owner != nullptr) {
    owner->DestroySubmenu();
    owner->Show(false);
  }
  UIMenuPanel* const screen = builtIns_.loginQueue(owner);
  if (screen == nullptr) return;
  const UIMenuPanelRef alive(screen);
  screen->Init();
  if (alive.Get() == nullptr) return;
  if (owner != nullptr) owner->SetSubMenu(screen);
  screen->Show(true);
  currentMenu_.Reset(alive.Get());
}

// ---- The status window ------------------------------------------------------

bool UIManager::ShowPlayerStatus(float health, float temperature, float blood,
                                 const std::string& lastDamage, const std::string& modifiers) {
  if (playerStatus_ == nullptr) {
    if (builtIns_.playerStatus == nullptr) return false;
    playerStatus_ = builtIns_.playerStatus(GetMenu());
    if (playerStatus_ == nullptr) return false;
    if (!playerStatus_->Panel().Init()) return false;
    playerStatus_->Panel().Show(true);
  }
  playerStatus_->Fill(health, temperature, blood, lastDamage, modifiers);
  return true;
}

bool UIManager::SetPlayerStatusPosition(float x, float y, float z) {
  return playerStatus_ != nullptr && playerStatus_->SetPosition(x, y, z);
}

void UIManager::DestroyPlayerStatus() {
  playerStatus_.reset();
}

// ---- Dialogs ----------------------------------------------------------------

void UIManager::ShowDialog(std::string caption, std::string text, int32_t id, int32_t buttonType,
                           EDialogBoxButton defaultButton, EDialogMeaningType meaning,
                           zrn::WidgetEventHandler* handler) {
  UIQueuedDialog call;
  call.caption = std::move(caption);
  call.text = std::move(text);
  call.id = id;
  call.buttonType = buttonType;
  call.defaultButton = defaultButton;
  call.meaning = meaning;
  // Without a handler the box is built now, even though it may be shown much later, because the
  // queued call needs it as its handler.
  call.handler.Reset(handler != nullptr ? handler : &EnsureDialogBox());
  QueueDialog(std::move(call));
}

void UIManager::QueueDialog(UIQueuedDialog call) {
  // Queued before the broadcast, so a listener that answers with ShowQueuedDialog finds it. The
  // separate allocation keeps a shown call at its address while others are added.
  dialogs_.push_back(std::make_unique<UIQueuedDialog>(std::move(call)));
  host_.Broadcast(game::DialogQueuedEvent());
}

bool UIManager::ShowQueuedDialog() {
  // Waiting calls are dropped even when no box ends up being shown.
  RemoveQueuedCalls();
  if (dialogs_.empty() || IsDialogVisible()) return false;
  EnsureDialogBox().ShowCall(*dialogs_.front());
  return true;
}

// The shown call stays at the head until its box is closed. Popping destroys it, so no reference
// to it may be used afterwards.
void UIManager::PopDialog() {
  if (!dialogs_.empty()) dialogs_.pop_front();
  if (!dialogs_.empty()) EnsureDialogBox().ShowCall(*dialogs_.front());
}

bool UIManager::IsDialogVisible() const {
  return dialogBox_ != nullptr && dialogBox_->IsVisible();
}

void UIManager::CloseDialog() {
  if (!IsDialogVisible()) return;
  const int32_t result = DialogCancelResult(dialogBox_->ButtonType());
  // An unknown button type has no cancel result, so its box stays open here; a two-button box
  // closes with 3.
  if (result == 0) return;
  zrn::Widget* const root = dialogBox_->GetLayoutRoot();
  dialogBox_->CloseWithResult(root, root->GetUserID(), result);
}

void UIManager::HideDialog() {
  if (IsDialogVisible()) dialogBox_->Hide();
}

UIDialogBoxPanel& UIManager::EnsureDialogBox() {
  if (dialogBox_ == nullptr) {
    dialogBox_ = std::make_unique<UIDialogBoxPanel>(*this);
    dialogBox_->Init();
  }
  return *dialogBox_;
}

// ---- Layouts and the frame --------------------------------------------------

zrn::Widget* UIManager::LoadLayout(const char* path, zrn::Widget* parent) {
  ProfilerScope scope("UIManager::LoadLayout", "UIManager::LoadLayout");
  const zrn::WidgetSourcePtr source =
      path != nullptr ? widgets_.LoadLayoutFile(path, nullptr) : nullptr;
  // A null path, a file that does not load and a failed creation all end in a null root and share
  // the one log line.
  zrn::Widget* const root = source != nullptr ? widgets_.CreateWidgets(*source, nullptr) : nullptr;
  if (root == nullptr) {
    zrn::EngineLog(4, 64, "Cannot load layout '%s'", path != nullptr ? path : "");
    return nullptr;
  }
  if (parent != nullptr) parent->AddChild(root, true);
  return root;
}

void UIManager::Update(float deltaT) {
  const uint32_t flags = StepNavigation(deltaT);
  if (host_.Input() != nullptr) widgets_.OnControllerInput(flags, RadialAngle());
  if (widgets_.IsCursorShown()) ForwardMouse();
  UIModule* const module = ActiveModule();
  if (module != nullptr) module->Update(deltaT);
  // The box runs even when it is not the active module; the comparison keeps it from being updated
  // twice in a frame.
  if (IsDialogVisible() && module != dialogBox_.get()) dialogBox_->Update(deltaT);
  // After the panels, so what they post during this update still runs in the same frame, and
  // before the widget update, which then sees the result.
  RunDeferred();
  widgets_.Update(deltaT);
}

uint32_t UIManager::StepNavigation(float deltaT) {
  ActionQueries* const input = host_.Input();
  if (input == nullptr) return 0;
  uint32_t flags = 0;
  for (const RepeatedAction& pressed : kPressedActions) {
    if (input->GetActionDown(pressed.action, true, false)) flags |= pressed.flag;
  }
  for (size_t n = 0; n < repeaters_.size(); ++n) {
    const float value = input->GetAction(kRepeatedActions[n].action, true, false);
    // Scaling by the deflection stretches the waits: at 0.5 the first repeat comes after 0.7 s
    // instead of 0.35 s. Zero counts as released.
    if (repeaters_[n].Step(value != 0.0f, value * deltaT, kRepeatFirstDelay, kRepeatInterval))
      flags |= kRepeatedActions[n].flag;
  }
  return flags;
}

int32_t UIManager::RadialAngle() {
  ActionQueries* const input = host_.Input();
  if (input == nullptr) return -1;
  const float x = input->GetAction(kRadialX, true, false);
  const float y = input->GetAction(kRadialY, true, false);
  // Written as a negated comparison so that a NaN reading also gives -1. A stick at 0.1, 0.1 has
  // length 0.14 and stays inside the dead zone.
  if (!(std::sqrt(x * x + y * y) > kRadialDeadZone)) return -1;
  float degrees = std::atan2(y, x) * 180.0f * (1.0f / 3.14159265f);
  // atan2 answers -180 to 180; a stick at x 0, y -1 gives -90 and becomes 270.
  if (degrees < 0.0f) degrees += 360.0f;
  return static_cast<int32_t>(degrees);
}

void UIManager::ForwardMouse() {
  const std::optional<UIMouseState> mouse = host_.Mouse();
  if (mouse.has_value())
    widgets_.OnMouseInput(mouse->x, mouse->y, mouse->buttons, mouse->wheel, nullptr);
}

UIModule* UIManager::ActiveModule() {
  return activeModule_ == kDialogBoxModule ? dialogBox_.get() : nullptr;
}

void UIManager::RunDeferred() {
  // An action may post another; that one waits for the next update.
  std::deque<std::unique_ptr<zrn::ActionBase>> due;
  due.swap(deferred_);
  for (std::unique_ptr<zrn::ActionBase>& action : due) action->Run();
}

void UIManager::PostDeferred(std::unique_ptr<zrn::ActionBase> action) {
  if (action != nullptr) deferred_.push_back(std::move(action));
}

// Without a game call queue the action joins the deferred ones, which RemoveQueuedCalls does not
// reach, so a menu change no longer cancels it.
void UIManager::PostCall(std::unique_ptr<zrn::ActionBase> action) {
  if (zrn::CallQueue* const calls = host_.Calls()) {
    calls->Add(std::move(action), CallKey(), false);
  } else {
    PostDeferred(std::move(action));
  }
}

void UIManager::RemoveQueuedCalls() {
  if (zrn::CallQueue* const calls = host_.Calls()) calls->RemoveFor(CallKey());
}

// ---- The cursor -------------------------------------------------------------

void UIManager::SetCursor(const char* name) {
  if (name == nullptr) {
    if (hasCursorName_) {
      cursor_ = UICursorLook{};
      cursorName_.clear();
      hasCursorName_ = false;
    }
    return;
  }
  // The flag tells an empty name from no name at all, which the string alone could not.
  if (hasCursorName_ && cursorName_ == name) return;
  cursorName_ = name;
  hasCursorName_ = true;
  // A cursor that cannot be read gets the default look but keeps its name, so asking for it again
  // does not retry the read until the name changes or is forgotten.
  cursor_ = host_.ReadCursor(cursorName_).value_or(UICursorLook{});
}

void UIManager::DrawCursor() {
  if (!host_.IsGameClient() || !widgets_.IsCursorShown() || !host_.CanDrawCursor()) return;
  host_.DrawCursor(cursor_, 0.0f, 0.0f);
}

// ---- The script natives -----------------------------------------------------

namespace {

// False when an object was given that is no menu panel.
bool PanelArgument(zrn::Instance* object, UIMenuPanel*& panel) {
  // A null object passes with a null panel, meaning no parent; only an object of another kind is
  // refused.
  panel = UIMenuPanel::FromInstance(object);
  return object == nullptr || panel != nullptr;
}

}  // namespace

zrn::Instance* UIManager::EnterScriptedMenuObject(int32_t id, zrn::Instance* parent) {
  UIMenuPanel* panel = nullptr;
  return PanelArgument(parent, panel) ? EnterScriptedMenu(id, panel) : nullptr;
}

zrn::Instance* UIManager::ShowScriptedMenuObject(zrn::Instance* menu, zrn::Instance* parent) {
  UIMenuPanel* shown = nullptr;
  UIMenuPanel* owner = nullptr;
  if (!PanelArgument(menu, shown) || !PanelArgument(parent, owner)) return nullptr;
  return ShowScriptedMenu(shown, owner);
}

void UIManager::HideScriptedMenuObject(zrn::Instance* menu) {
  // An object that is no panel turns into null here, which HideScriptedMenu ignores.
  HideScriptedMenu(UIMenuPanel::FromInstance(menu));
}

void UIManager::EnterServerBrowserObject(zrn::Instance* parent) {
  UIMenuPanel* panel = nullptr;
  if (PanelArgument(parent, panel)) EnterServerBrowser(panel);
}

void UIManager::EnterLoginQueueObject(zrn::Instance* parent) {
  UIMenuPanel* panel = nullptr;
  if (PanelArgument(parent, panel)) EnterLoginQueue(panel);
}

void UIManager::ShowDialogObject(const char* caption, const char* text, int32_t id,
                                 int32_t buttonType, int32_t defaultButton, int32_t meaning,
                                 zrn::Instance* handler) {
  // An object that is no event handler casts to null, and the message box then handles its own
  // result.
  ShowDialog(caption != nullptr ? caption : "", text != nullptr ? text : "", id, buttonType,
             defaultButton, meaning, dynamic_cast<zrn::WidgetEventHandler*>(handler));
}

zrn::Instance* UIManager::WidgetUnderCursorObject() const {
  zrn::Widget* const widget = GetWidgetUnderCursor();
  return widget != nullptr ? static_cast<zrn::ManagedInstance*>(widget) : nullptr;
}
