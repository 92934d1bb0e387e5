#pragma once
// The action menu: the gathered entries with one selected as the default
// action, shown by age, moved through by the player and performed.
//
// An entry reaches the menu only after it was offered for 0.1 s, keeping
// the time it was first seen. By age t since shown: the full list is
// visible for 0.5 <= t <= 10 when not collapsed; a hidden menu starts at
// t = 13. Times are game time in milliseconds. The appearance is read and
// kept; this process draws no menu.

#include <cstdint>
#include <vector>

#include "core/math/color.h"
#include "core/ref_count.h"
#include "entities/entity_user_actions.h"
#include "ui/ingame/in_game_ui_config.h"

class AIBrain;
class Engine;
class InGameUIWorld;
class ParamEntryPtr;
class Texture;

// How the menu and the default-action hint would be drawn.
struct ActionMenuLook {
  InGameUIFont font;
  int32_t align = 5;
  float x = 0.0f;
  float y = 0.0f;
  int32_t rows = 0;
  PackedColor colorBackground;
  PackedColor colorBackgroundSelected;
  PackedColor colorText;
  PackedColor colorSelect;
  bool underlineSelected = false;
  Ref<Texture> background;
  Ref<Texture> iconArrowUp;
  Ref<Texture> iconArrowDown;
  int32_t shadow = 0;
  float arrowWidth = 0.0f;
  float arrowHeight = 0.0f;
};

struct DefaultActionLook {
  bool showHint = false;
  bool showNext = false;
  bool showLine = false;
  InGameUIFont font;
  PackedColor colorText;
  InGameUIFont fontNext;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float hotspotX = 0.0f;
  float hotspotY = 0.0f;
  float relativeToCursor = 0.0f;
  Ref<Texture> background;
  int32_t shadow = 0;
};

// The gathered order: 1 when b has the higher priority, -1 when a has,
// else the actions' own order.
int CompareUIActionPriority(const UIAction& a, const UIAction& b);

class ActionMenu {
 public:
  // Reads "Actions" and "DefaultAction" of the class (the in-game UI's);
  // starts hidden with nothing selected.
  ActionMenu(const ParamEntryPtr& uiClass, Engine* engine);

  void Hide();
  // Explicit: the full list at once. Automatic: collapsed, its age
  // restarting only after 10 s hidden.
  void Show(bool explicitly);
  float TimeSinceShown() const;
  bool IsVisible() const;
  bool IsUp() const { return collapsed_ || IsVisible(); }
  bool IsCollapsed() const { return collapsed_; }
  // The index of the selected entry, else the first shown one; -1 when
  // none is shown. A selection that vanished is dropped (a collapsed menu
  // hides then).
  int32_t GetSelectedIndex();
  void SelectNext(bool wrap);
  void SelectPrevious(bool wrap);
  void Perform(int32_t index, AIBrain& unit, bool fromGUI, bool keepMenu);
  // Takes the gathered list (changed: the entries still held back leave it).
  void Update(std::vector<UIAction>& gathered);

  const std::vector<UIAction>& Entries() const { return entries_; }
  void ClearEntries() { entries_.clear(); }
  const Action* Selected() const { return selected_.Get(); }
  float SelectedPriority() const { return selectedPriority_; }
  const ActionMenuLook& Look() const { return look_; }
  const DefaultActionLook& DefaultLook() const { return defaultLook_; }

 private:
  // Moves by the step (+1 or -1) to the next shown entry that is not the
  // selected action.
  void Step(int32_t direction, bool wrap);
  void Select(const UIAction& entry);
  void DropSelection();

  std::vector<UIAction> entries_;
  Ref<Action> selected_;
  float selectedPriority_;
  std::vector<UIAction> pending_;
  bool collapsed_ = false;
  int64_t shownMs_ = 0;
  ActionMenuLook look_;
  DefaultActionLook defaultLook_;
};
