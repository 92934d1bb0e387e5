// The player character's frame: the recorded state replayed only by a full
// step after animation-only ones, a state too large to record (said once,
// no replay after), the script's "CommandHandler" with the main command,
// the missing "CameraHandler" said once, the update marks; and the World's
// stepping: an input step is one full step, a World pass after one runs
// nothing, a pass without one runs one animation-only step, and the AI
// pass leaves a player character alone.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/characters/animphys/anim_phys_human_commands.h"
#include "game/characters/player/vorn_player.h"
#include "network/manager/input_steppable.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "src/system/streams.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/src/physics/support/character_scene.h"
#include "tests/src/script/support/compile_source.h"

namespace vorn_player_step_test {
namespace {

constexpr const char* kStepClasses = R"(
    class StepPlayer: ManBase { simulation = "vornplayer"; model = "test\step_player";
      class ZRNAnimSys { graphName = "player.agr"; startNode = "Player"; defaultInstance = "Anims/human/player.asi";
                         meshObject = "meshes/figure.xob"; }; };
)";

struct StepScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType warm;
};

// A player character whose steps, update marks and (when asked) oversized
// state writes the test sees.
class ObservedPlayer final : public VornPlayer {
 public:
  using VornPlayer::VornPlayer;
  void SimulatePlayerCharacter(float deltaT, bool full) override {
    steps.push_back(full);
    VornPlayer::SimulatePlayerCharacter(deltaT, full);
  }
  void SimulateAI(float deltaT, int32_t precision) override { ++aiSteps; }
  void MarkNetworkDirty(int32_t updateClass) override {
    marks.push_back(updateClass);
    VornPlayer::MarkNetworkDirty(updateClass);
  }
  bool WriteAnimState(zrn::COutputStream& stream) const override {
    if (!oversized) return VornPlayer::WriteAnimState(stream);
    std::vector<unsigned char> bytes(3000, 0);
    return stream.Write(bytes.data(), bytes.size()) == bytes.size();
  }
  void SendBacktrackingState(int32_t player) override { backtrackingSentTo.push_back(player); }
  // The camera the weapon command aims by, when the test gives one.
  bool CurrentCameraAngles(float& pitch, float& yaw) const override {
    if (!camera) return VornPlayer::CurrentCameraAngles(pitch, yaw);
    pitch = camera->first;
    yaw = camera->second;
    return true;
  }
  std::optional<std::pair<float, float>> camera;
  std::vector<bool> steps;
  std::vector<int32_t> marks;
  std::vector<int32_t> backtrackingSentTo;
  int aiSteps = 0;
  bool oversized = false;
};

// A main command of a given type, finished or not.
class TypedCommand final : public gamelib::AnimPhysCommand {
 public:
  TypedCommand(gamelib::AnimPhysAgent* agent, uint8_t type) : AnimPhysCommand(agent), type_(type) {}
  uint8_t GetCommandType() const override { return type_; }
  void OnActivate(AnimPhysCommand*) override {}
  bool PreAnimUpdate(const gamelib::AnimPhysPreAnimInfo&) override { return true; }
  void PrePhysUpdate(const gamelib::AnimPhysPrePhysContext&) override {}
  bool PostPhysUpdate(gamelib::AnimPhysPostPhysContext&) override { return true; }

 private:
  uint8_t type_;
};

struct HandlerCall {
  int32_t handler;
  float dt;
  int32_t type;
  bool finished;
};

class RecordingScriptCalls final : public VornPlayerScriptCalls {
 public:
  void CallCommandHandler(VornPlayer&, int32_t handler, float dt, int32_t type, bool finished) override {
    calls.push_back({handler, dt, type, finished});
  }
  std::vector<HandlerCall> calls;
};

class VornPlayerStepTest : protected StepScene, public man_type_test::ManTypeTest {
 protected:
  VornPlayerStepTest() {
    EXPECT_TRUE(scene.LoadPlayerType(warm));
    EnterSurvivorModel("test\\step_player");
    UseMen(kStepClasses);
  }
  ~VornPlayerStepTest() override { InstallVornPlayerScriptCalls(nullptr); }

  // With a main command, whose state the record holds.
  Ref<ObservedPlayer> MakePlayer(const zrn::Class* cls = nullptr) {
    auto* const type = static_cast<HumanType*>(BoundType("StepPlayer"));
    Ref<ObservedPlayer> player(new ObservedPlayer(*type, true, CreationRecord{}, cls));
    moves_.push_back(std::make_unique<gamelib::AnimPhysCommandHumanMove>(player->Agent()));
    player->Agent()->SetMainCommand(moves_.back().get());
    Place(*player, 0.0f);
    return player;
  }
  static void Place(VornPlayer& player, float x) {
    const Matrix4 placed = zrn::test::Placed(x, 0.0f, 0.0f, 0.0f);
    player.SetTransform(placed);
    player.Agent()->SetTransform(placed);
  }
  // What the agent's own steps do: the agent moves and the character
  // takes its transform.
  static void Drift(VornPlayer& player, float x) {
    const Matrix4 placed = zrn::test::Placed(x, 0.0f, 0.0f, 0.0f);
    player.Agent()->SetTransform(placed);
    player.ApplyAgentTransform(placed);
  }
  static float X(const VornPlayer& player) { return player.GetTransform().position.x; }
  size_t Said(const std::string& text) const { return log.Count(text); }
  size_t Listed(const std::string& text) const {
    size_t said = 0;
    for (const std::string& line : recorder_.Texts(vorn::test::Slot::LstF)) said += line.find(text) != std::string::npos;
    return said;
  }

  static constexpr float kDt = 1.0f / 60.0f;
  std::vector<std::unique_ptr<gamelib::AnimPhysCommandHumanMove>> moves_;
};

TEST_F(VornPlayerStepTest, OnlyAFullStepAfterAnimationOnlyStepsReplaysTheLastFullStepsRecord) {
  struct Case {
    const char* what;
    std::vector<bool> before;  // the steps after the first full one
    bool replays;
  };
  const Case cases[] = {
      {"two full steps", {}, false},
      {"full, animation-only, animation-only, full", {false, false}, true},
      {"full, animation-only, full", {false}, true},
  };
  for (const Case& c : cases) {
    Ref<ObservedPlayer> player = MakePlayer();
    player->Step(kDt, true);
    EXPECT_GT(player->RecordedStateLength(), 0u) << c.what;
    EXPECT_TRUE(player->LastStepWasFull()) << c.what;
    for (const bool full : c.before) player->Step(kDt, full);
    // What the steps since the record did, which a replay undoes.
    Drift(*player, 40.0f);
    player->Step(kDt, true);
    EXPECT_NEAR(X(*player), c.replays ? 0.0f : 40.0f, 1.0f) << c.what;
  }
}

TEST_F(VornPlayerStepTest, APlayerAsMadeRecordsItsMoveCommandsStateAtEveryFullStep) {
  auto* const type = static_cast<HumanType*>(BoundType("StepPlayer"));
  Ref<ObservedPlayer> player(new ObservedPlayer(*type, true, CreationRecord{}, nullptr));
  player->Step(kDt, true);
  EXPECT_GT(player->RecordedStateLength(), 0u);
  EXPECT_EQ(Listed("does not fit"), 0u) << "its main command is the move command, whose state is written";
}

TEST_F(VornPlayerStepTest, APlacementFromOutsideTheStepIsWhereTheNextStepGoesOnFrom) {
  for (const bool move : {false, true}) {
    Ref<ObservedPlayer> player = MakePlayer();
    player->Step(kDt, true);
    // Facing away from where the input's heading had left it.
    const Matrix4 placed = zrn::test::Placed(40.0f, 0.0f, 3.0f, 1.0f);
    // A load or a script's position command sets only the character.
    if (move) {
      player->Move(placed);
    } else {
      player->SetTransform(placed);
    }
    // The animation-only step would have the next full step replay the
    // record from before the placement.
    player->Step(kDt, false);
    player->Step(kDt, true);
    EXPECT_NEAR(X(*player), 40.0f, 1.0f) << (move ? "Move" : "SetTransform");
    Matrix4 agent;
    player->Agent()->GetTransform(agent);
    EXPECT_NEAR(agent.position.x, 40.0f, 1.0f) << (move ? "Move" : "SetTransform");
    // Still facing as placed: a loaded character keeps its stored heading.
    const Vector3 facing = player->GetTransform().orientation.Direction();
    const Vector3 placedFacing = placed.orientation.Direction();
    EXPECT_NEAR(facing.x, placedFacing.x, 1e-4f) << (move ? "Move" : "SetTransform");
    EXPECT_NEAR(facing.z, placedFacing.z, 1e-4f) << (move ? "Move" : "SetTransform");
  }
}

TEST_F(VornPlayerStepTest, AFullStepMarksThePositionUpdateWhenItEndsElsewhereThanTheLastStepsLeftTheCharacter) {
  // A World pass without an input step moves the character on by its
  // animation; the next full step's replay takes it back. The others
  // were sent the moved-on place: without a mark they would keep it.
  struct Case {
    const char* what;
    bool drifted;
    std::vector<int32_t> lastMarks;
  };
  const Case cases[] = {
      {"standing still", false, {0}},
      {"replayed back from an animation-only step's drift", true, {0, NMCUpdatePosition}},
  };
  for (const Case& c : cases) {
    Ref<ObservedPlayer> player = MakePlayer();
    player->Step(kDt, true);
    player->Step(kDt, false);
    if (c.drifted) Drift(*player, 40.0f);
    player->marks.clear();
    player->Step(kDt, true);
    EXPECT_NEAR(X(*player), 0.0f, 1.0f) << c.what;
    EXPECT_EQ(player->marks, c.lastMarks) << c.what;
  }
}

TEST_F(VornPlayerStepTest, AStateTooLargeToRecordIsSaidOnceAndTheStepsGoOnWithoutReplay) {
  Ref<ObservedPlayer> player = MakePlayer();
  player->oversized = true;
  player->Step(kDt, true);
  EXPECT_EQ(player->RecordedStateLength(), 0u);
  player->Step(kDt, false);
  Drift(*player, 40.0f);
  player->Step(kDt, true);
  EXPECT_NEAR(X(*player), 40.0f, 1.0f) << "nothing recorded, nothing replayed";
  player->Step(kDt, true);
  EXPECT_EQ(Listed("does not fit 2048 bytes"), 1u) << "once per character";
  EXPECT_EQ(player->marks, (std::vector<int32_t>{0, 0, 0})) << "each full step marks update class 0";
}

TEST_F(VornPlayerStepTest, AClassWithoutHandlersIsNeverCalledAndItsMissingCameraHandlerIsSaidOnce) {
  Ref<ObservedPlayer> player = MakePlayer();
  RecordingScriptCalls calls;
  InstallVornPlayerScriptCalls(&calls);
  player->Step(kDt, true);
  EXPECT_TRUE(calls.calls.empty()) << "a class without the handler is never called";
  EXPECT_EQ(Listed("has no \"CameraHandler\""), 1u);
  player->Step(kDt, true);
  EXPECT_EQ(Listed("StepPlayer: the script class has no \"CameraHandler\""), 1u) << "said once, naming the class";
}

// The current script context while it lives, gone while still current.
struct StepScriptContext {
  StepScriptContext() : context(held.emplace(zrn::CreateStaticBuffer(1 << 20, false))) {
    zrn::ScriptContext::SetCurrentContext(&context);
  }
  ~StepScriptContext() {
    held.reset();
    zrn::ScriptContext::SetCurrentContext(previous);
  }
  zrn::ScriptContext* previous = zrn::ScriptContext::Current();
  std::optional<zrn::ScriptContext> held;
  zrn::ScriptContext& context;
};

// A script call that moves the character while the full step runs, as the
// step's own animation would.
class MovingScriptCalls final : public VornPlayerScriptCalls {
 public:
  explicit MovingScriptCalls(float x) : x_(x) {}
  void CallCommandHandler(VornPlayer& player, int32_t, float, int32_t, bool) override {
    const Matrix4 placed = zrn::test::Placed(x_, 0.0f, 0.0f, 0.0f);
    player.Agent()->SetTransform(placed);
    player.ApplyAgentTransform(placed);
  }

 private:
  float x_;
};

TEST_F(VornPlayerStepTest, AFullStepEndingWhereAnAnimationOnlyStepHadMovedTheCharacterStillMarksThePositionUpdate) {
  // The last stride of a run: the animation-only step moves the character
  // on unmarked, the next full step replays it back and moves it to the
  // same place. The others were sent where the last full step left it.
  StepScriptContext scripts;
  const zrn::test::CompiledModule compiled = zrn::test::CompileSource(
      scripts.context, nullptr, {{"step.c", "class Handled { void CommandHandler(float dt, int type, bool done) {} };"}});
  ASSERT_NE(compiled.module, nullptr);
  const zrn::Class* const cls = compiled.module->FindClass("Handled", false);
  ASSERT_NE(cls, nullptr);
  Ref<ObservedPlayer> player = MakePlayer(cls);
  player->Step(kDt, true);
  player->Step(kDt, false);
  Drift(*player, 40.0f);
  MovingScriptCalls calls(40.0f);
  InstallVornPlayerScriptCalls(&calls);
  player->marks.clear();
  player->Step(kDt, true);
  EXPECT_NEAR(X(*player), 40.0f, 1.0f);
  EXPECT_EQ(player->marks, (std::vector<int32_t>{0, NMCUpdatePosition}));
}

TEST_F(VornPlayerStepTest, TheCommandHandlerGetsTheStepAndTheMainCommandsTypeAndFinish) {
  StepScriptContext scripts;
  const zrn::test::CompiledModule compiled = zrn::test::CompileSource(
      scripts.context, nullptr, {{"step.c", "class Handled { void CommandHandler(float dt, int type, bool done) {} };"}});
  ASSERT_NE(compiled.module, nullptr);
  const zrn::Class* const cls = compiled.module->FindClass("Handled", false);
  ASSERT_NE(cls, nullptr);
  RecordingScriptCalls calls;
  InstallVornPlayerScriptCalls(&calls);
  {
    Ref<ObservedPlayer> player = MakePlayer(cls);
    TypedCommand finished(player->Agent(), 7);
    finished.SetFlags(gamelib::kAnimPhysCommandFinished);
    player->Agent()->SetMainCommand(&finished);
    player->Step(kDt, true);
    player->Step(kDt, false);
    ASSERT_EQ(calls.calls.size(), 1u) << "only a full step calls it";
    EXPECT_EQ(calls.calls[0].handler, player->CommandHandler());
    EXPECT_FLOAT_EQ(calls.calls[0].dt, kDt);
    EXPECT_EQ(calls.calls[0].type, 7);
    EXPECT_TRUE(calls.calls[0].finished);
    player->Agent()->SetMainCommand(nullptr);
    player->Step(kDt, true);
    EXPECT_EQ(calls.calls.size(), 1u) << "no main command, no call";
  }
}

TEST_F(VornPlayerStepTest, EachReplayedInputStepIsOneFullStepFollowedByTheBacktrackingState) {
  Ref<ObservedPlayer> player = MakePlayer();
  player->SetStepCounter(10);
  SimulateToStep(*player, 13, 7);
  EXPECT_EQ(player->steps, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(player->backtrackingSentTo, (std::vector<int32_t>{7, 7, 7})) << "its controller sends none itself";
  EXPECT_EQ(player->StepCounter(), 13);
}

TEST_F(VornPlayerStepTest, AnInputStepIsOneFullStepAndTheWorldsPassAnimatesOnlyWhenNoneCameSince) {
  Ref<ObservedPlayer> player = MakePlayer();
  player->SimulateStep();  // the input replay's step
  EXPECT_EQ(player->steps, (std::vector<bool>{true}));
  player->SimulateStep(kDt, 0);  // the World's pass
  EXPECT_EQ(player->steps, (std::vector<bool>{true})) << "the pass after an input step runs none";
  player->SimulateStep(kDt, 0);
  EXPECT_EQ(player->steps, (std::vector<bool>{true, false})) << "a pass without one animates";
  player->SimulateStep();
  player->SimulateStep();
  player->SimulateStep(kDt, 0);
  EXPECT_EQ(player->steps, (std::vector<bool>{true, false, true, true}));
  player->SimulateAIOptimized(1.0f, 0);
  EXPECT_EQ(player->aiSteps, 0) << "the AI pass skips a player character";
  player->SimulateAIRest(1.0f, 0);
  EXPECT_EQ(player->aiSteps, 0) << "so does the near list's rest step";
}

// The shots of a player's character leave along its gun, which follows
// where its weapon command aims: a camera pitched up raises the gun, one
// turned aside turns it, and the gun follows each change of aim.
TEST_F(VornPlayerStepTest, TheGunFollowsTheAimOfTheWeaponCommand) {
  const Ref<ObservedPlayer> player = MakePlayer();
  struct Case {
    float pitch;
    float yaw;
  };
  for (const Case aim :
       {Case{0.4f, 0.0f}, Case{-0.3f, 0.0f}, Case{0.0f, 0.25f}, Case{0.2f, -0.2f}}) {
    player->camera = std::make_pair(aim.pitch, aim.yaw);
    for (int step = 0; step < 3; ++step) player->Step(kDt, true);
    const Vector3 gun = player->GetGunDirection().Normalized();
    const Vector3 body = player->GetTransform().orientation.Direction();
    EXPECT_NEAR(std::asin(gun.y), aim.pitch, 0.02f) << aim.pitch << " " << aim.yaw;
    // Turned as the camera's yaw turns its view about the vertical axis.
    Matrix3 byYaw;
    byYaw.SetRotationY(aim.yaw);
    const Vector3 wanted = player->GetTransform().orientation * (byYaw * Vector3(0.0f, 0.0f, 1.0f));
    const float turned =
        std::atan2(body.x * gun.z - body.z * gun.x, body.x * gun.x + body.z * gun.z);
    const float wantedTurn =
        std::atan2(body.x * wanted.z - body.z * wanted.x, body.x * wanted.x + body.z * wanted.z);
    EXPECT_NEAR(turned, wantedTurn, 0.02f) << aim.pitch << " " << aim.yaw;
    EXPECT_NEAR(std::fabs(turned), std::fabs(aim.yaw), 0.02f) << aim.pitch << " " << aim.yaw;
  }
}

}  // namespace
}  // namespace vorn_player_step_test
