// The "Human" natives over a script character's commands: the move command
// started as the main command, the movement state record it fills, the
// modifiers beside it, and the item in the hands (a character without the
// player's item accessor answers "ERROR").

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/vehicle_type_bank.h"
#include "game/characters/human/human_command_move.h"
#include "game/characters/human/human_temp.h"
#include "game/scripting/class_descriptors.h"
#include "game/scripting/game_descriptors.h"
#include "game/scripting/human_script_factory.h"
#include "src/script/vm/script_context.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/scripting/game_scripts_fixture.h"

namespace game::test {
namespace human_command_natives_test {

using ::testing::PrintToString;

// Drives the human natives from a small script, so that each call crosses from C++ through the
// script machine into the native and back. These classes declare the natives, and the free
// functions below them wrap each native so that C++ can call it by name. The fixture's Load
// compiles the script, prepares an animation type and has the script create g_Player; Player then
// hands the tests the C++ object behind that variable. A test changes the character from either
// side and reads the result from the other.
constexpr const char* kPlayerClasses =
    "class Object : Managed {}\n"
    "class EntityAI extends Object {}\n"
    "class Man extends EntityAI {}\n"
    "class HumanMovementState { int m_CommandTypeId; int m_iStanceIdx; int m_iMovement; }\n"
    "class Human extends Man {\n"
    "  proto native int GetCommandModifierCount();\n"
    "  proto native int GetCommandModifierID(int index);\n"
    "  proto native void StartCommand_Move();\n"
    "  proto native void GetMovementState(HumanMovementState state);\n"
    "  proto native string DebugGetItemClass();\n"
    "  proto native string DebugGetItemSuperClass();\n"
    "}\n"
    "class SurvivorPlayer extends Human {}\n"
    "Human g_Player;\n"
    "void Make() { g_Player = new SurvivorPlayer(); }\n"
    "void Forget() { delete g_Player; }\n"
    "int StateType() { HumanMovementState s = new HumanMovementState(); s.m_iStanceIdx = 7;\n"
    "  g_Player.GetMovementState(s); int type = s.m_CommandTypeId; delete s; return type; }\n"
    "int Modifiers() { return g_Player.GetCommandModifierCount(); }\n"
    "int ModifierId(int i) { return g_Player.GetCommandModifierID(i); }\n"
    "void Walk() { g_Player.StartCommand_Move(); }\n"
    "string ItemClass() { return g_Player.DebugGetItemClass(); }\n"
    "string ItemSuperClass() { return g_Player.DebugGetItemSuperClass(); }\n";

class HumanCommandNatives : public GameScriptsTest {
 protected:
  ~HumanCommandNatives() override {
    // The script deletes the player first, while the type and the scene it was made with still
    // exist. The module is null when loading failed, and then there is nothing to delete.
    if (GetGameScriptModule() != nullptr) GetGameScriptModule()->CallFunction("Forget");
    // The fixture's own reference goes before the bank releases its cache, so it no longer keeps
    // the type in use.
    type_ = nullptr;
    GVehicleTypeBank().ReleaseCache();
    scene_.reset();
    zrn::SetFileSystem(&fileSystem_);
  }
  void Load() {
    // The factory has to be in place before the scripts load and Make runs, so that creating a
    // SurvivorPlayer yields a native human.
    InstallNativeEntityFactory("HumanClass", &ScriptHumanFactory());
    WriteSources(kCoreSource, kGameLibSource, GameWith("", kPlayerClasses), kWorldSource, kMissionSource);
    SetupProjects();
    const bool loaded = LoadGame();
    // A fatal failure only leaves Load, not the test that called it, hence the
    // ASSERT_NO_FATAL_FAILURE around the call.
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
    // The type is built from an entry of config_, which is a member declared before type_ and so
    // is destroyed after it.
    type_ = new HumanType(config_.FindEntry("SurvivorPlayer"));
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    // The script's "new SurvivorPlayer()" passes no arguments, so the type is handed over through
    // this scope, which must be alive while Make runs.
    const ScriptConstructScope scope(params);
    GetGameScriptModule()->CallFunction("Make");
    InstallNativeEntityFactory("HumanClass", nullptr);
  }
  HumanTemp* Player() const {
    const zrn::Variable* const made = GameGlobal("g_Player");
    // The script variable holds a tracker and not the object itself, so the human is reached
    // through its target. A missing variable, an empty one or an object of another class all end
    // in null.
    if (made == nullptr || made->value.p == nullptr) return nullptr;
    return dynamic_cast<HumanTemp*>(static_cast<zrn::WeakPtrTracker*>(made->value.p)->Target());
  }
  int32_t CallInt(const char* function, zrn::ScriptArgs args = {}) const {
    const zrn::Variable* const result = GetGameScriptModule()->CallFunction(function, args);
    // The value -1234 marks a call that gave no result, so it cannot be mistaken for a command id,
    // a count or the 255 of a bad index.
    return result != nullptr ? result->value.i : -1234;
  }
  std::string CallText(const char* function) const {
    const zrn::Variable* const result = GetGameScriptModule()->CallFunction(function);
    const auto* const text = result != nullptr ? static_cast<const char*>(result->value.p) : nullptr;
    // A missing text becomes "(none)", which keeps it apart from the "ERROR" that the natives
    // answer themselves.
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
  EXPECT_EQ(CallInt("StateType"), HumanTemp::SMovementState::kNoCommand) << "no main command yet";
  CallInt("Walk");
  const gamelib::AnimPhysCommand* const first = human->MainCommand();
  // This is the last use of first: the second Walk replaces the command, and the pointer must not
  // be followed after that.
  ASSERT_NE(AsHumanCommandMove(first), nullptr);
  EXPECT_EQ(CallInt("StateType"), kHumanCommandMove);
  CallInt("Walk");
  EXPECT_NE(AsHumanCommandMove(human->MainCommand()), nullptr) << "the replaced one is deleted, a new one runs";
  // The script has no native for adding a modifier, so it is added from C++ and then read back
  // through the script.
  human->AddCommandModifier(HumanCommandMove::Create(*human));
  EXPECT_EQ(CallInt("Modifiers"), 1);
  EXPECT_EQ(CallInt("ModifierId", {zrn::ScriptArg(0)}), kHumanCommandMove);
  // The list holds one modifier, so index 0 is the only valid one; index 5 gets 255 instead of
  // reading beyond the end.
  EXPECT_EQ(CallInt("ModifierId", {zrn::ScriptArg(5)}), 255) << "past the list";
  EXPECT_EQ(CallText("ItemClass"), "ERROR") << "no item accessor";
  EXPECT_EQ(CallText("ItemSuperClass"), "ERROR");
}

}  // namespace human_command_natives_test
}  // namespace game::test
