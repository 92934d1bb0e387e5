// Scripts on a character's state: moves, face and identity, captivity and
// consciousness, the unit position rules, skills, walking and stopping,
// injuries, shaking and the eyes, and what other objects answer instead.

#include "bindings/commands/handlers/person_state_commands.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "entities/entity_events.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_var_space.h"
#include "game/characters/man/man.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/support/recording_frame_functions.h"
#include "unitai/ai_agent.h"
#include "unitai/unit_crew_brains.h"
#include "world/world_network.h"

namespace vorn::test {
namespace person_state_commands_test {
namespace {

// Runs script statements on two recording characters and compares the printed answers, then reads
// the characters' own fields for effects that no script reports. The fixture builds the character
// type, publishes both characters as script globals and opens an evaluation context. Tables of
// script and answer then go through one evaluator that turns a value, or an error code, into text.
// Rows run in order on the same characters, so many answers depend on the rows before them. The
// interpreter, the brain factory and the network are process-wide, so whatever a test installs
// there has to be put back.
struct Interpreter : GameCommandsTest {
  using GameCommandsTest::State;
};

class ClientNetwork final : public WorldNetwork {
 public:
  // Makes this process a client, so that commands reserved for the server answer with EvalAccess.
  bool IsServer() override { return false; }
};

// A character with hands' and legs' hit points, one without either.
constexpr const char* kWalkerClasses = R"(
  class Walker: ManBase {
    model = "test\walker"; armor = 1; precision = 2.5;
    class HitPoints {
      class HitHands { name = "hands"; armor = 1; material = -1; passThrough = 1; };
      class HitLegs { name = "legs"; armor = 1; material = -1; passThrough = 1; };
    };
  };
)";

// A character that records the faces and actions asked of it.
class RecordingMan final : public Man {
 public:
  explicit RecordingMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  // The base class is not called, so a face is only noted here, and the second argument is
  // dropped.
  void SetFace(const RString& face, const RString& name) override { faces.push_back(face.CStr()); }
  void PlayRequestedAction(const RString& name) override { actions.push_back(name.CStr()); }
  std::vector<std::string> faces;
  std::vector<std::string> actions;
};

class PersonStateCommandsTest : public man_type_test::ManTypeTest {
 protected:
  // The factory is swapped in the initialiser list, ahead of the body, so it is already in force
  // when the two characters are created.
  PersonStateCommandsTest() : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    EnterSurvivorModel("test\\walker");
    UseMen(kWalkerClasses, R"(class CfgIdentities {
        class Miller { name = "John Miller"; face = "Face12"; glasses = "None"; speaker = ""; pitch = 1.1; }; };)");
    ManType* const type = static_cast<ManType*>(BoundType("Walker"));
    // Fatal gtest assertions cannot be used in a constructor. A missing type is only recorded here
    // and the early return leaves man_ null, which is why each test begins with ASSERT_TRUE(man_).
    EXPECT_NE(type, nullptr);
    if (type == nullptr) return;
    man_ = new RecordingMan(*type);
    other_ = new RecordingMan(*type);
    Set("man", man_.Get());
    Set("other", other_.Get());
    // Infinity is handed to scripts as a global, for the rows that check that a number which is
    // not finite leaves the old value in place.
    Interpreter::State().VarSet("inf", GameValue(std::numeric_limits<float>::infinity()), false, false,
                                &DefaultNamespace());
    context_ = Interpreter::State().BeginContext(&locals_);
  }
  // The context goes first, because it was opened on locals_, which is destroyed right after this
  // body. Emptying the globals and the error keeps them from reaching the next test.
  ~PersonStateCommandsTest() override {
    Interpreter::State().EndContext(context_);
    Interpreter::State().SetError(EvalOK, SourceDocPos());
    for (const char* name : {"man", "other", "inf"}) {
      Interpreter::State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    }
    man_ = nullptr;
    other_ = nullptr;
    InstallPersonBrainFactory(previousFactory_);
  }

  static void Set(const char* variable, Object* object) {
    Interpreter::State().VarSet(variable, GameValueFromWorldObject(object), false, false, &DefaultNamespace());
  }
  // Answers with the text of the last statement's value, so "man setCaptive 2.7; captiveNum man"
  // gives "2". The error is reset first, otherwise a failure in an earlier script would be taken
  // for this one's. String values come back inside their quotes.
  static std::string Text(const std::string& text) {
    GameState& state = Interpreter::State();
    state.SetError(EvalOK);
    const GameValue result = state.EvaluateMultiple(text.c_str(), nullptr, &DefaultNamespace(), "test", "test.sqf");
    if (state.GetLastErrorCode() != EvalOK) return "error " + std::to_string(state.GetLastErrorCode());
    return result.GetText().CStr();
  }
  struct Case {
    const char* script;
    // Owned text rather than a pointer, since ErrorOf builds some of the answers at run time.
    std::string answer;
  };
  static void Expect(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  }
  // Must give the same wording as Text does for a failed script, as the two are compared as
  // strings.
  static std::string ErrorOf(EvalError error) { return "error " + std::to_string(error); }
  PersonBrain& Brain() const { return *man_->Brain(); }

  PersonBrainFactory previousFactory_;
  WorldScriptObjects objects_;
  GameVarSpace locals_;
  uint32_t context_ = 0;
  Ref<RecordingMan> man_;
  Ref<RecordingMan> other_;
};

TEST_F(PersonStateCommandsTest, SkillsAreClampedBySetSkillNotBySetUnitAbilityAndAPlayersIsOne) {
  ASSERT_TRUE(man_);
  ASSERT_NE(UnitOfPerson(*man_), nullptr);
  // setSkill with a plain number sets every kind and clamps, so 1.5 reads back as 1. The pair form
  // changes one kind: after ["Courage", 0.75], Endurance still reads 0.25. An unknown kind changes
  // nothing and reads as 0. setUnitAbility does not clamp, so its 1.5 stays 1.5.
  Expect({
      {"man setSkill 1.5; man skill \"AimingSpeed\"", "1"},
      {"man skill \"general\"", "1"},
      {"man setSkill 0.25; man skill \"Courage\"", "0.25"},
      {"skill man", "0.25"},
      {"man setSkill [\"Courage\", 0.75]; man skill \"courage\"", "0.75"},
      {"man skill \"Endurance\"", "0.25"},
      {"man setSkill [\"Courage\", -2]; man skill \"Courage\"", "0"},
      {"man setSkill [\"Bravery\", 0.5]; man skill \"Courage\"", "0"},
      {"man skill \"Bravery\"", "0"},
      {"man setSkill [\"Courage\"]", ErrorOf(EvalDim)},
      {"man setSkill [1, 0.5]", ErrorOf(EvalType)},
      {"man setSkill inf; skill man", "0.25"},
      {"man setUnitAbility 1.5; man skill \"SpotTime\"", "1.5"},
      {"skill man", "1.5"},
      {"man setUnitAbility inf; skill man", "1.5"},
      {"skill objNull", "0"},
      {"objNull skill \"General\"", "0"},
  });
  // For a remote player the overall skill answers 1 whatever was set, while a named kind still
  // shows the stored 0.2.
  other_->SetRemotePlayer(3);
  Expect({
      {"other setSkill 0.2; skill other", "1"},
      {"other skill \"General\"", "0.2"},
  });
  // A destroyed unit has no skill and takes none.
  man_->SetDestroyedFlag(true);
  Expect({
      {"skill man", "0"},
      {"man setSkill 0.5; man skill \"General\"", "0"},
  });
  // The stored number is still the 1.5 from before, so setSkill really was refused and the 0 above
  // is only what the query answers.
  EXPECT_FLOAT_EQ(Brain().skill, 1.5f);
}

TEST_F(PersonStateCommandsTest, CaptivityCountsTruncateAndRaiseTheEventWhileUnconsciousnessIsTheServers) {
  ASSERT_TRUE(man_);
  // The count is cut towards zero, 2.7 to 2. A negative count is kept but does not make a captive,
  // and 1e12, too large for a 32-bit integer, leaves the -3 of the earlier row.
  Expect({
      {"man setCaptive 2.7; captiveNum man", "2"},
      {"captive man", "true"},
      {"man setCaptive false; captive man", "false"},
      {"man setCaptive -3; captiveNum man", "-3"},
      {"captive man", "false"},
      {"man setCaptive 1e12; captiveNum man", "-3"},
      {"captive objNull", "false"},
      {"captiveNum objNull", "0"},
  });
  Expect({
      {"man setUnconscious true; man setUnconscious true; lifeState man", "\"UNCONSCIOUS\""},
      {"isUnconscious man", "true"},
      {"man setUnconscious false; lifeState man", "\"ALIVE\""},
      {"isUnconscious man", "false"},
      {"lifeState objNull", "\"\""},
      {"isUnconscious objNull", "false"},
  });
  // Three commands gave two actions: repeating setUnconscious true on an unconscious unit plays
  // nothing.
  EXPECT_EQ(man_->actions, (std::vector<std::string>{"KnockDownStayB", "KnockUp"}));
  Brain().lifeState = static_cast<int32_t>(LifeState::Dead);
  Text("man setUnconscious true");
  EXPECT_EQ(Text("lifeState man"), "\"DEAD\"") << "a dead unit stays dead";
  ClientNetwork client;
  // The client is a local object, so the previous network must be back before the test returns.
  // The rows between use non-fatal checks, so a failing one cannot skip the restore.
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  Expect({
      {"man setUnconscious true", ErrorOf(EvalAccess)},
      {"breakLegs man", ErrorOf(EvalAccess)},
      {"man SetBodyShaking 0.5", ErrorOf(EvalAccess)},
      {"man SetMuscleCramp 0.5", ErrorOf(EvalAccess)},
  });
  InstallWorldNetwork(previous);
}

TEST_F(PersonStateCommandsTest, TheUnitPositionRulesAndTheFaceAnimationPhase) {
  ASSERT_TRUE(man_);
  // Position names match in any case and read back in their standard spelling. The unknown "Crawl"
  // leaves "Middle" standing.
  Expect({
      {"unitPos man", "\"Auto\""},
      {"man setUnitPosWeak \"down\"; unitPos man", "\"Down\""},
      {"man setUnitPos \"middle\"; unitPos man", "\"Middle\""},
      {"man setUnitPos \"Crawl\"; unitPos man", "\"Middle\""},
      {"unitPos objNull", "\"Auto\""},
  });
  man_->SetUnitPosCommanded(static_cast<int32_t>(UnitPosition::Up));
  EXPECT_EQ(Text("man setUnitPos \"Down\"; unitPos man"), "\"Up\"") << "the character's own rule comes first";
  // 0.6 is stored as 1, where plain truncation would give 0. The infinity that follows leaves the
  // 1 untouched.
  Text("man setFaceanimation 0.6");
  EXPECT_EQ(man_->faceAnimation, 1);
  Text("man setFaceanimation inf");
  EXPECT_EQ(man_->faceAnimation, 1);
}

TEST_F(PersonStateCommandsTest, FacesAreClassNamesAndAnIdentityComesFromTheConfiguration) {
  ASSERT_TRUE(man_);
  // Only faces asked for by the scripts below should count.
  man_->faces.clear();
  // Of the three names only the first reaches SetFace; the one holding a path and the empty one
  // are dropped.
  Text("man setFace \"Face07\"; man setFace \"..\\faces\\evil\"; man setFace \"\"");
  EXPECT_EQ(man_->faces, (std::vector<std::string>{"Face07"}));
  man_->faces.clear();
  // The unknown "Nobody" comes second on purpose: the name, face and pitch checked below must
  // still be Miller's.
  Text("man setIdentity \"Miller\"; man setIdentity \"Nobody\"");
  EXPECT_EQ(man_->faces, (std::vector<std::string>{"Face12"}));
  EXPECT_STREQ(man_->Info()._name.CStr(), "John Miller");
  EXPECT_FLOAT_EQ(man_->Info()._pitch, 1.1f);
  EXPECT_FALSE(UnitOfPerson(*man_)->IdentityPending());
}

TEST_F(PersonStateCommandsTest, WalkingStoppingInjuriesAndShakingOfACharacterAndOtherObjects) {
  ASSERT_TRUE(man_);
  // Forcing a walk sets a flag of its own and does not make a standing character count as walking.
  // The null object reads as hurt: its hands answer 1 and it cannot stand.
  Expect({
      {"man forceWalk true; isForcedWalk man", "true"},
      {"isWalking man", "false"},
      {"isForcedWalk objNull", "false"},
      {"man stop true; stopped man", "true"},
      {"man stop false; stopped man", "false"},
      {"precision man", "2.5"},
      {"precision objNull", "0"},
      {"canStand man", "true"},
      {"handsHit man", "0"},
      {"handsHit objNull", "1"},
      {"canStand objNull", "false"},
      {"man SetBodyShaking 0.5", "<null>"},
      {"man SetMuscleCramp 0.25", "<null>"},
      {"man SetBodyShaking inf", "<null>"},
      {"eyePos objNull", "[0,0,0]"},
      {"eyeDirection objNull", "[0,0,0]"},
      {"animationState objNull", "\"\""},
      {"moveTime objNull", "0"},
      {"man useAudioTimeForMoves true", "<null>"},
  });
  man_->BreakLegs();
  EXPECT_EQ(Text("canStand man"), "false");
  // Still the 0.5 of the first call, so the later infinite value was ignored.
  EXPECT_FLOAT_EQ(man_->bodyShakeCoef, 0.5f);
  EXPECT_FLOAT_EQ(man_->handsShakeCoef, 0.25f);
  EXPECT_TRUE(man_->useAudioTimeForMoves);
}

}  // namespace
}  // namespace person_state_commands_test
}  // namespace vorn::test
