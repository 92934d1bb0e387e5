// A character takes items into its hands by its own rule (an empty item
// is taken at once while it is alive and its unit is up; a dead or
// unconscious one falls back to the person's rule), and the take through
// the hands' inventory place does not recurse. The search predicates keep
// or stop by the kind numbers they are shown; the talk records answer "not
// present" until their layers exist; a missing layer is reported once.

#include <gtest/gtest.h>

#include <vector>

#include "app/app_links.h"
#include "entities/entity_ai_type.h"
#include "game/characters/animation/man_search_predicates.h"
#include "game/characters/animation/man_tell_records.h"
#include "game/characters/animation/missing_layer_notice.h"
#include "tests/game/characters/animation/man_animation_fixture.h"

namespace man_type_test {
namespace {

// A character that counts the items set on their way into its hands.
class HandsHookMan final : public ::Man {
 public:
  explicit HandsHookMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  // Each entry is recorded before the base class decides anything, so the list also holds takes
  // that are then refused. A take that came back through this hook would leave a second entry.
  void SetItemToHands(EntityAI* entity) override {
    hooked.push_back(entity);
    Man::SetItemToHands(entity);
  }
  // Replaces the character's own answer, so a test can make the unit busy without giving it a
  // task.
  bool IsUnitBusy() const override { return busy; }

  // Holds nullptr for an empty item. The pointers are not owned and serve only for comparison.
  std::vector<EntityAI*> hooked;
  bool busy = false;
};

class ManHandsTest : public ManAnimationTest {
 protected:
  void SetUp() override {
    UseSurvivor();
    hookMan_ = Ref<HandsHookMan>(new HandsHookMan(*type_));
    itemType_ = Ref<EntityAIType>(new EntityAIType(ParamEntryPtr()));
    item_ = Ref<EntityAI>(new EntityAI(nullptr, itemType_.Get(), CreationRecord{}));
  }
  // The man is freed before the item he may still hold. Left to the members' own destructors the
  // order would be reversed, because item_ is declared after hookMan_.
  ~ManHandsTest() override {
    hookMan_.Free();
    item_.Free();
  }

  Ref<HandsHookMan> hookMan_;
  Ref<EntityAIType> itemType_;
  Ref<EntityAI> item_;
};

// The take starts at the person's interface, passes the character's hook and ends in the hands'
// place. The single entry in hooked shows that this last step does not start the path again.
TEST_F(ManHandsTest, AnItemTakenThroughThePersonRunsTheCharactersPathOnce) {
  Person& person = *hookMan_;
  ASSERT_TRUE(person.AddEntityInHands(item_.Get()));
  EXPECT_EQ(hookMan_->GetEntityInHands(), item_.Get());
  ASSERT_EQ(hookMan_->hooked.size(), 1u) << "the hands' place hands back to the person's rule, not the hook";
  EXPECT_EQ(hookMan_->hooked[0], item_.Get());
  // Both links on the item: no change is pending, so nothing later puts
  // it away again.
  EXPECT_EQ(hookMan_->GetEntityTakenToHands(), item_.Get());
  EXPECT_FALSE(hookMan_->handsTakeUnderWay) << "cleared after the take";
}

TEST_F(ManHandsTest, AnEmptyItemIsTakenOnlyWhileTheCharacterIsUp) {
  // The body's death and the unit's life state are set separately: "dead body" keeps the unit
  // Alive, and "unit dead" leaves the body's flag false. Either one alone must refuse the empty
  // item.
  struct Case {
    const char* what;
    bool dead;
    int32_t lifeState;
    bool busy;
    bool taken;
  };
  const Case cases[] = {
      {"alive, unit alive", false, static_cast<int32_t>(LifeState::Alive), false, true},
      {"alive, unit asleep", false, static_cast<int32_t>(LifeState::Asleep), false, true},
      {"dead body", true, static_cast<int32_t>(LifeState::Alive), false, false},
      {"unit dead", false, static_cast<int32_t>(LifeState::Dead), false, false},
      {"unit unconscious", false, static_cast<int32_t>(LifeState::Unconscious), false, false},
      {"unit busy", false, static_cast<int32_t>(LifeState::Alive), true, false},
  };
  for (const Case& c : cases) {
    // A new character for each row, so hooked starts empty and no state from the row before
    // carries over.
    Ref<HandsHookMan> man(new HandsHookMan(*type_));
    man->SetDead(c.dead);
    ASSERT_NE(man->Brain(), nullptr);
    man->Brain()->lifeState = c.lifeState;
    man->busy = c.busy;
    Person& person = *man;
    // The null pointer is the empty item. With no item in play, the returned bool is what tells a
    // take from a refusal.
    EXPECT_EQ(person.AddEntityInHands(nullptr), c.taken) << c.what;
    EXPECT_EQ(man->hooked.size(), 1u) << c.what << ": the hook runs first on every path";
  }
}

// Counterpart of the "unit unconscious" row above: the same life state refuses an empty item but
// accepts a real one, so the state alone does not decide.
TEST_F(ManHandsTest, AnUnconsciousCharacterStillTakesAnItemByThePersonsRule) {
  hookMan_->Brain()->lifeState = static_cast<int32_t>(LifeState::Unconscious);
  EXPECT_TRUE(hookMan_->AddEntityInHands(item_.Get()));
  EXPECT_EQ(hookMan_->GetEntityInHands(), item_.Get());
}

// The predicates are templates that receive kind and weight as arguments or through a functor, so
// this plain pair can stand in for a real inventory item.
struct FakeItem {
  int32_t kind;
  int32_t subKind;
};

// Food at 100 is refused for its kind. The rifle at 4 then beats the pistol at 1, holds against
// the equal 4 and the launcher's 3, and gives way to the heavy launcher at 9.
TEST(ManSearchPredicatesTest, TheHeaviestCountsOnlyItsKindsAndKeepsTheFirstOfEqualWeight) {
  FakeItem rifle{1, 0}, pistol{4, 0}, launcher{47, 0}, food{5, 0}, heavyLauncher{48, 0}, equal{2, 0};
  HeaviestItemOfKind<FakeItem> heaviest;
  heaviest(&food, food.kind, 100.0f);
  EXPECT_EQ(heaviest.Best(), nullptr) << "kind 5 does not count";
  heaviest(&pistol, pistol.kind, 1.0f);
  heaviest(&rifle, rifle.kind, 4.0f);
  heaviest(&equal, equal.kind, 4.0f);
  EXPECT_EQ(heaviest.Best(), &rifle) << "only a weight above the best replaces it";
  heaviest(&launcher, launcher.kind, 3.0f);
  heaviest(&heavyLauncher, heavyLauncher.kind, 9.0f);
  EXPECT_EQ(heaviest.Best(), &heavyLauncher);
  // Needs a new instance, as the first already holds a best of 9. A search that began at weight 0
  // and took only heavier items would miss this rifle.
  HeaviestItemOfKind<FakeItem> weightless;
  weightless(&rifle, rifle.kind, 0.0f);
  EXPECT_EQ(weightless.Best(), &rifle) << "a weightless item of the kind is still found";
}

// The returned bool is the stop signal: false lets the search go on, true ends it with the match
// stored in the predicate.
TEST(ManSearchPredicatesTest, TheFirstMatchStopsTheSearchAndIsKept) {
  // One shared bit is enough: 0b0011 has nothing in common with the mask 0b0100, while 0b0110
  // shares its third bit.
  WeaponModeWithFlags<int> modes(0b0100);
  EXPECT_FALSE(modes(1, 0b0011));
  EXPECT_FALSE(modes.Found().has_value());
  EXPECT_TRUE(modes(2, 0b0110));
  EXPECT_EQ(modes.Found(), 2);

  // Both items have the same contents, so only the address can show that the second one was kept.
  FakeItem first{0, 0}, second{0, 0};
  FirstOfValue<FakeItem> byValue(7);
  EXPECT_FALSE(byValue(&first, 6));
  EXPECT_TRUE(byValue(&second, 7));
  EXPECT_EQ(byValue.Match(), &second);
}

// Places are searched in the order hands, secondary item, list. The first kind-12 item found
// settles the answer by its sub-kind, even when a later one would answer differently.
TEST(ManSearchPredicatesTest, TheFirstItemOfKind12DecidesThePersonsSearch) {
  const auto kindOf = [](const FakeItem& item) { return SearchedKind{item.kind, item.subKind}; };
  // Sub-kinds 45 and 46 answer true here and 44 answers false. The plain item has sub-kind 45 but
  // kind 3, so it must be passed over and not accepted for its sub-kind.
  FakeItem plain{3, 45}, goodInList{12, 46}, badInList{12, 44}, goodSecondary{12, 45};
  const std::vector<FakeItem*> goodThenBad{&plain, &goodInList, &badInList};
  const std::vector<FakeItem*> badThenGood{&badInList, &goodInList};
  const std::vector<FakeItem*> none{&plain};
  struct Case {
    const char* what;
    FakeItem* inHands;
    FakeItem* secondary;
    const std::vector<FakeItem*>* items;
    bool answer;
  };
  const Case cases[] = {
      {"the list's first kind-12 item answers", nullptr, nullptr, &goodThenBad, true},
      {"a kind-12 item of another sub-kind answers false", nullptr, nullptr, &badThenGood, false},
      {"the hands come before the list", &badInList, nullptr, &goodThenBad, false},
      {"the secondary item comes before the list", &plain, &goodSecondary, &badThenGood, true},
      {"no kind-12 item", &plain, nullptr, &none, false},
  };
  for (const Case& c : cases) {
    // In the fourth row the hands hold kind 3 and are skipped, then the secondary {12, 45} gives
    // true. The list alone would have given false, because its first item is {12, 44}.
    EXPECT_EQ(SearchItemsOfKind12<FakeItem>(c.inHands, c.secondary, *c.items, kindOf), c.answer) << c.what;
  }
}

TEST(ManSearchPredicatesTest, UnsignedRangeTestsRefuseNegatives) {
  struct Case {
    int32_t first;
    int32_t second;
    bool near;
  };
  // Seen as unsigned, -1 becomes 4294967295, so one upper bound refuses both the 2 and the -1.
  for (const Case& c : {Case{0, 1, true}, Case{1, 1, true}, Case{1, 2, false}, Case{-1, 0, false}}) {
    EXPECT_EQ(BothNearCameraTypes(c.first, c.second), c.near) << c.first << ", " << c.second;
  }
  for (const int32_t kind : {1, 2, 3, 4}) EXPECT_TRUE(IsKindOneToFour(kind)) << kind;
  // INT32_MIN is the hard case: subtracting 1 from it as a signed number overflows, while as
  // unsigned it is 2147483648, far above the range.
  for (const int32_t kind : {0, 5, -1, INT32_MIN}) EXPECT_FALSE(IsKindOneToFour(kind)) << kind;
}

class TellRecordsTest : public ManAnimationTest {};

// With null installed, the link can still be called and hands back empty references, so callers
// test the result and not the link.
TEST_F(TellRecordsTest, WithoutTheLayersTheRecordsAreNotPresent) {
  UseSurvivor();
  ASSERT_EQ(InstallTellRecordsLink(nullptr), nullptr);
  EXPECT_FALSE(TheTellRecordsLink().MakeMessageInfo(*man_, "hello", "greeting").Get() != nullptr);
  EXPECT_FALSE(TheTellRecordsLink().MakeTellAction(1, nullptr, "hi", Ref<TellMessageRecord>()).Get() != nullptr);
}

TEST_F(TellRecordsTest, AnInstalledLinkBuildsTheActionFromWhatTheCallerHands) {
  UseSurvivor();
  // Keeps what each call passed in, so the test can compare it after the link has been removed.
  // The members share names with parameters, hence the this-> in the assignments.
  class RecordingTell final : public TellRecordsLink {
   public:
    Ref<TellMessageRecord> MakeMessageInfo(const EntityAI&, const RString& topic,
                                           const RString&) override {
      this->topic = topic;
      return Ref<TellMessageRecord>(new TellMessageRecord);
    }
    Ref<TellActionRecord> MakeTellAction(int32_t type, Object*, RString text, Ref<TellMessageRecord> message) override {
      actionType = type;
      this->text = text;
      carried = message.Get();
      return Ref<TellActionRecord>(new TellActionRecord);
    }
    RString topic, text;
    int32_t actionType = 0;
    // Not counted: it is compared only while the test's own message reference keeps the record
    // alive.
    const TellMessageRecord* carried = nullptr;
  } recording;
  InstallTellRecordsLink(&recording);
  const Ref<TellMessageRecord> message =
      TheTellRecordsLink().MakeMessageInfo(*man_, "trade", "offer");
  // A failed EXPECT lets the test continue, so the link is still removed on the next line. That
  // matters because recording lives on this test's stack and must not stay installed after it
  // returns.
  EXPECT_TRUE(TheTellRecordsLink().MakeTellAction(3, nullptr, "sell?", message).Get() != nullptr);
  InstallTellRecordsLink(nullptr);
  EXPECT_EQ(recording.topic, RString("trade"));
  EXPECT_EQ(recording.actionType, 3);
  EXPECT_EQ(recording.text, RString("sell?"));
  EXPECT_EQ(recording.carried, message.Get()) << "the message rides in the action";
}

TEST_F(TellRecordsTest, AMissingLayerIsReportedOnceAndOnlyOnFirstUse) {
  // The record of reported steps is kept outside the notice object, so it is cleared first to make
  // the count of 1 independent of earlier reports.
  ForgetReportedMissingSteps();
  MissingLayerNotice notice("Test layer step");
  EXPECT_FALSE(Logged("Test layer step: nothing behind this step yet")) << "nothing said before its use";
  notice.Report();
  notice.Report();
  EXPECT_EQ(LoggedCount("Test layer step: nothing behind this step yet"), 1);
}

}  // namespace
}  // namespace man_type_test
