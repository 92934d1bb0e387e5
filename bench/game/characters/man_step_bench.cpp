// The character share of a server frame: 1,000 characters of the sample
// survivor walking the sample island, each stepped by Man::MoveStep (the
// moves advance, the slide and death bookkeeping, the displacement), the
// ground test that stands it on the terrain and Man::BasicSimulation
// (tiredness, metabolism, direct speech, the death move); beside the same
// characters' primary layers advanced by MoveQueue::Advance and a plain
// terrain height query alone. The figure to read is characters / bare; the
// off-ground figure shows what the ground test takes of it. The bare peer
// with contacts asks the landscape the ground test's own contact query in
// place of the height: the peer of a step that must stand bodies on
// roadways and objects, not on the terrain alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "objects/object_network.h"
#include "src/base_world/base_world.h"
#include "tests/entities/person_fixtures.h"
#include "tests/game/characters/animation/man_animation_fixture.h"
#include "tests/support/source_tree.h"
#include "tools/world_builder/world_description.h"

namespace man_step_bench {

constexpr int32_t kCharacters = 1000;
constexpr int32_t kColumns = 40;
constexpr float kSpacing = 3.0f;
constexpr float kFrame = 1.0f / 30.0f;

class WalkScene final : public man_type_test::ManAnimationTest {
 public:
  WalkScene() {
    // The survivor on a standing and a walking move of the upright stance.
    model_ = EnterSurvivorModel("test\\survivor");
    model_view_test::FakeModelView capsule;
    capsule.selections.push_back({InternedString("head_top"), {0}});
    capsule.points.push_back(Vector3(0.0f, 1.8f, 0.0f));
    capsule.components = {1};
    capsules_.models.emplace("capsule.p3d", capsule);
    moveMembers = R"(collisionVertexPattern[] = {"head_top", "feet"}; collisionGeomCompPattern[] = {1, 2};)";
    moveActionMaps = R"(class StandActions: NoActions { upDegree = 10; Default = "Stand"; };)";
    UseMen(std::string("class Survivor: ManBase { model = \"test\\survivor\";") + man_type_test::kAnimationSurvivorLimbs +
               "};",
           R"(class CfgSkeletonParameters { class chain { pivotsModel = "chain.p3d"; }; };)",
           R"(class Stand: Default { file = "anims\stand"; Actions = "StandActions"; };
              class Guarded: Default { file = "anims\guard"; Actions = "StandActions"; duty = 0.3; };)");
    type_ = static_cast<ManType*>(BoundType("Survivor"));
    landscape_ = CreateLandscape(nullptr, nullptr);
    InstallLandscapeObjectSeams(landscape_.get());
    std::string error;
    world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"),
                              "sampleisland.json", *landscape_, built_, error);
    const int32_t walk = type_->moveType->GetMoveId("Guarded");
    for (int32_t i = 0; i < kCharacters; ++i) {
      Ref<man_test::TestMan> man(new man_test::TestMan(*type_));
      man->movesLayer.Reset(man->ManState().movesState, *type_->moveType, MoveRequest(walk));
      const float x = 100.0f + static_cast<float>(i % kColumns) * kSpacing;
      const float z = 100.0f + static_cast<float>(i / kColumns) * kSpacing;
      man->ManState().SetPosition(Vector3(x, landscape_->SurfaceY(x, z), z));
      man->SetObjectContact(false);
      men_.push_back(man);
      moving_.emplace_back(man->ManState());
    }
  }
  ~WalkScene() override {
    men_.clear();
    moving_.clear();
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape_.get());
    built_.objects.reset();
    landscape_.reset();
  }
  void TestBody() override {}

  void StepCharacters() {
    for (size_t i = 0; i < men_.size(); ++i) {
      man_test::TestMan& man = *men_[i];
      ManVisualState& moving = moving_[i];
      float turn = 0.0f;
      man.MoveStep(moving, turn, kFrame, 0);
      man.GroundTest(moving, turn, kFrame, true);
      man.BasicSimulation(kFrame, 0);
    }
  }
  // The two steps the character share names alone, without standing the
  // bodies on the ground: what the ground test adds is the difference.
  void StepCharactersOffGround() {
    for (size_t i = 0; i < men_.size(); ++i) {
      man_test::TestMan& man = *men_[i];
      float turn = 0.0f;
      man.MoveStep(moving_[i], turn, kFrame, 0);
      man.BasicSimulation(kFrame, 0);
    }
  }
  float StepBare() {
    float heights = 0.0f;
    for (size_t i = 0; i < men_.size(); ++i) {
      man_test::TestMan& man = *men_[i];
      MoveStepResult result;
      bool passedEnd = false;
      man.movesLayer.Advance(man.ManState().movesState, *type_->moveType, kFrame, 1.0f, result, passedEnd, false,
                             nullptr);
      const Vector3 at = moving_[i].Position();
      heights += landscape_->SurfaceY(at.x, at.z);
    }
    return heights;
  }
  // The same moves advance with the bare contact query the ground test
  // stands a body on (terrain, roadways and objects under the feet), in
  // place of the terrain height alone.
  size_t StepBareWithContacts() {
    size_t touching = 0;
    for (size_t i = 0; i < men_.size(); ++i) {
      man_test::TestMan& man = *men_[i];
      MoveStepResult result;
      bool passedEnd = false;
      man.movesLayer.Advance(man.ManState().movesState, *type_->moveType, kFrame, 1.0f, result,
                             passedEnd, false, nullptr);
      touches_.clear();
      landscape_->CharacterGroundCollision(touches_, man, moving_[i], 0.5f);
      touching += touches_.empty() ? 0 : 1;
    }
    return touching;
  }
  size_t Count() const { return men_.size(); }
  // How many stand upright: the scene measures living, walking bodies.
  double Upright() const {
    double count = 0.0;
    for (const Ref<man_test::TestMan>& man : men_) count += man->IsDeadPosture() ? 0.0 : 1.0;
    return count;
  }

 private:
  entities_test::InstalledServerNetwork server_;
  LandscapeHandle landscape_;
  world_builder::BuiltWorld built_;
  std::vector<Ref<man_test::TestMan>> men_;
  std::vector<ManVisualState> moving_;
  std::vector<GroundTouch> touches_;
};

void BM_CharactersStepAndUpkeep(benchmark::State& state) {
  WalkScene scene;
  for (auto _ : state) scene.StepCharacters();
  state.counters["characters"] = static_cast<double>(scene.Count());
  state.counters["upright"] = scene.Upright();
}

void BM_CharactersStepAndUpkeepOffGround(benchmark::State& state) {
  WalkScene scene;
  for (auto _ : state) scene.StepCharactersOffGround();
  state.counters["characters"] = static_cast<double>(scene.Count());
}

void BM_BareMovesAdvanceAndHeight(benchmark::State& state) {
  WalkScene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.StepBare());
  state.counters["characters"] = static_cast<double>(scene.Count());
}

void BM_BareMovesAdvanceAndContacts(benchmark::State& state) {
  WalkScene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.StepBareWithContacts());
  state.counters["characters"] = static_cast<double>(scene.Count());
}

BENCHMARK(BM_CharactersStepAndUpkeep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharactersStepAndUpkeepOffGround)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMovesAdvanceAndHeight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareMovesAdvanceAndContacts)->Unit(benchmark::kMillisecond);

}  // namespace man_step_bench
