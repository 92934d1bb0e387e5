/*
 * Holds newly offered actions back briefly, keeps one of the remaining entries selected as the
 * default and decides when the list is up. Update carries time stamps over from entries_ and
 * pending_, may pick a new default and only then replaces entries_. Visibility is not a flag:
 * shownMs_ is backdated so that the age computed from it falls inside or outside the visible
 * window, and collapsed_ overrides that age. Step moves the selection through the list that Update
 * left, and Perform decides whether an action runs here, is sent, or both.
 */
#include "ui/ingame/action_menu.h"

#include <cfloat>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/time.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "entities/type_config_reads.h"
#include "entities/ui_action_types.h"
#include "objects/object.h"
#include "ui/ingame/in_game_ui_world.h"
#include "unitai/ai_brain.h"

namespace action_menu {
namespace {

// Has to exceed both the 10 s end of the visible window and kAutomaticRestartMs: a hidden menu
// then counts as expired, and the next automatic Show starts its age at 0.
constexpr int64_t kHiddenAgeMs = 13'000;
constexpr int64_t kVisibleFromMs = 500;
constexpr int64_t kAutomaticRestartMs = 10'000;
constexpr float kVisibleFrom = 0.5f;
constexpr float kVisibleUntil = 10.0f;
constexpr int32_t kPendingMs = 100;

int64_t NowMs() {
  return GlobalGameTime.Milliseconds();
}

// Stamps are 32-bit game times: their difference wraps.
int32_t AgeMs(int32_t stamp) {
  // Subtracting as unsigned keeps the wrap well defined: a stamp of -16 and a time of 16 give an
  // age of 32 ms.
  return static_cast<int32_t>(static_cast<uint32_t>(NowMs()) - static_cast<uint32_t>(stamp));
}

bool SameAction(const Action* a, const Action* b) {
  // Two null actions are not the same either, so an entry without an action finds no match in
  // FindSame.
  if (a == nullptr || b == nullptr) return false;
  return a->Target() == b->Target() && a->IsEqual(b);
}

// The result points into the given vector and is lost when that changes, so Update uses it before
// clearing pending_ or replacing entries_.
const UIAction* FindSame(const std::vector<UIAction>& entries, const Action* action) {
  for (const UIAction& entry : entries)
    if (SameAction(entry.action.Get(), action)) return &entry;
  return nullptr;
}

bool IsLadderType(int32_t type) {
  // The range test relies on the ladder values lying together in UIActionType, with no other
  // action between the two ends.
  return type >= static_cast<int32_t>(UIActionType::LadderUp) &&
         type <= static_cast<int32_t>(UIActionType::LadderOff);
}

bool IsGestureType(int32_t type) {
  return type >= static_cast<int32_t>(UIActionType::Salute) &&
         type <= static_cast<int32_t>(UIActionType::Shave);
}

bool IsSentAndPerformed(int32_t type) {
  return type == static_cast<int32_t>(UIActionType::EngineOn) ||
         type == static_cast<int32_t>(UIActionType::EngineOff) || IsLadderType(type);
}

bool IsPerformedLocally(int32_t type) {
  return type == static_cast<int32_t>(UIActionType::Gear) ||
         type == static_cast<int32_t>(UIActionType::Inspect);
}

void PerformOn(AIBrain& unit, const Action& action) {
  Object* const controlled = unit.GetVehicleOrPerson();
  // The controlled object carries out the action, while the unit's person is passed along as the
  // one performing it. If the cast gives null, nothing happens.
  auto* const entity = static_cast<EntityAI*>(CastToEntityAI(controlled));
  if (entity != nullptr) entity->PerformAction(action, unit.GetPerson());
}

ActionMenuLook ReadMenuLook(const ParamEntryPtr& cls, Engine* engine) {
  ActionMenuLook look;
  look.font = InGameUIFontOf(cls, "font", "size", engine);
  // The presence of "align" chooses which keys are required: x and y with it, right and bottom
  // without it.
  if (const ParamEntryPtr align = cls->FindEntry("align"); align) {
    look.align = RequiredInt(cls, "align");
    look.x = RequiredFloat(cls, "x");
    look.y = RequiredFloat(cls, "y");
  } else {
    look.x = RequiredFloat(cls, "right");
    look.y = RequiredFloat(cls, "bottom");
    look.align = 5;
  }
  look.rows = RequiredInt(cls, "rows");
  look.colorBackground = InGameUIColor(cls, "colorBackground");
  look.colorBackgroundSelected = InGameUIColor(cls, "colorBackgroundSelected");
  look.colorText = InGameUIColor(cls, "colorText");
  look.colorSelect = InGameUIColor(cls, "colorSelect");
  look.underlineSelected = RequiredBool(cls, "underlineSelected");
  look.background = InGameUITexture(cls, "background");
  look.iconArrowUp = InGameUITexture(cls, "iconArrowUp");
  look.iconArrowDown = InGameUITexture(cls, "iconArrowDown");
  look.shadow = RequiredInt(cls, "shadow");
  look.arrowWidth = RequiredFloat(cls, "arrowWidth");
  look.arrowHeight = RequiredFloat(cls, "arrowHeight");
  return look;
}

DefaultActionLook ReadDefaultLook(const ParamEntryPtr& cls, Engine* engine) {
  DefaultActionLook look;
  look.showHint = RequiredBool(cls, "showHint");
  look.showNext = RequiredBool(cls, "showNext");
  look.showLine = RequiredBool(cls, "showLine");
  look.font = InGameUIFontOf(cls, "font", "size", engine);
  look.colorText = InGameUIColor(cls, "colorText");
  look.fontNext = InGameUIFontOf(cls, "fontNext", "sizeNext", engine);
  look.offsetX = RequiredFloat(cls, "offsetX");
  look.offsetY = RequiredFloat(cls, "offsetY");
  look.hotspotX = RequiredFloat(cls, "hotspotX");
  look.hotspotY = RequiredFloat(cls, "hotspotY");
  look.relativeToCursor = RequiredFloat(cls, "relativeToCursor");
  look.background = InGameUITexture(cls, "background");
  look.shadow = RequiredInt(cls, "shadow");
  return look;
}

}  // namespace
}  // namespace action_menu

namespace amu = action_menu;

int CompareUIActionPriority(const UIAction& a, const UIAction& b) {
  if (b.priority > a.priority) return 1;
  if (a.priority > b.priority) return -1;
  // At equal priority an entry without an action sorts behind one that has an action, and two such
  // entries are equal. This also guards the dereference below.
  if (a.action == nullptr || b.action == nullptr)
    return a.action == nullptr ? (b.action == nullptr ? 0 : 1) : -1;
  return a.action->Compare(*b.action);
}

ActionMenu::ActionMenu(const ParamEntryPtr& uiClass, Engine* engine)
    : selectedPriority_(-FLT_MAX),
      look_(amu::ReadMenuLook(uiClass.GetEntry("Actions"), engine)),
      defaultLook_(amu::ReadDefaultLook(uiClass.GetEntry("DefaultAction"), engine)) {
  Hide();
}

void ActionMenu::Hide() {
  // At time 20000 this stores 7000, an age of 13 s, which is past the visible window.
  shownMs_ = amu::NowMs() - amu::kHiddenAgeMs;
  collapsed_ = false;
  DropSelection();
}

void ActionMenu::DropSelection() {
  selected_ = Ref<Action>();
  selectedPriority_ = -FLT_MAX;
}

void ActionMenu::Select(const UIAction& entry) {
  selected_ = entry.action;
  selectedPriority_ = entry.priority;
}

void ActionMenu::Show(bool explicitly) {
  const int64_t now = amu::NowMs();
  if (explicitly) {
    collapsed_ = false;
    // Backdating by 500 ms puts the age exactly on the lower bound of the window, so IsVisible is
    // true at once.
    shownMs_ = now - amu::kVisibleFromMs;
    return;
  }
  collapsed_ = true;
  // After a Hide at 20000, shownMs_ is 7000, so a call at that moment restarts the age at 0. With
  // shownMs_ at 15000 the 10 s have not passed, and 19500 is stored for an age of 0.5 s.
  shownMs_ = now >= shownMs_ + amu::kAutomaticRestartMs ? now : now - amu::kVisibleFromMs;
}

float ActionMenu::TimeSinceShown() const {
  // The subtraction is done in 64 bits before the conversion, since a float could not hold a long
  // game time to the millisecond.
  return static_cast<float>(amu::NowMs() - shownMs_) * 0.001f;
}

bool ActionMenu::IsVisible() const {
  const float age = TimeSinceShown();
  return !collapsed_ && age >= amu::kVisibleFrom && age <= amu::kVisibleUntil;
}

int32_t ActionMenu::GetSelectedIndex() {
  int32_t firstShown = -1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Hidden entries are skipped before the comparison, so a selected action whose entry is no
    // longer shown counts as vanished.
    if (!entries_[i].show) continue;
    if (firstShown < 0) firstShown = static_cast<int32_t>(i);
    if (selected_ != nullptr && amu::SameAction(entries_[i].action.Get(), selected_.Get()))
      return static_cast<int32_t>(i);
  }
  // With nothing shown the selection is left alone here; Update answers the -1 with Hide, which
  // drops it.
  if (firstShown < 0) return -1;
  if (selected_ != nullptr) {
    DropSelection();
    if (collapsed_) Hide();
  }
  // The first shown entry is only reported, not selected: selected_ stays null until Select runs.
  return firstShown;
}

void ActionMenu::Step(int32_t direction, bool wrap) {
  if (entries_.empty()) return;
  const int32_t last = static_cast<int32_t>(entries_.size()) - 1;
  int32_t i = GetSelectedIndex();
  // The number of tries bounds the walk when no entry qualifies. With A, B and C shown and nothing
  // selected, the start is 0, so a step of +1 selects B. From C the index becomes 3 and wraps to
  // A; without wrap it stays at C until the tries run out and the selection is unchanged.
  for (size_t tries = 0; tries < entries_.size(); ++tries) {
    if (i == -1) {
      i = 0;
    } else {
      i += direction;
      if (i > last) i = wrap ? 0 : last;
      if (i < 0) i = wrap ? last : 0;
    }
    const UIAction& entry = entries_[static_cast<size_t>(i)];
    if (!entry.show) continue;
    if (selected_ == nullptr || !amu::SameAction(entry.action.Get(), selected_.Get())) {
      Select(entry);
      return;
    }
  }
}

void ActionMenu::SelectNext(bool wrap) {
  Step(1, wrap);
}

void ActionMenu::SelectPrevious(bool wrap) {
  Step(-1, wrap);
}

void ActionMenu::Perform(int32_t index, AIBrain& unit, bool fromGUI, bool keepMenu) {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
  // The entry may leave the list while it is performed: hold its action.
  const UIAction entry = entries_[static_cast<size_t>(index)];
  if (entry.action == nullptr) return;
  entry.action->fromGUI = fromGUI;
  // The menu changes before the busy check below, so an action refused there has still hidden or
  // restarted the menu.
  if (entry.hideOnUse) {
    Hide();
  } else if (fromGUI && !keepMenu) {
    // The age returns to 0, so an expanded list is out of sight until it reaches 0.5 s again.
    // collapsed_ keeps its value.
    shownMs_ = amu::NowMs();
  }
  const int32_t type = entry.action->Type();
  const Person* const person = unit.GetPerson();
  if ((amu::IsLadderType(type) || amu::IsGestureType(type)) && person != nullptr &&
      person->IsBusyWithCancellableActivity())
    return;
  const InGameUIWorld& world = TheInGameUIWorld();
  // These types are sent first and performed here as well, even on the authority. For the rest the
  // authority performs without sending, another machine performs the local types itself and only
  // sends what remains.
  if (amu::IsSentAndPerformed(type)) {
    world.SendAction(*entry.action, unit);
    amu::PerformOn(unit, *entry.action);
  } else if (world.IsAuthoritative()) {
    amu::PerformOn(unit, *entry.action);
  } else if (amu::IsPerformedLocally(type)) {
    amu::PerformOn(unit, *entry.action);
  } else {
    world.SendAction(*entry.action, unit);
  }
}

// The old entries_ must survive until the default is chosen, because that choice asks what was
// offered before. The closing GetSelectedIndex runs on the new list: it drops a selection that is
// gone, and with nothing shown the menu hides even if Show has just run.
void ActionMenu::Update(std::vector<UIAction>& gathered) {
  const int32_t now = static_cast<int32_t>(amu::NowMs());
  // 1. A newly offered entry is first seen now; one seen before keeps
  // its first time.
  for (UIAction& entry : gathered) {
    entry.timeStamp = now;
    const UIAction* const listed = amu::FindSame(entries_, entry.action.Get());
    // A listed entry whose show flag flipped keeps the new stamp and has to wait again. A stamp
    // found in pending_ is taken last and wins whatever its flag, so the wait is not restarted on
    // each call.
    if (listed != nullptr && listed->show == entry.show) entry.timeStamp = listed->timeStamp;
    const UIAction* const held = amu::FindSame(pending_, entry.action.Get());
    if (held != nullptr) entry.timeStamp = held->timeStamp;
  }
  // 2.
  pending_.clear();
  std::vector<UIAction> kept;
  kept.reserve(gathered.size());
  for (UIAction& entry : gathered) {
    // An action first offered at 1000 is still held at 1060 and passes at 1100. As pending_ is
    // rebuilt on each call, an offer that lapses while waiting loses its stamp.
    if (amu::AgeMs(entry.timeStamp) < amu::kPendingMs) {
      pending_.push_back(std::move(entry));
    } else {
      kept.push_back(std::move(entry));
    }
  }
  gathered.swap(kept);
  // 3.
  bool newDefault = false;
  if (gathered.empty()) {
    if (!entries_.empty()) Hide();
  } else if (collapsed_ || TimeSinceShown() > amu::kVisibleUntil) {
    // 4.
    const UIAction* candidate = nullptr;
    // Reached only when the menu is collapsed or past its 10 s, so an expanded list in use keeps
    // the player's selection.
    for (const UIAction& entry : gathered) {
      if (!entry.show || !entry.showWindow) continue;
      // Refreshes the stored action and priority of the selection. It stands before the candidate
      // test so that entries after the candidate are still looked at.
      if (selected_ != nullptr && amu::SameAction(entry.action.Get(), selected_.Get()))
        Select(entry);
      if (candidate != nullptr) continue;
      if (collapsed_) {
        candidate = &entry;
        continue;
      }
      // With the menu expired, only an entry that is new or has just gained showWindow may bring
      // it up; an old offer does not reopen it.
      const UIAction* const before = amu::FindSame(entries_, entry.action.Get());
      if (before == nullptr || !before->showWindow) candidate = &entry;
    }
    // 5.
    if (candidate != nullptr && !(collapsed_ && selectedPriority_ >= candidate->priority)) {
      // A collapsed menu gives up its selection only for a higher priority: with 1.5 selected, a
      // candidate of 1.5 changes nothing and one of 2 takes over.
      Select(*candidate);
      newDefault = true;
    }
  }
  // 6.
  entries_ = gathered;
  // 7.
  if (newDefault) Show(false);
  // 8.
  if (GetSelectedIndex() == -1) Hide();
  // 9.
  if (pending_.size() * 2 < pending_.capacity()) pending_.shrink_to_fit();
}
