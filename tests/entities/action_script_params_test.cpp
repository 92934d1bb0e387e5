// The parameters a script's "action" array gives each class: the elements
// after the type's name and the target, an element count error naming the
// found and the required count, and the type error of a wrong element.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "entities/action_classes.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_user_actions.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_state.h"
#include "tests/support/recording_frame_functions.h"

namespace action_script_params_test {
namespace {

// Taking the vector by value lets each element be moved into the array, while a caller that passes
// a table row hands over a copy and keeps the row intact.
GameArrayType ArrayOf(std::vector<GameValue> values) {
  GameArrayType array;
  for (GameValue& value : values) array.Add(std::move(value));
  return array;
}

// One row of the table: the class to create by type number, the script array handed to it, and the
// result, error code and error text expected back.
struct ParamsCase {
  const char* what;
  int32_t type;
  std::vector<GameValue> array;
  bool taken;
  EvalError error;
  // The counts the element count error names.
  const char* found;
  // Both counts are null in rows whose error text is not examined, which are the successes and the
  // type error.
  const char* required;
};

class ActionScriptParamsTest : public ::testing::Test {
 protected:
  // The error sits in the global game state and outlives a test, so the last failing row would
  // otherwise leave its code for whatever runs next.
  ~ActionScriptParamsTest() override { GlobalGameState().SetError(EvalOK); }
};

TEST_F(ActionScriptParamsTest, EachClassTakesItsCountAndReportsAnyOther) {
  // The required count includes the type's name and the target. A cargo place therefore needs 3
  // elements (name, target, place), a ladder 4, and a type without parameters 2. An empty
  // GameValue stands in the target's position, so the rows vary in what follows it.
  const ParamsCase kCases[] = {
      {"cargo place", 3, {"GetInCargo", GameValue(), 2.4f}, true, EvalOK, nullptr, nullptr},
      {"cargo place and more",
       3,
       {"GetInCargo", GameValue(), 2.0f, 3.0f},
       false,
       EvalDim,
       "4",
       "3"},
      {"no cargo place", 3, {"GetInCargo", GameValue()}, false, EvalDim, "2", "3"},
      {"a cargo place that is text",
       3,
       {"GetInCargo", GameValue(), "2"},
       false,
       EvalType,
       nullptr,
       nullptr},
      {"ladder and end",
       48,
       {"LadderOnUp", GameValue(), 1.0f, 0.0f},
       true,
       EvalOK,
       nullptr,
       nullptr},
      {"ladder without its end", 48, {"LadderOnUp", GameValue(), 1.0f}, false, EvalDim, "3", "4"},
      {"surface entry", 98, {"SurfaceAction", GameValue(), 1.0f}, true, EvalOK, nullptr, nullptr},
      {"surface entry and more",
       98,
       {"SurfaceAction", GameValue(), 1.0f, 2.0f, 3.0f},
       false,
       EvalDim,
       "5",
       "3"},
      {"a type without parameters", 11, {"EngineOn", GameValue(), 1.0f}, false, EvalDim, "3", "2"},
      {"a script action", 99, {"ScriptAction", GameValue(), 1.0f}, false, EvalDim, "3", "2"},
  };
  GameState& state = GlobalGameState();
  for (const ParamsCase& c : kCases) {
    // Clearing the code first keeps a failure of the previous row from being read as the result of
    // this one, which matters for the rows that expect EvalOK.
    state.SetError(EvalOK);
    const Ref<Action> action = CreateAction(c.type);
    ASSERT_NE(action.Get(), nullptr) << c.what;
    EXPECT_EQ(action->SetParamsFromScript(state, ArrayOf(c.array)), c.taken) << c.what;
    EXPECT_EQ(state.GetLastErrorCode(), c.error) << c.what;
    // The counts are looked for as substrings, so the wording around them may change without
    // breaking the test as long as both numbers stay in the text.
    if (c.found != nullptr) {
      const std::string text = state.GetLastErrorText().CStr();
      EXPECT_NE(text.find(c.found), std::string::npos) << c.what << ": " << text;
      EXPECT_NE(text.find(c.required), std::string::npos) << c.what << ": " << text;
    }
  }
}

// Fractions are chosen so that cutting them off would show: 2.6 must give 3 and 0.6 must give 1,
// where truncation would give 2 and 0. The value -0.4 must give 0, where rounding down would give
// -1.
TEST_F(ActionScriptParamsTest, TheTakenNumbersAreRounded) {
  GameState& state = GlobalGameState();
  ActionIndex cargo(3, nullptr);
  ASSERT_TRUE(cargo.SetParamsFromScript(state, ArrayOf({"GetInCargo", GameValue(), 2.6f})));
  EXPECT_EQ(cargo.Index(), 3);
  ActionLadderPos ladder(47, nullptr);
  ASSERT_TRUE(
      ladder.SetParamsFromScript(state, ArrayOf({"LadderOnDown", GameValue(), 1.0f, 0.6f})));
  EXPECT_EQ(ladder.Index(), 1);
  EXPECT_EQ(ladder.LadderPosition(), 1);
  ActionSurface surface;
  ASSERT_TRUE(surface.SetParamsFromScript(state, ArrayOf({"SurfaceAction", GameValue(), -0.4f})));
  EXPECT_EQ(surface.Index(), 0);
  // A cargo place left out keeps -1.
  EXPECT_EQ(ActionIndex(3, nullptr).Index(), -1);
}

// An entity that records what it is asked to perform.
class PerformingEntity final : public EntityAI {
 public:
  explicit PerformingEntity(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
  // Overrides the performing step to note the action's type and the person, so a test can tell
  // both that the call arrived and on whose behalf.
  void PerformAction(const Action& action, EntityAI* person) override {
    performed.push_back(action.Type());
    by = person;
  }
  std::vector<int32_t> performed;
  EntityAI* by = nullptr;
};

TEST_F(ActionScriptParamsTest, AnActionIsPerformedByItsTargetAndWithoutOneNotAtAll) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<PerformingEntity> door(new PerformingEntity(type.Get()));
  const Ref<PerformingEntity> person(new PerformingEntity(type.Get()));
  ActionHouseDoor open(61, door.Get(), 0);
  // Process is called with the person, yet the door must be the one that records type 61, with the
  // person passed along as the second argument.
  EXPECT_TRUE(open.Process(*person));
  EXPECT_EQ(door->performed, std::vector<int32_t>{61});
  EXPECT_EQ(door->by, person.Get());

  // The recorder has to exist before Process runs, because the report line of the missing target
  // is read back from it afterwards.
  vorn::test::RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  ActionIndex nowhere(3, nullptr, 0);
  // Without a target the call returns false and reports one line that names the action by its text
  // name, GetInCargo, and not by its number 3.
  EXPECT_FALSE(nowhere.Process(*person));
  const auto lines = log.Texts(vorn::test::Slot::LstF);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Action::Process - No target [action: GetInCargo]");
}

}  // namespace
}  // namespace action_script_params_test
