// The player character and its type: what a new player character holds
// (its 60 Hz periods, its input controller, its own weapons command in the
// agent's list, the graph variables it binds, the script handlers of its
// class and bases), the type's creation function and camera table, which
// types make player characters, and the type test.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "game/characters/human/human_command_move.h"
#include "game/characters/player/vorn_player.h"
#include "game/characters/player/vorn_player_type.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/src/script/support/compile_source.h"

namespace vorn_player_test {
namespace {

// GraphPlayer is the one class here with an animation graph; the classes without ZRNAnimSys give
// their characters no agent. The simulation string decides which type is made, so PlainHuman and
// PlainSoldier share the model but not the type. LaterPlayer is kept untouched for the test that
// installs type scripts before its type is made.
constexpr const char* kPlayerClasses = R"(
    class GraphPlayer: ManBase { simulation = "vornplayer"; model = "test\graph_player";
      class ZRNAnimSys { graphName = "player.agr"; startNode = "Player"; defaultInstance = "Anims/human/player.asi";
                         meshObject = "meshes/figure.xob"; }; };
    class GraphlessPlayer: ManBase { simulation = "vornplayer"; model = "test\graph_player"; };
    class LaterPlayer: ManBase { simulation = "vornplayer"; model = "test\graph_player"; };
    class PlainHuman: ManBase { simulation = "humantemp"; model = "test\graph_player"; };
    class PlainSoldier: ManBase { simulation = "soldier"; model = "test\graph_player"; };
)";

// A handler in a base class, one class with both, one with none.
constexpr const char* kPlayerScripts = R"(
class PlayerBase
{
  void CommandHandler(float dt) {}
};
class DerivedPlayer : PlayerBase
{
  void CameraHandler(float dt) {}
};
class NoHandlers
{
  void Other() {}
};
)";

// A separate base, so that it is constructed before the ManTypeTest base and destroyed after it.
// The log comes first among the members and so already exists when the scene and the warm type are
// set up.
struct PlayerScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType warm;
};

// The current script context while it lives; what was compiled in it
// must go first, and the context goes while it is current.
struct PlayerScriptContext {
  // Members are initialised in the order of their declaration, not of this list: previous reads
  // the old context, held starts empty, then context binds to what emplace returns. Moving held
  // below context would make emplace run on an optional that is not constructed yet.
  PlayerScriptContext() : context(held.emplace(zrn::CreateStaticBuffer(1 << 20, false))) {
    zrn::ScriptContext::SetCurrentContext(&context);
  }
  ~PlayerScriptContext() {
    held.reset();
    zrn::ScriptContext::SetCurrentContext(previous);
  }
  // Read before the constructor body replaces the current context, so the destructor can put the
  // outer one back.
  zrn::ScriptContext* previous = zrn::ScriptContext::Current();
  std::optional<zrn::ScriptContext> held;
  zrn::ScriptContext& context;
};

// Stands in for the script side of type creation. It notes how many camera creators the type has
// at the moment of the call, which could not be told afterwards.
class CountingTypeScripts final : public VornPlayerTypeScripts {
 public:
  bool CallTypeCreate(VornPlayerType& type) override {
    ++calls;
    lastCreatorCount = type.CameraCreators().Count();
    return true;
  }
  int calls = 0;
  // Starts at -1, a value no count can have, so a call that saw an empty table (0) differs from no
  // call at all.
  int32_t lastCreatorCount = -1;
};

class VornPlayerTest : protected PlayerScene, public man_type_test::ManTypeTest {
 protected:
  // The sample player type is loaded before the test's own classes are put to use. A failed load
  // is reported with EXPECT because gtest's ASSERT macros return from the function and cannot be
  // used in a constructor.
  VornPlayerTest() {
    EXPECT_TRUE(scene.LoadPlayerType(warm));
    EnterSurvivorModel("test\\graph_player");
    UseMen(kPlayerClasses);
  }
  // The installed scripts are a global pointer to an object local to a test body. Clearing it here
  // keeps the next test from calling an object that is gone.
  ~VornPlayerTest() override { InstallVornPlayerTypeScripts(nullptr); }

  EntityType* Kind(const char* name) { return BoundType(name); }
  // The cast to HumanType is unchecked, so the name must be that of a human class. Without a cls
  // the player has no script class and therefore no handlers.
  Ref<VornPlayer> MakePlayer(const char* name = "GraphPlayer", const zrn::Class* cls = nullptr) {
    return Ref<VornPlayer>(new VornPlayer(*static_cast<HumanType*>(Kind(name)), true, CreationRecord{}, cls));
  }
  // Counts lines that contain the text, so a part of a message is enough to find it.
  size_t LinesSaying(const std::string& text) const { return log.Count(text); }
};

TEST_F(VornPlayerTest, APlayerStepsAt60HzWithItsInputAndItsWeaponsCommandListedOnItsAgent) {
  Ref<VornPlayer> player = MakePlayer();
  ASSERT_NE(player->Agent(), nullptr);
  EXPECT_FLOAT_EQ(player->SimulationPrecision(), 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(player->SimulationPrecisionAI(), 1.0f / 60.0f);
  // Addresses are compared: the character must point at the player's own controller, since a copy
  // would miss later input.
  EXPECT_EQ(player->inputController, &player->InputController()) << "the character reads its player's heading";

  const VornPlayerHumanCommandWeapons* const weapons = player->WeaponsCommand();
  ASSERT_NE(weapons, nullptr);
  const auto listed = player->Agent()->Commands();
  // ASSERT, because the next lines index the list: with fewer than two commands, reading listed[1]
  // would run past the end. The move command is not counted here, as the agent holds it apart as
  // its main command.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], static_cast<const gamelib::AnimPhysCommand*>(player->LookAtCommand())) << "look-at first";
  EXPECT_EQ(listed[1], weapons);
  EXPECT_EQ(player->LookAtCommand()->InputController(), &player->InputController());
  const HumanCommandMove* const move = AsHumanCommandMove(player->Agent()->MainCommand());
  ASSERT_NE(move, nullptr) << "the player walks: the move command is its main command";
  EXPECT_EQ(move->InputController(), &player->InputController());
  EXPECT_EQ(&weapons->Owner(), player.Get());
  // Both angles start at the marker kNoAim, so a first aim of 0 can be told from no aim.
  EXPECT_EQ(weapons->LastAimY(), VornPlayerHumanCommandWeapons::kNoAim) << "no aim sent yet";
  EXPECT_EQ(weapons->LastAimX(), VornPlayerHumanCommandWeapons::kNoAim);

  EXPECT_EQ(player->RecordedStateLength(), 0u);
  EXPECT_FALSE(player->LastStepWasFull());
  EXPECT_EQ(player->Shadow(), nullptr);
}

TEST_F(VornPlayerTest,
       TheSampleGraphBindsBothVariablesAndAGraphlessTypeMakesAPlayerWithoutCommands) {
  Ref<VornPlayer> player = MakePlayer();
  // The lookup by name gives kAnimPhysNoVariable when the graph lacks the variable, so a
  // difference from it means the variable was bound.
  EXPECT_NE(player->InjuredVariable(), gamelib::kAnimPhysNoVariable);
  EXPECT_NE(player->ExhaustionVariable(), gamelib::kAnimPhysNoVariable);
  EXPECT_EQ(LinesSaying("Injured"), 0u)
      << "the sample's graph has the variable the player looks up";

  Ref<VornPlayer> graphless = MakePlayer("GraphlessPlayer");
  // Without a graph there is no agent, and without an agent no weapons command, so callers have to
  // expect null from both. The 60 Hz period does not depend on the graph.
  EXPECT_EQ(graphless->Agent(), nullptr);
  EXPECT_EQ(graphless->WeaponsCommand(), nullptr);
  EXPECT_FLOAT_EQ(graphless->SimulationPrecision(), 1.0f / 60.0f);
}

TEST_F(VornPlayerTest, TheHandlersAreFoundInTheScriptClassAndItsBases) {
  // Declared first so that it is destroyed last: the compiled module and the players made from its
  // classes go before the context they live in.
  PlayerScriptContext scripts;
  zrn::ScriptContext& context = scripts.context;
  const zrn::test::CompiledModule compiled = zrn::test::CompileSource(context, nullptr, {{"player.c", kPlayerScripts}});
  ASSERT_NE(compiled.module, nullptr);
  struct Case {
    const char* className;
    bool command;
    bool camera;
  };
  // DerivedPlayer declares just CameraHandler, so its command handler can come from PlayerBase
  // alone. NoHandlers has a method of another name, which must not be taken for a handler.
  for (const Case& c : {Case{"PlayerBase", true, false}, Case{"DerivedPlayer", true, true},
                        Case{"NoHandlers", false, false}}) {
    const zrn::Class* const cls = compiled.module->FindClass(c.className, false);
    ASSERT_NE(cls, nullptr) << c.className;
    Ref<VornPlayer> player = MakePlayer("GraphPlayer", cls);
    EXPECT_EQ(player->CommandHandler() != VornPlayer::kNoHandler, c.command) << c.className;
    EXPECT_EQ(player->CameraHandler() != VornPlayer::kNoHandler, c.camera) << c.className;
  }
  Ref<VornPlayer> classless = MakePlayer();
  EXPECT_EQ(classless->CommandHandler(), VornPlayer::kNoHandler);
}

TEST_F(VornPlayerTest, ThePlayerTypeRunsItsCreationFunctionOrSaysItIsMissingAndStartsWithNoCameras) {
  auto* const type = dynamic_cast<VornPlayerType*>(Kind("GraphPlayer"));
  ASSERT_NE(type, nullptr) << "\"vornplayer\" makes a player type";
  // Three classes use "vornplayer", yet one line is expected: a type is made when it is first
  // asked for, and so far that is GraphPlayer alone.
  EXPECT_EQ(LinesSaying("VornPlayerType create funtion: VornPlayerTypeCreate not found"), 1u);
  EXPECT_EQ(type->CameraCreators().Count(), 0);
  EXPECT_EQ(type->CameraCreators().Find(0), nullptr);

  CountingTypeScripts scripts;
  InstallVornPlayerTypeScripts(&scripts);
  // The scripts have to be installed before this first request, because the creation function runs
  // while the type is being made. GraphPlayer's type exists already and is not created again,
  // which leaves the count at 1.
  ASSERT_NE(dynamic_cast<VornPlayerType*>(Kind("LaterPlayer")), nullptr);
  EXPECT_EQ(scripts.calls, 1);
  EXPECT_EQ(scripts.lastCreatorCount, 0) << "the table is empty before the scripts see it";
  EXPECT_EQ(LinesSaying("VornPlayerTypeCreate not found"), 1u) << "no new line when the function ran";
}

TEST_F(VornPlayerTest, OnlyHumanAndPlayerSimulationsMakePlayerCharactersAndTheTypeTestTellsThem) {
  struct Case {
    const char* className;
    bool player;
  };
  // "humantemp" makes a player character as "vornplayer" does, while "soldier" makes a plain one
  // that fits in the same block of memory. All three are Soldiers, which the cast below relies on.
  for (const Case& c : {Case{"GraphPlayer", true}, Case{"PlainHuman", true}, Case{"PlainSoldier", false}}) {
    // The script host hands the factory raw memory of the native size and
    // destroys the object in place.
    void* const memory = ::operator new(kVornPlayerNativeSize);
    zrn::Instance* const made = ConstructVornPlayerInPlace(memory, Kind(c.className), true, CreationRecord{});
    Soldier* const soldier = static_cast<Soldier*>(made);
    EXPECT_EQ(soldier->IsVornPlayer(), c.player) << c.className;
    EXPECT_EQ(CastToVornPlayer(soldier) != nullptr, c.player) << c.className;
    EXPECT_TRUE(soldier->IsKindOf(NetworkObjectKind::Man)) << c.className;
    // The memory came from a bare operator new, so the destructor is called by hand first and the
    // raw block released after it. A delete expression would not match how the object was made.
    soldier->~Soldier();
    ::operator delete(memory);
  }
  Object* const direct = Kind("GraphPlayer")->CreateObject(true, CreationRecord{});
  ASSERT_NE(direct, nullptr);
  // The Ref takes hold of the new object so that it is let go at the end of the test, even when a
  // later check fails.
  Ref<Object> owned(direct);
  EXPECT_NE(CastToVornPlayer(static_cast<Entity*>(direct)), nullptr) << "without scripts the type makes one directly";
  // The type test takes null and answers null, so callers need no check of their own before it.
  EXPECT_EQ(CastToVornPlayer(static_cast<Entity*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace vorn_player_test
