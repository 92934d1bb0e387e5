// The "Human" natives over a script character's commands: the move command
// started as the main command, the movement state record it fills, the
// modifiers beside it, and the item in the hands (a character without the
// player's item accessor answers "ERROR"); the action commands with the
// script's own callback class, whose instance is the callback the command
// calls, and the callback's natives.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/vehicle_type_bank.h"
#include "game/characters/human/human_command_move.h"
#include "game/characters/human/human_temp.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/game_descriptors.h"
#include "bindings/scripting/human_script_factory.h"
#include "bindings/scripting/script_action_callback.h"
#include "src/script/vm/script_context.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace game::test {
namespace human_command_natives_test {

using ::testing::PrintToString;

// Drives a character's commands from compiled scripts and checks the outcome from both sides: the
// script's counters and references, and the C++ command objects. The fixture compiles this text
// with two native factories installed, one for characters and one for action callbacks, then makes
// the player. Script functions start, replace or delete commands, while the callback classes count
// what the commands report back to them. Most checks read a number that a script function returns,
// and those numbers tell the ways of failing apart. The character must be made while its construct
// parameters are in scope, and deleted before its type and scene.
constexpr const char* kPlayerClasses =
    "class Object : Managed {}\n"
    "class EntityAI extends Object {}\n"
    "class Man extends EntityAI {}\n"
    "class HumanCommandActionCallback : Managed {\n"
    "  proto native void Cancel();\n"
    "  proto native void EnableCancelCondition(bool enable);\n"
    "  proto native bool DefaultCancelCondition();\n"
    "  proto native int GetState();\n"
    "  proto native bool RegisterAnimationEvent(string name, int userValue);\n"
    "}\n"
    "class HumanMovementState { int m_CommandTypeId; int m_iStanceIdx; int m_iMovement; }\n"
    "class Human extends Man {\n"
    "  proto native int GetCommandModifierCount();\n"
    "  proto native int GetCommandModifierID(int index);\n"
    "  proto native void StartCommand_Move();\n"
    "  proto native void GetMovementState(HumanMovementState state);\n"
    "  proto native string DebugGetItemClass();\n"
    "  proto native string DebugGetItemSuperClass();\n"
    "  proto native HumanCommandActionCallback StartCommand_Action(int actionId, typename callback, int mask);\n"
    "  proto native HumanCommandActionCallback GetCommand_Action();\n"
    "  proto native HumanCommandActionCallback AddCommandModifier_Action(int actionId, typename callback);\n"
    "  proto native void DeleteCommandModifier_Action(HumanCommandActionCallback callback);\n"
    "  proto native HumanCommandActionCallback GetCommandModifier_Action();\n"
    "}\n"
    "class SurvivorPlayer extends Human {}\n"
    "Human g_Player;\n"
    "int g_Finishes; int g_Canceled; int g_Asked;\n"
    "class RecordingCallback extends HumanCommandActionCallback {\n"
    "  void OnFinish(bool canceled) { g_Finishes++; if (canceled) g_Canceled++; }\n"
    "}\n"
    // A script that swaps the commands from inside the agent's step.
    "class ReplacingCallback extends HumanCommandActionCallback {\n"
    "  bool CancelCondition() { g_Asked++; g_Player.StartCommand_Move(); return false; }\n"
    "}\n"
    "class NoCallback : Managed {}\n"
    "void Make() { g_Player = new SurvivorPlayer(); }\n"
    "void Forget() { delete g_Player; }\n"
    "int StateType() { HumanMovementState s = new HumanMovementState(); s.m_iStanceIdx = 7;\n"
    "  g_Player.GetMovementState(s); int type = s.m_CommandTypeId; delete s; return type; }\n"
    "int Modifiers() { return g_Player.GetCommandModifierCount(); }\n"
    "int ModifierId(int i) { return g_Player.GetCommandModifierID(i); }\n"
    "void Walk() { g_Player.StartCommand_Move(); }\n"
    "string ItemClass() { return g_Player.DebugGetItemClass(); }\n"
    "string ItemSuperClass() { return g_Player.DebugGetItemSuperClass(); }\n"
    "HumanCommandActionCallback g_Action;\n"
    "int Held() { if (g_Action) return 1; return 0; }\n"
    "int Finishes() { return g_Finishes; }\n"
    "int Canceled() { return g_Canceled; }\n"
    "int Asked() { return g_Asked; }\n"
    "int StartFullBody() { g_Action = g_Player.StartCommand_Action(7, RecordingCallback, 7);\n"
    "  if (!g_Action) return 0; if (g_Player.GetCommand_Action() != g_Action) return 2; return 1; }\n"
    "int StartFullBodyOfNoCallback() { g_Action = g_Player.StartCommand_Action(7, NoCallback, 7);\n"
    "  return Held(); }\n"
    "int Added() {\n"
    "  if (!g_Action) return 0; if (g_Player.GetCommandModifier_Action() != g_Action) return 2; return 1; }\n"
    "int AddRecording() { g_Action = g_Player.AddCommandModifier_Action(3, RecordingCallback); return Added(); }\n"
    "int AddReplacing() { g_Action = g_Player.AddCommandModifier_Action(3, ReplacingCallback); return Added(); }\n"
    "void DeleteModifier() { g_Player.DeleteCommandModifier_Action(g_Action); }\n"
    "void ForgetAction() { delete g_Action; }\n"
    "void ListenToCancelCondition() { g_Action.EnableCancelCondition(true); }\n"
    // A callback the script made itself belongs to no command.
    "int UnlinkedCallback() { RecordingCallback own = new RecordingCallback(); own.Cancel();\n"
    "  int answer = own.GetState() + own.DefaultCancelCondition() + own.RegisterAnimationEvent(\"Step\", 1);\n"
    "  if (g_Player.GetCommand_Action() == own) answer = 100; delete own; return answer; }\n";

// Holds one script-made player with its type and scene. The tests act through CallInt and CallText
// and look at the same character in C++ through Player().
class HumanCommandNatives : public GameScriptsTest {
 protected:
  // The player is deleted by the script while the module is still there, then the type is dropped
  // here and in the bank's cache, and the scene goes last of the three. With a failed load the
  // module is null and the script step is skipped.
  ~HumanCommandNatives() override {
    if (GetGameScriptModule() != nullptr) GetGameScriptModule()->CallFunction("Forget");
    type_ = nullptr;
    GVehicleTypeBank().ReleaseCache();
    scene_.reset();
    zrn::SetFileSystem(&fileSystem_);
  }
  // Both factories are installed before the scripts compile. The scene is made only after
  // LoadGame, because the script sources are read through the fixture's own file system. After a
  // failed compile nothing further is set up, and the callers stop through
  // ASSERT_NO_FATAL_FAILURE.
  void Load() {
    InstallNativeEntityFactory("HumanClass", &ScriptHumanFactory());
    // Bound with the classes: the callback classes keep it.
    InstallNativeInstanceFactory("HumanCommandActionCallbackClass", &ScriptActionCallbackFactory());
    WriteSources(kCoreSource, kGameLibSource, GameWith("", kPlayerClasses), kWorldSource, kMissionSource);
    SetupProjects();
    const bool loaded = LoadGame();
    ASSERT_TRUE(loaded) << PrintToString(Errors());
    scene_ = std::make_unique<gamelib::anim_phys_test::AnimPhysSampleScene>();
    gamelib::AnimPhysAgentType warm;
    EXPECT_TRUE(scene_->LoadPlayerType(warm));
    const std::string text =
        "class SurvivorPlayer { class ZRNAnimSys { graphName = \"player.agr\"; "
        "startNode = \"Player\"; defaultInstance = \"Anims/human/player.asi\"; meshObject = \"meshes/figure.xob\"; "
        "}; };";
    QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    EXPECT_EQ(config_.ParseStream(in), LSOK);
    // FindEntry looks up the class by the name used in the text above, so the two have to change
    // together, and the test script's player class bears that name as well.
    type_ = new HumanType(config_.FindEntry("SurvivorPlayer"));
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    // The scope stays open to the end of the function, so the "new SurvivorPlayer()" inside Make
    // finds the type and the create flag in it.
    const ScriptConstructScope scope(params);
    GetGameScriptModule()->CallFunction("Make");
    InstallNativeEntityFactory("HumanClass", nullptr);
    // Actions are started after this point and still get native callbacks, because the compiled
    // classes hold on to the factory they were bound with.
    InstallNativeInstanceFactory("HumanCommandActionCallbackClass", nullptr);
  }
  // Follows the script global to its tracker and from there to the C++ object; null when the
  // global is missing or empty, or when its target is not a HumanTemp.
  HumanTemp* Player() const {
    const zrn::Variable* const made = GameGlobal("g_Player");
    if (made == nullptr || made->value.p == nullptr) return nullptr;
    return dynamic_cast<HumanTemp*>(static_cast<zrn::WeakPtrTracker*>(made->value.p)->Target());
  }
  // Also used for script functions that return nothing, where the result is ignored. The fallback
  // -1234 matches none of the values the tests expect, so a call that yields no result fails its
  // check.
  int32_t CallInt(const char* function, zrn::ScriptArgs args = {}) const {
    const zrn::Variable* const result = GetGameScriptModule()->CallFunction(function, args);
    return result != nullptr ? result->value.i : -1234;
  }
  // The fallback "(none)" differs from the "ERROR" that the natives answer, so a script call that
  // returned no text is not taken for that answer.
  std::string CallText(const char* function) const {
    const zrn::Variable* const result = GetGameScriptModule()->CallFunction(function);
    const auto* const text = result != nullptr ? static_cast<const char*>(result->value.p) : nullptr;
    return text != nullptr ? text : "(none)";
  }

  std::unique_ptr<gamelib::anim_phys_test::AnimPhysSampleScene> scene_;
  ParamFile config_;
  Ref<HumanType> type_;
};

TEST_F(HumanCommandNatives, TheHumanNativesAnswerTheMovementStateModifiersAndItem) {
  ASSERT_NO_FATAL_FAILURE(Load());
  HumanTemp* const human = Player();
  ASSERT_NE(human, nullptr) << PrintToString(Errors());
  ASSERT_NE(human->Agent(), nullptr);
  // StateType makes a fresh record in the script, lets the native fill it and returns its command
  // type, so every such check reads the state as it is at that moment.
  EXPECT_EQ(CallInt("StateType"), HumanTemp::SMovementState::kNoCommand) << "no main command yet";
  CallInt("Walk");
  // This pointer is not used after the second Walk, which deletes the command it points to; the
  // check there asks only for the kind of the new main command.
  const gamelib::AnimPhysCommand* const first = human->MainCommand();
  ASSERT_NE(AsHumanCommandMove(first), nullptr);
  EXPECT_EQ(CallInt("StateType"), kHumanCommandMove);
  CallInt("Walk");
  EXPECT_NE(AsHumanCommandMove(human->MainCommand()), nullptr) << "the replaced one is deleted, a new one runs";
  // The modifier is a second move command made in C++. The count becomes 1 and not 2, since the
  // main command is not part of the modifier list.
  human->AddCommandModifier(HumanCommandMove::Create(*human));
  EXPECT_EQ(CallInt("Modifiers"), 1);
  EXPECT_EQ(CallInt("ModifierId", {zrn::ScriptArg(0)}), kHumanCommandMove);
  // The list has one entry, so index 5 lies outside it; the native then answers the fixed value
  // 255 instead of a command type.
  EXPECT_EQ(CallInt("ModifierId", {zrn::ScriptArg(5)}), 255) << "past the list";
  EXPECT_EQ(CallText("ItemClass"), "ERROR") << "no item accessor";
  EXPECT_EQ(CallText("ItemSuperClass"), "ERROR");
}

// The full-body action: the callback returned is an instance of the
// script's class, which the command calls; replacing the command reports
// the finish once, and the callback made for it goes with it (the
// script's reference reads null).
TEST_F(HumanCommandNatives, AFullBodyActionCallsItsScriptCallbackAndTakesItAlongWhenReplaced) {
  ASSERT_NO_FATAL_FAILURE(Load());
  HumanTemp* const human = Player();
  ASSERT_NE(human, nullptr) << PrintToString(Errors());
  CallInt("Walk");
  // StartFullBody returns 0 when no callback came back, 2 when GetCommand_Action names a different
  // one, and 1 when both are the same object.
  EXPECT_EQ(CallInt("StartFullBody"), 1) << "GetCommand_Action answers the callback StartCommand_Action made";
  gamelib::AnimPhysCommand* const main = human->MainCommand();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetCommandType(), kHumanCommandActionFullBody);
  EXPECT_EQ(CallInt("StateType"), kHumanCommandActionFullBody);
  // Starting the action reports no finish, so the count of 1 further down comes from the
  // replacement alone.
  EXPECT_EQ(CallInt("Finishes"), 0);

  CallInt("Walk");
  EXPECT_NE(AsHumanCommandMove(human->MainCommand()), nullptr);
  EXPECT_EQ(CallInt("Finishes"), 1) << "the replaced action reports its finish";
  // Replacing a main action finishes it with canceled false. An action modifier pushed out by
  // another one reports true instead, as the modifier test shows.
  EXPECT_EQ(CallInt("Canceled"), 0);
  // Held tests the script's own reference g_Action, which was not cleared by any script line; it
  // reads null because the object behind it is gone.
  EXPECT_EQ(CallInt("Held"), 0) << "the callback went with its command";

  // A class that is no callback starts nothing.
  const gamelib::AnimPhysCommand* const walking = human->MainCommand();
  EXPECT_EQ(CallInt("StartFullBodyOfNoCallback"), 0);
  // The pointer is unchanged, so the class was refused before the running move command was
  // replaced. The refusal comes at run time, because the native takes the class as a typename and
  // the script compiles with either one.
  EXPECT_EQ(human->MainCommand(), walking);
}

// The action modifier: a second one ends the first (its finish says
// canceled), the modifier list holds one, and deleting it by its callback
// removes it and reports its finish.
TEST_F(HumanCommandNatives, AnActionModifierEndsTheRunningOneAndGoesByItsCallback) {
  ASSERT_NO_FATAL_FAILURE(Load());
  HumanTemp* const human = Player();
  ASSERT_NE(human, nullptr) << PrintToString(Errors());
  CallInt("Walk");
  // AddRecording stores the new callback in g_Action and returns 1 when GetCommandModifier_Action
  // answers the same object. The second call must return 1 too, so the getter has moved on to the
  // new modifier.
  EXPECT_EQ(CallInt("AddRecording"), 1);
  EXPECT_EQ(CallInt("AddRecording"), 1);
  EXPECT_EQ(CallInt("Modifiers"), 1);
  EXPECT_EQ(CallInt("ModifierId", {zrn::ScriptArg(0)}), kHumanCommandAction);
  // Two were started and one has ended: the count belongs to the first callback, while the second
  // is still running.
  EXPECT_EQ(CallInt("Finishes"), 1);
  EXPECT_EQ(CallInt("Canceled"), 1) << "the replaced modifier was canceled";

  // g_Action now names the second callback, and its modifier is found through it. The finish count
  // goes from 1 to 2, so the deleted modifier reports its end as well.
  CallInt("DeleteModifier");
  EXPECT_EQ(CallInt("Modifiers"), 0);
  EXPECT_EQ(CallInt("Finishes"), 2);
  EXPECT_EQ(CallInt("Held"), 0);
}

// Lifetimes across the two sides: a script's delete of a running action's
// callback waits for the command (whose finish still reaches it), and a
// callback a script made for nothing answers its natives neutrally.
TEST_F(HumanCommandNatives, ACallbackOutlivesAScriptsDeleteWhileItsCommandRuns) {
  ASSERT_NO_FATAL_FAILURE(Load());
  HumanTemp* const human = Player();
  ASSERT_NE(human, nullptr) << PrintToString(Errors());
  CallInt("Walk");
  ASSERT_EQ(CallInt("StartFullBody"), 1);
  // The script deletes the callback while its command is still the main one. The native side keeps
  // the object until the command ends, so the command is not left with a dangling callback.
  CallInt("ForgetAction");
  const auto* const action = dynamic_cast<const HumanCommandAction*>(human->MainCommand());
  ASSERT_NE(action, nullptr);
  EXPECT_NE(action->Callback(), nullptr) << "the command still holds its callback";
  // Ends the action by replacing it. OnFinish is script code, so the counter can only rise if the
  // script instance was still alive at this point.
  CallInt("Walk");
  EXPECT_EQ(CallInt("Finishes"), 1) << "the deleted callback still heard the finish";

  // The script adds up the answers of GetState, DefaultCancelCondition and RegisterAnimationEvent,
  // so 0 means that none of them reported anything. It returns 100 if the character took the
  // unlinked callback for that of its running action.
  EXPECT_EQ(CallInt("UnlinkedCallback"), 0);
  EXPECT_NE(AsHumanCommandMove(human->MainCommand()), nullptr) << "the unlinked callback's Cancel reached nothing";
}

// A script called back from inside the agent's step cannot swap the
// commands the step is walking: the change is refused, said once.
TEST_F(HumanCommandNatives, ACallbackCannotReplaceTheCommandsWhileTheyStep) {
  ASSERT_NO_FATAL_FAILURE(Load());
  HumanTemp* const human = Player();
  ASSERT_NE(human, nullptr) << PrintToString(Errors());
  CallInt("Walk");
  ASSERT_EQ(CallInt("AddReplacing"), 1);
  // The script's CancelCondition is asked only after it has been enabled, so without this call the
  // steps would never reach the code that tries to swap the commands.
  CallInt("ListenToCancelCondition");
  // Installed after the load, whose engine set-up installs its own.
  const vorn::test::RecordingFrameFunctions frames;
  const ReportLinesWhileSilenced lines;
  const gamelib::AnimPhysCommand* const walking = human->MainCommand();
  // The condition returns false, so the action is not canceled and is asked again at the next
  // step: three steps, three calls, three attempts to start a move command.
  for (int step = 0; step < 3; ++step) human->StepCommands(1.0f / 60.0f, true);
  EXPECT_EQ(CallInt("Asked"), 3) << "the script's condition ran at each step";
  EXPECT_EQ(human->MainCommand(), walking) << "the move command the step walks was not deleted under it";
  size_t said = 0;
  for (const std::string& line : frames.Texts(vorn::test::Slot::LstF))
    said += line.find("commands are not changed while they step") != std::string::npos;
  EXPECT_EQ(said, 1u) << "said once, not once per step";
  // The same script call works here because no step is running, which shows that the refusal
  // depends on the moment and leaves nothing blocked afterwards.
  CallInt("Walk");
  EXPECT_NE(human->MainCommand(), walking) << "outside the step the script may replace it";
}

}  // namespace human_command_natives_test
}  // namespace game::test
