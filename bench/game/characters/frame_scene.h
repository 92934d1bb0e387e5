#pragma once
// The characters of a 60 Hz server frame on the sample island: 100 players
// of the sample's player graph on their controllers, each stepped every
// frame by its player's input (walking forward), and N light AI characters
// of the sample infected's graph standing in rings of 10 to 900 m about
// them (half walking), each stepped at the periods the level-of-detail pass
// gives it, then the physics world's step. The frame benchmarks share it.

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/game/characters/light_ai_ring_crowd.h"
#include "game/characters/input_actions.h"
#include "game/characters/player/vorn_player.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "landscape/landscape.h"
#include "network/manager/network_input.h"
#include "src/base_world/base_world.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/physics_character_ctrl.h"
#include "src/physics/physics_world.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/game/characters/light_ai/light_ai_graph_scene.h"
#include "tests/game/characters/player/walking_player_world.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/support/source_tree.h"
#include "tools/world_builder/world_description.h"

namespace frame_cost_bench {

using light_ai_ring_crowd::Clock;
using light_ai_ring_crowd::RingPlace;
using light_ai_ring_crowd::SpeedBrains;
using walking_player_test::WalkingPlayerWorld;

inline constexpr int32_t kPlayers = 100;
inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr int32_t kRecordedFrames = 60;
inline constexpr float kSchedulerPeriod = 2.0f;
inline const Vector3 kCentre(400.0f, 0.0f, 400.0f);

inline constexpr const char* kFramePlayerClass = R"(
    class FramePlayer: ManBase { simulation = "vornplayer"; model = "test\frame_player";
      class ZRNAnimSys { graphName = "player.agr"; startNode = "Player"; defaultInstance = "Anims/human/player.asi";
                         meshObject = "meshes/figure.xob"; }; };
)";

struct FrameAnimScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType warm;
};

class FrameScene final : protected FrameAnimScene, public light_ai_test::LightAITest {
 public:
  explicit FrameScene(int32_t lightAI) {
    scene.LoadPlayerType(warm);
    InstallLightAIBrains(&speedBrains_);
    EnterSurvivorModel("test\\frame_player");
    UseLightAIClasses(kFramePlayerClass);
    TypeOf("Driven").animGraph = graph_;
    landscape_ = CreateLandscape(nullptr, nullptr);
    InstallLandscapeObjectSeams(landscape_.get());
    std::string error;
    world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"),
                              "sampleisland.json", *landscape_, built_, error);
    // The terrain's body takes the first material type: without it the
    // island has no ground and every character falls through it.
    zrn::test::LoadTestMaterials(physics_);
    landscape_->InstallPhysicsWorld(physics_.CreateWorld(""));
    world_ = landscape_->GetPhysicsWorld();
    auto* const playerType = static_cast<HumanType*>(BoundType("FramePlayer"));
    for (int32_t i = 0; i < kPlayers; ++i) {
      Ref<VornPlayer> player(new VornPlayer(*playerType, true, CreationRecord{}, nullptr));
      player->SetTransform(OnGround(kCentre + Vector3(static_cast<float>(i % 10) * 3.0f, 0.0f,
                                                      static_cast<float>(i / 10) * 3.0f)));
      player->CreateCharacterController(*world_, landscape_.get());
      player->SetRemotePlayer(2 + i);
      players_.push_back(player);
    }
    for (int32_t i = 0; i < lightAI; ++i) {
      Ref<LightAI> infected = Make("Driven");
      infected->SetTransform(OnGround(RingPlace(kCentre, i)));
      infected->CreateAIAgent();
      // The test class has no model, so no move shapes: the bench gives
      // it the infected's body controller of a capsule on their layer.
      zrn::CharacterParameters parameters;
      parameters.shapes = zrn::CharacterShapeSet{&capsule_, &capsule_, 0.4f};
      parameters.layerMask = LightAI::kControllerLayerMask;
      parameters.mass = 80.0f;
      infected->characterController = world_->CreateCharacterController(
          infected.Get(), infected->GetTransform(), &parameters, false);
      infected_.push_back(infected);
      clocks_.emplace_back();
    }
    Schedule();
    Record();
  }
  ~FrameScene() override {
    infected_.clear();
    players_.clear();
    TypeOf("Driven").animGraph = nullptr;
    InstallLightAIBrains(&brains_);
    landscape_->ReleasePhysicsWorld();
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape_.get());
    built_.objects.reset();
    landscape_.reset();
  }
  void TestBody() override {}

  bool Ready() const {
    if (!graph_->Loaded() || world_ == nullptr) return false;
    for (const Ref<VornPlayer>& player : players_)
      if (player->Agent() == nullptr || player->Agent()->Controller() == nullptr) return false;
    for (const Ref<LightAI>& infected : infected_)
      if (infected->characterController == nullptr) return false;
    return true;
  }

  // One frame of the characters' own steps, then the physics world.
  void CharactersFrame() {
    StepCharacters();
    world_->Advance(kFrame);
  }

  // The characters' own steps of one frame, without the physics world's.
  void StepCharacters() {
    schedulerClock_ += kFrame;
    if (schedulerClock_ >= kSchedulerPeriod) {
      schedulerClock_ = 0.0f;
      Schedule();
    }
    for (const Ref<VornPlayer>& player : players_) player->Step(kFrame, true);
    for (size_t i = 0; i < infected_.size(); ++i) {
      LightAI& infected = *infected_[i];
      Clock& clock = clocks_[i];
      clock.simulation += kFrame;
      clock.ai += kFrame;
      if (clock.simulation >= infected.SimulationPrecision()) {
        infected.Simulate(clock.simulation, 0);
        clock.simulation = 0.0f;
      }
      if (clock.ai >= infected.SimulationPrecisionAI()) {
        infected.SimulateAI(clock.ai, 0);
        clock.ai = 0.0f;
      }
    }
  }

  zrn::PhysicsWorld& Physics() const { return *world_; }
  const Landscape& Island() const { return *landscape_; }
  const std::vector<Ref<VornPlayer>>& Players() const { return players_; }
  const std::vector<Ref<LightAI>>& LightAICharacters() const { return infected_; }

  // The same frame with every character's step a plain move of its
  // controller by the recorded displacement of its step.
  void PlainFrame() {
    const size_t frame = plainFrame_++ % kRecordedFrames;
    for (Mover& mover : movers_) {
      const Vector3& displacement = mover.displacements[frame];
      if (!mover.steps[frame]) continue;
      Matrix4 transform = mover.controller->GetTransform();
      transform.position += displacement;
      benchmark::DoNotOptimize(mover.controller->Move(transform));
    }
    world_->Advance(kFrame);
  }

 private:
  // A character's controller and what its steps did in the recorded second.
  struct Mover {
    zrn::PhysicsCharacterCtrl* controller = nullptr;
    std::vector<Vector3> displacements;
    std::vector<bool> steps;
  };

  Matrix4 OnGround(Vector3 at) const {
    at.y = landscape_->SurfaceY(at.x, at.z);
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    return placed;
  }

  // The level-of-detail pass over the players' clusters: a player within
  // 15 m of a cluster's point moves it halfway to itself.
  void Schedule() {
    std::vector<Vector3> points;
    for (const Ref<VornPlayer>& player : players_) {
      const Vector3 at = player->GetTransform().position;
      bool joined = false;
      for (Vector3& point : points) {
        if ((point - at).SquaredSize() >= 225.0f) continue;
        point = (point + at) * 0.5f;
        joined = true;
        break;
      }
      if (!joined) points.push_back(at);
    }
    for (const Ref<LightAI>& infected : infected_) {
      float nearest = 3.4e38f;
      for (const Vector3& point : points)
        nearest = std::min(nearest, (infected->ManState().Position() - point).SquaredSize());
      const bool awake = infected->UpdateSimulationLOD(nearest);
      if (awake && infected->IsAsleep()) infected->WakeUp();
      if (!awake && !infected->IsAsleep()) infected->FallAsleep();
    }
  }

  // A second of the characters' frames, each character's displacement per
  // frame kept for the plain loop; the characters then go on from there.
  void Record() {
    for (const Ref<VornPlayer>& player : players_)
      movers_.push_back({player->Agent()->Controller(), {}, {}});
    for (const Ref<LightAI>& infected : infected_)
      movers_.push_back({infected->characterController, {}, {}});
    for (int32_t frame = 0; frame < kRecordedFrames; ++frame) {
      std::vector<Vector3> before;
      std::vector<Clock> clocksBefore = clocks_;
      for (const Mover& mover : movers_)
        before.push_back(mover.controller != nullptr ? mover.controller->GetTransform().position
                                                     : Vector3());
      CharactersFrame();
      for (size_t i = 0; i < movers_.size(); ++i) {
        Mover& mover = movers_[i];
        const Vector3 after =
            mover.controller != nullptr ? mover.controller->GetTransform().position : Vector3();
        mover.displacements.push_back(after - before[i]);
        // A player steps every frame; a light AI character when its clock
        // ran over its period (which set the clock back).
        const size_t light = i - static_cast<size_t>(kPlayers);
        if (i < static_cast<size_t>(kPlayers)) {
          const Vector3 moved = after - before[i];
          playerMetres_ += std::hypot(moved.x, moved.z) / kPlayers;
          playerClimb_ += std::fabs(moved.y) / kPlayers;
        }
        mover.steps.push_back(
            mover.controller != nullptr &&
            (i < static_cast<size_t>(kPlayers) ||
             clocks_[light].simulation < clocksBefore[light].simulation + kFrame * 0.5f));
      }
    }
  }

  SpeedBrains speedBrains_;
  WalkingPlayerWorld walking_;
  zrn::test::TestMaterialTypes materialTypes_;
  Ref<light_ai_graph_scene::InfectedGraph> graph_{new light_ai_graph_scene::InfectedGraph};
  zrn::BulletManager physics_;
  btCapsuleShape capsule_{0.3f, 1.2f};
  LandscapeHandle landscape_;
  world_builder::BuiltWorld built_;
  zrn::PhysicsWorld* world_ = nullptr;
  std::vector<Ref<VornPlayer>> players_;
  std::vector<Ref<LightAI>> infected_;
  std::vector<Clock> clocks_;
  std::vector<Mover> movers_;
  float schedulerClock_ = 0.0f;
  size_t plainFrame_ = 0;
  float playerMetres_ = 0.0f;
  float playerClimb_ = 0.0f;

 public:
  // How far a player walked over the ground in the recorded second, on
  // average.
  float PlayerMetres() const { return playerMetres_; }
  // How far a player rose and fell in it, on average: the island's slopes
  // only, for players that walk on its ground.
  float PlayerClimb() const { return playerClimb_; }
};

}  // namespace frame_cost_bench
