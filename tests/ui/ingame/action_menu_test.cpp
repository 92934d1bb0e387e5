// The action menu on a scripted game clock: entries held back for 0.1 s,
// the selection moved without wrapping, the default action chosen by
// priority in the collapsed menu, performing with and without hideOnUse,
// a lost selection in the collapsed and the visible menu, and the
// gathered order.

#include "ui/ingame/action_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/time.h"
#include "entities/action_classes.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/ui/ingame/in_game_ui_fixtures.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"

namespace action_menu_test {
namespace {

// A performed action is counted by its person.
class CountingPerson final : public Person {
 public:
  // The person only records what reaches it, so a test can tell an action that was performed from
  // one the menu refused.
  explicit CountingPerson(EntityAIType* type) : Person(nullptr, type, CreationRecord{}) {}
  void PerformAction(const Action& action, EntityAI*) override {
    performed.push_back(action.Type());
  }
  bool IsBusyWithCancellableActivity() const override { return busy; }
  std::vector<int32_t> performed;
  bool busy = false;
};

// Each entry has show set and names no object, so type and priority tell two entries apart. By
// default an entry brings up the collapsed menu when it becomes the selection and leaves the menu
// up after use.
UIAction Entry(int32_t type, float priority, bool showWindow = true, bool hideOnUse = false) {
  UIAction entry(Ref<Action>(new ActionBasic(type, nullptr)));
  entry.priority = priority;
  entry.show = true;
  entry.showWindow = showWindow;
  entry.hideOnUse = hideOnUse;
  return entry;
}

std::vector<int32_t> Types(const std::vector<UIAction>& entries) {
  std::vector<int32_t> types;
  for (const UIAction& entry : entries) types.push_back(entry.action->Type());
  return types;
}

class ActionMenuTest : public vehicles_test::VehicleTest {
 protected:
  // The brain factory goes in before the person is made, because the unit that Unit() dereferences
  // comes from it. The clock is global, so it gets a fixed start of 100 s here and returns to 0 in
  // the destructor.
  ActionMenuTest() : previousBrains_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    GlobalGameTime = Time(100'000);
    config_ = std::make_unique<ParamFile>();
    entities_test::ParseConfig(
        *config_, in_game_ui_fixtures::ConfigText(in_game_ui_fixtures::MandatoryClasses()));
    menu_ = std::make_unique<ActionMenu>(config_->GetEntry("CfgInGameUI"), nullptr);
    UseVehicles("");
    person_ = Ref<CountingPerson>(new CountingPerson(PlainType("PersonBase")));
  }
  ~ActionMenuTest() override {
    InstallPersonBrainFactory(previousBrains_);
    GlobalGameTime = Time(0);
  }
  static void Advance(int64_t ms) { GlobalGameTime = GlobalGameTime.AddMilliseconds(ms); }
  // One frame's gathering handed to the menu.
  void Frame(std::vector<UIAction> gathered, int64_t ms = 50) {
    // The clock moves after the update, so ms is the gap to the next frame and not the age of this
    // one.
    menu_->Update(gathered);
    Advance(ms);
  }
  // The entries offered long enough to be listed.
  void Settle(const std::vector<UIAction>& gathered) {
    // Offered at 100000 ms and again at 100100 ms, an entry has just reached the 0.1 s. The second
    // frame adds no time, so the checks run at the moment of listing.
    Frame(gathered, 100);
    Frame(gathered, 0);
  }
  AIBrain& Unit() { return *UnitOfPerson(*person_); }

  PersonBrainFactory previousBrains_;
  std::unique_ptr<ParamFile> config_;
  std::unique_ptr<ActionMenu> menu_;
  Ref<CountingPerson> person_;
};

TEST_F(ActionMenuTest, AnEntryIsListedOnlyAfterATenthOfASecondWithItsFirstTime) {
  const UIAction a = Entry(5, 1.0f);
  const UIAction b = Entry(6, 1.0f);
  const int32_t first = static_cast<int32_t>(GlobalGameTime.Milliseconds());
  // Entry a is offered 0, 60 and 100 ms after the start and is listed at an age of exactly 100.
  // Entry b is missing at 60 ms, which discards its first time, so at 100 ms its age is 0 again.
  Frame({a, b}, 60);
  EXPECT_TRUE(menu_->Entries().empty()) << "held back";
  Frame({a}, 40);  // b was offered one frame only
  EXPECT_TRUE(menu_->Entries().empty());
  Frame({a, b}, 0);
  ASSERT_EQ(Types(menu_->Entries()), std::vector<int32_t>{5}) << "b starts again";
  EXPECT_EQ(menu_->Entries()[0].timeStamp, first);
}

TEST_F(ActionMenuTest, TheSelectionStopsAtTheEndsWithoutWrapping) {
  Settle({Entry(5, 3.0f), Entry(6, 2.0f), Entry(7, 1.0f)});
  menu_->Show(true);
  EXPECT_TRUE(menu_->IsVisible());
  struct Case {
    const char* name;
    bool next;
    int times;
    int32_t index;
  };
  // The cases share one menu and depend on their order: from index 0 five steps on stop at 2, five
  // steps back stop at 0, and one step on gives 1.
  for (const Case& c : {Case{"next to the last", true, 5, 2},
                        Case{"back to the first", false, 5, 0}, Case{"one on", true, 1, 1}}) {
    for (int i = 0; i < c.times; ++i)
      c.next ? menu_->SelectNext(false) : menu_->SelectPrevious(false);
    EXPECT_EQ(menu_->GetSelectedIndex(), c.index) << c.name;
  }
  // From index 1 the first step reaches 0 and the second wraps to the last index, 2.
  menu_->SelectPrevious(true);
  menu_->SelectPrevious(true);
  EXPECT_EQ(menu_->GetSelectedIndex(), 2) << "wrapping goes round";
}

TEST_F(ActionMenuTest, TheCollapsedMenusDefaultGoesOnlyToAHigherPriority) {
  const UIAction a = Entry(5, 3.0f);
  Settle({a});
  EXPECT_TRUE(menu_->IsCollapsed()) << "a new default shows the menu by itself";
  ASSERT_NE(menu_->Selected(), nullptr);
  EXPECT_EQ(menu_->Selected()->Type(), 5);
  struct Case {
    const char* name;
    float priority;
    int32_t selected;
  };
  for (const Case& c :
       {Case{"priority 2 leaves it", 2.0f, 5}, Case{"priority 4 takes it", 4.0f, 8}}) {
    // Entry 8 stands first in the gathered list both times, so its place cannot decide. Priority 2
    // against 3 leaves the default at 5, priority 4 moves it to 8.
    Settle({Entry(8, c.priority), a});
    ASSERT_NE(menu_->Selected(), nullptr) << c.name;
    EXPECT_EQ(menu_->Selected()->Type(), c.selected) << c.name;
  }
}

TEST_F(ActionMenuTest, PerformingHidesOnUseOrRestartsTheAge) {
  Settle({Entry(5, 2.0f, true, true), Entry(6, 1.0f)});
  menu_->Show(true);
  // Index 1 is type 6, without hideOnUse: the menu stays up, but its age restarts and IsVisible is
  // false until 500 ms have passed.
  menu_->Perform(1, Unit(), true, false);
  EXPECT_FLOAT_EQ(menu_->TimeSinceShown(), 0.0f);
  EXPECT_FALSE(menu_->IsVisible()) << "not for the next 0.5 s";
  Advance(500);
  EXPECT_TRUE(menu_->IsVisible());
  menu_->Perform(0, Unit(), true, false);
  EXPECT_FALSE(menu_->IsUp());
  EXPECT_FLOAT_EQ(menu_->TimeSinceShown(), 13.0f);
  EXPECT_EQ(person_->performed, (std::vector<int32_t>{6, 5})) << "the server performs";
}

TEST_F(ActionMenuTest, ABusyPersonTakesNoLadderOrGesture) {
  constexpr int32_t kLadderUp = 45;
  constexpr int32_t kSalute = 117;
  constexpr int32_t kHeal = 5;
  Settle({Entry(kLadderUp, 3.0f), Entry(kSalute, 2.0f), Entry(kHeal, 1.0f)});
  person_->busy = true;
  // No entry has hideOnUse, so the list keeps its three indices through the loop and each call
  // reaches the entry meant.
  for (int32_t i = 0; i < 3; ++i) menu_->Perform(i, Unit(), true, true);
  EXPECT_EQ(person_->performed, std::vector<int32_t>{kHeal});
}

TEST_F(ActionMenuTest, ALostSelectionHidesTheCollapsedMenuAndFallsToTheFirstInTheList) {
  const UIAction a = Entry(5, 3.0f);
  const UIAction b = Entry(6, 2.0f);
  Settle({a, b});
  ASSERT_TRUE(menu_->IsCollapsed());
  // Entry b is still listed here, yet the collapsed menu closes with no selection instead of
  // offering an action of lower priority.
  Frame({b}, 0);
  EXPECT_FALSE(menu_->IsUp()) << "a lower entry does not take over";
  EXPECT_EQ(menu_->Selected(), nullptr);

  Settle({a, b});
  menu_->Show(true);
  menu_->SelectNext(false);
  ASSERT_EQ(menu_->GetSelectedIndex(), 1);
  // In the full list the index falls back to 0, where a stands, while Selected() is null, so the
  // index alone does not prove that an action is selected.
  Frame({a}, 0);
  EXPECT_EQ(menu_->GetSelectedIndex(), 0);
  EXPECT_EQ(menu_->Selected(), nullptr) << "dropped";
  EXPECT_TRUE(menu_->IsVisible()) << "the full list stays";
}

TEST_F(ActionMenuTest, TheGatheredOrderIsByPriorityThenTheActionsOwn) {
  const UIAction high = Entry(9, 4.0f);
  const UIAction low = Entry(2, 1.0f);
  EXPECT_EQ(CompareUIActionPriority(high, low), -1);
  EXPECT_EQ(CompareUIActionPriority(low, high), 1);
  const UIAction same = Entry(3, 1.0f);
  // With equal priorities the expected value is taken from Compare itself, so the test fixes the
  // delegation and not a particular sign.
  EXPECT_EQ(CompareUIActionPriority(low, same), low.action->Compare(*same.action));
}

}  // namespace
}  // namespace action_menu_test
