// What makes two actions the same and how they order: CreateAction by type
// number, equality without the target, a stable order by target, type and
// fields, clones that are never processed; and the menu texts the types'
// display table and the actions' parameters give.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/action_text.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_user_actions.h"
#include "entities/ui_action_type_infos.h"
#include "tests/support/recording_frame_functions.h"

namespace action_identity_test {
namespace {

// An entity with a display name that supplies text parameters of its own.
class NamedEntity final : public EntityAI {
 public:
  NamedEntity(EntityAIType* type, const char* name)
      : EntityAI(nullptr, type, CreationRecord{}), name_(name) {}
  RString GetDisplayName() const override { return name_; }
  // Adds one parameter, so a text with a single placeholder could be filled from it and one with
  // more could not. When it declines, it returns before touching params.
  bool GetActionParams(AutoArray<RString>& params, const Action&, EntityAI*) override {
    if (!answers) return false;
    params.Add(RString("own"));
    return true;
  }
  // Public so that a test can make the entity decline. The fixture builds new entities for each
  // test, so the change does not carry over.
  bool answers = true;

 private:
  RString name_;
};

class ActionIdentityTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so type_ has to stay above the two
  // entities that take its pointer.
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<NamedEntity> car_{new NamedEntity(type_.Get(), "Car")};
  Ref<NamedEntity> house_{new NamedEntity(type_.Get(), "House")};
};

TEST_F(ActionIdentityTest, CreateActionKnowsTheTypesOnly) {
  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  // The valid numbers run from 0 to 140, so -1 and 141 are the nearest ones outside on either
  // side.
  for (const int32_t type : {-1, 141, 1000}) {
    EXPECT_EQ(CreateAction(type).Get(), nullptr) << type;
  }
  const auto lines = log.Texts(vorn::test::Slot::LstF);
  // One line for each refused number. The count is asserted first because the lines below index
  // into the list.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Unknown action type: -1");
  EXPECT_EQ(lines[1], "Unknown action type: 141");

  const Ref<Action> none = CreateAction(0);
  ASSERT_NE(none.Get(), nullptr);
  EXPECT_EQ(none->Type(), 0);
  EXPECT_EQ(none->Target(), nullptr);
  EXPECT_NE(dynamic_cast<const ActionBasic*>(none.Get()), nullptr);
  EXPECT_FALSE(none->fromGUI || none->processed);
  EXPECT_NE(dynamic_cast<const ActionCrafting*>(CreateAction(action_type::kCrafting).Get()),
            nullptr);
}

TEST_F(ActionIdentityTest, EqualityIsTypeAndFieldsNotTarget) {
  // The braces hold the action's own fields, here the single value 2. The first case differs from
  // it only in the target and must be equal, while the last case passes a null pointer and must
  // not be.
  const Ref<Action> cargo2(new ActionBasic(3, car_.Get(), {2}));
  const struct {
    Ref<Action> other;
    bool equal;
  } kCases[] = {
      {Ref<Action>(new ActionBasic(3, house_.Get(), {2})), true},
      {Ref<Action>(new ActionBasic(3, car_.Get(), {1})), false},
      {Ref<Action>(new ActionBasic(30, car_.Get(), {2})), false},
      {Ref<Action>(new ActionCrafting(car_.Get(), "", nullptr)), false},
      {Ref<Action>(), false},
  };
  for (const auto& c : kCases) EXPECT_EQ(cargo2->IsEqual(c.other.Get()), c.equal);

  // A crafting action compares its text with case, and its second entity by which entity it is.
  // The first entity is the target and does not count, so even null in its place leaves the two
  // equal.
  const ActionCrafting saw(car_.Get(), "Saw", house_.Get());
  EXPECT_TRUE(saw.IsEqual(Ref<Action>(new ActionCrafting(nullptr, "Saw", house_.Get())).Get()));
  EXPECT_FALSE(saw.IsEqual(Ref<Action>(new ActionCrafting(car_.Get(), "saw", house_.Get())).Get()));
  EXPECT_FALSE(saw.IsEqual(Ref<Action>(new ActionCrafting(car_.Get(), "Saw", car_.Get())).Get()));
}

TEST_F(ActionIdentityTest, OrderIsTargetThenTypeThenFields) {
  const Ref<Action> onCar(new ActionBasic(5, car_.Get()));
  const Ref<Action> onHouse(new ActionBasic(1, house_.Get()));
  // Which of the two targets comes first is not fixed, so only a non-zero result and its exact
  // negation are asked for. The types 5 and 1 run against each other on purpose: target is looked
  // at before type.
  const int byTarget = onCar->Compare(*onHouse);
  EXPECT_NE(byTarget, 0);
  EXPECT_EQ(onHouse->Compare(*onCar), -byTarget) << "the order is antisymmetric";

  const Ref<Action> getIn(new ActionBasic(1, car_.Get()));
  EXPECT_LT(getIn->Compare(*onCar), 0) << "type 1 before type 5 on one target";
  // With target and type the same, the field values decide: 1 comes before 2.
  EXPECT_LT(ActionBasic(3, car_.Get(), {1}).Compare(ActionBasic(3, car_.Get(), {2})), 0);
  EXPECT_EQ(ActionBasic(3, car_.Get(), {2}).Compare(ActionBasic(3, car_.Get(), {2})), 0);
  EXPECT_LT(
      ActionCrafting(car_.Get(), "A", nullptr).Compare(ActionCrafting(car_.Get(), "B", nullptr)),
      0);
  EXPECT_EQ(ActionCrafting(car_.Get(), "", nullptr)
                .Compare(ActionCrafting(car_.Get(), RString(), nullptr)),
            0)
      << "a missing text is the empty text";
}

TEST_F(ActionIdentityTest, AClonesIsTheSameActionNotProcessed) {
  // The first original has two field values and the second a text and a second entity, so both
  // ways of holding parameters are cloned.
  const Ref<Action> originals[] = {
      Ref<Action>(new ActionBasic(61, house_.Get(), {3, 1})),
      Ref<Action>(new ActionCrafting(car_.Get(), "Saw", house_.Get()))};
  for (const Ref<Action>& original : originals) {
    original->fromGUI = true;
    original->processed = true;
    const Ref<Action> copy = original->Clone();
    ASSERT_NE(copy.Get(), original.Get());
    EXPECT_TRUE(copy->IsEqual(original.Get()));
    EXPECT_EQ(copy->Compare(*original), 0);
    // Equality ignores the target, so it is compared separately. The copy points to the same
    // entities; they are not cloned with the action.
    EXPECT_EQ(copy->Target(), original->Target());
    EXPECT_EQ(copy->Second(), original->Second());
    EXPECT_TRUE(copy->fromGUI);
    EXPECT_FALSE(copy->processed);
  }
}

class ActionTextsTest : public ActionIdentityTest {
 protected:
  // Fills the table of display texts that all actions share from a small config. The placeholders
  // are chosen for the rules under test: one that the target's name fills, none at all, two, and
  // four.
  ActionTextsTest() {
    const std::string text =
        "class CfgActions {"
        " class GetInDriver { text = \"Get in %1 as driver\"; textRich = \"<t>%1</t>\"; };"
        " class GetOut { text = \"Get out\"; };"
        " class LightOn { textSimple = \"%1 and %2\"; };"
        " class CancelLand { text = \"Cancel %1 %2 %3 %4\"; };"
        "};";
    QIPreprocessedStream in(
        std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(file_.ParseStream(in), LSOK);
    LoadUIActionTypeInfos(file_.FindEntry("CfgActions").GetPointer(), nullptr);
  }
  // The table outlives the test, so it is reset here even when a test fails, and later tests do
  // not see these texts. Members are destroyed after this body, so file_ still exists during the
  // reset.
  ~ActionTextsTest() override { InitUIActionTypeInfos(); }
  ParamFile file_;
};

TEST_F(ActionTextsTest, TextsByClassRule) {
  // %1 becomes the display name of the target, which gives "Get in Car as driver".
  EXPECT_STREQ(ActionBasic(1, car_.Get()).GetText().value().CStr(), "Get in Car as driver");
  // Two kinds of failure are kept apart. No value means that the parameters could not be had,
  // while kActionTextError means that the text asks for more parameters than there are.
  EXPECT_FALSE(ActionBasic(1, nullptr).GetText().has_value()) << "naming types need a target";
  EXPECT_STREQ(ActionBasic(8, nullptr).GetText().value().CStr(), "Get out");
  EXPECT_STREQ(ActionBasic(9, nullptr).GetText().value().CStr(), kActionTextError)
      << "two placeholders without parameters";
  // Types without a rule of their own ask the target.
  EXPECT_STREQ(ActionBasic(24, car_.Get()).GetText().value().CStr(), kActionTextError);
  car_->answers = false;
  // Once the car declines, there is no text at all instead of the error text. A missing target
  // gives the same result.
  EXPECT_FALSE(ActionBasic(24, car_.Get()).GetText().has_value());
  EXPECT_FALSE(ActionBasic(24, nullptr).GetText().has_value());
  // The rich text comes back as configured, with its %1 not replaced.
  EXPECT_STREQ(ActionBasic(1, car_.Get()).GetTextRich().CStr(), "<t>%1</t>");
}

TEST_F(ActionTextsTest, AnEntryTakesItsTypesDisplayValues) {
  const std::string text =
      "class CfgActions { class Heal { priority = 4; show = 0; showWindow = 1; hideOnUse = 0; "
      "radius = 6; }; };";
  ParamFile file;
  QIPreprocessedStream in(
      std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  ASSERT_EQ(file.ParseStream(in), LSOK);
  // This load takes the place of the one the fixture made. The function returns 7 for any name, so
  // a shortcut of 7 would show that it had been asked although the class names none.
  LoadUIActionTypeInfos(file.FindEntry("CfgActions").GetPointer(), [](const char*) { return 7; });
  // The entry takes its display values from the table while it is constructed, so the table must
  // be loaded before this line. Type 5 is the one that reads the Heal class.
  const UIAction entry(Ref<Action>(new ActionBasic(5, car_.Get())));
  EXPECT_EQ(entry.priority, 4.0f);
  EXPECT_FALSE(entry.show);
  EXPECT_TRUE(entry.showWindow);
  EXPECT_FALSE(entry.hideOnUse);
  EXPECT_FALSE(entry.highlight);
  EXPECT_EQ(entry.shortcut, -1) << "the class names no shortcut";
  EXPECT_EQ(entry.radius, 6.0f);
  EXPECT_TRUE(entry.memoryPoints.empty());
}

TEST_F(ActionIdentityTest, EntriesAreEqualByActionTargetPriorityAndPoints) {
  UIAction base(Ref<Action>(new ActionBasic(3, car_.Get(), {1})));
  base.memoryPoints = {1, 2};
  // Copies the base entry, then gives the copy a cloned action before the change is applied.
  // Without the clone both entries would share one action, and a comparison by pointer would pass
  // the unchanged case.
  const auto changed = [&](auto change) {
    UIAction other = base;
    other.action = base.action->Clone();
    change(other);
    return other;
  };
  // Display values such as show, shortcut, radius and hideOnUse do not count, but priority does.
  // The memory points must match in order too, so {2, 1} differs from {1, 2}. Unlike IsEqual on
  // the actions, an entry also compares the target, which is why the same action on the house is
  // not equal.
  const struct {
    UIAction other;
    bool equal;
  } kCases[] = {
      {changed([](UIAction&) {}), true},
      {changed([](UIAction& e) {
         e.show = false, e.shortcut = 4, e.radius = 9.0f, e.hideOnUse = true;
       }),
       true},
      {changed([](UIAction& e) {
         e.memoryPoints = {2, 1};
       }),
       false},
      {changed([](UIAction& e) { e.priority = 0.5f; }), false},
      {changed([&](UIAction& e) { e.action = Ref<Action>(new ActionBasic(3, house_.Get(), {1})); }),
       false},
      {changed([&](UIAction& e) { e.action = Ref<Action>(new ActionBasic(3, car_.Get(), {2})); }),
       false},
      {changed([](UIAction& e) { e.action = Ref<Action>(); }), false},
  };
  for (size_t i = 0; i < std::size(kCases); ++i)
    EXPECT_EQ(base == kCases[i].other, kCases[i].equal) << i;
  // Two entries without an action are equal, while the last case above shows that one with an
  // action and one without are not.
  EXPECT_TRUE(UIAction() == UIAction());
}

TEST(ActionRoutingRulesTest, WhoPerformsATypeTakenOnAClient) {
  // The rows show three combinations: both rules hold, only the server rule holds, or neither
  // does. Neighbouring numbers can differ, as 44 is not sent and performed but 45 is, so a new
  // type needs its own answer to both questions.
  const struct {
    int32_t type;
    bool sentAndPerformed;
    bool server;
  } kCases[] = {
      {11, true, true},   {12, true, true},  {45, true, true},
      {49, true, true},   {44, false, true}, {50, false, true},
      {69, false, false}, {5, false, true},  {109, false, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsActionSentAndPerformed(c.type), c.sentAndPerformed) << c.type;
    EXPECT_EQ(IsServerAction(c.type), c.server) << c.type;
  }
}

}  // namespace
}  // namespace action_identity_test
