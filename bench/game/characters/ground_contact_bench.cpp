// Two steps every character runs every frame, each beside its peer in one
// run. The ground test (Man::GroundTest: the contacts, the step-down limit,
// the surface, the swimming rules and the legs' tilt) of 1,000 character
// states on the sample island's terrain and its bridge deck's roadway,
// beside the bare contact query (Landscape::CharacterGroundCollision) for
// the same states: the figure to read is test / query. And the aim step of
// 1,000 soldiers following a moving wanted aim (which refreshes their aim
// adjustments every step), and once their aims have settled, each beside a
// plain loop that clamps and sets the same members of the same soldiers:
// aim / loop; beside a plain loop that also reads the move's limit and
// steps the look; and beside one that does everything the aim step must
// (the dead check, the look and head kept in their limits, the aim
// adjustments asked for when the aim or the look moved).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/head_limits.h"
#include "game/characters/moves/move_info_man.h"
#include "game/characters/moves/moves_type_man.h"
#include "game/characters/soldier/soldier.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "models/shape_bank.h"
#include "src/base_world/base_world.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"
#include "tools/world_builder/world_description.h"

namespace man_ground_contact_bench {

constexpr int kCharacters = 1000;

struct IslandScene {
  IslandScene() {
    SetLogsSilenced(true);
    landscape = CreateLandscape(nullptr, nullptr);
    InstallLandscapeObjectSeams(landscape.get());
    for (const char* name : {"bridge_deck", "crate"}) EnterStructure(name);
    std::string error;
    world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"), "sampleisland.json",
                              *landscape, built, error);
    Scenery& scenery = landscape->GetScenery();
    for (int z = 0; z < scenery._landRange; ++z) {
      for (int x = 0; x < scenery._landRange; ++x) {
        if (ObjectListFull* const list = landscape->_objectGrid.Get(x, z)) list->RecomputeBounds();
      }
    }
    const std::string path = (vorn::test::SourceTree() / "data/sample/models/survivor_sample.json").string();
    survivor = model_builder::BuildModelFromFile(path.c_str(), "bench_survivor.p3d", error);
    survivor->bankName = InternedString("bench_survivor.p3d");
    survivor->bankFlags = 2;
    GShapeBank().Names().Add(survivor.Get());
    const std::string text = R"(class CfgVehicles { class BenchSurvivor { scope = 2; simulation = "soldier";
      model = "bench_survivor"; minGunElev = -60; maxGunElev = 60; minGunTurnAI = -30; maxGunTurnAI = 30; }; };)";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    config.ParseStream(in);
    const ParamEntryPtr entry = config.FindEntry("CfgVehicles")->FindEntry("BenchSurvivor");
    type = Ref<ManType>(new ManType(entry));
    type->EntityType::Load(entry, "bench_survivor.p3d");
    type->minGunElev = -1.0f;
    type->maxGunElev = 1.0f;
    type->minGunTurnAI = -0.5f;
    type->maxGunTurnAI = 0.5f;
    type->AddShapeUse();
    // The states: nine in ten on open ground over the island, one in ten
    // on the bridge deck's roadway, each with its feet on what it stands on.
    soldier = NewSoldier();
    const Vector3 feet = soldier->GetLandContactOffset();
    std::mt19937 random(17);
    std::uniform_real_distribution<float> across(150.0f, 650.0f);
    std::uniform_real_distribution<float> deck(372.0f, 388.0f);
    for (int i = 0; i < kCharacters; ++i) {
      Vector3 at;
      if (i % 10 == 0) {
        at = Vector3(deck(random), 0.0f, 470.0f);
        at.y = landscape->RoadSurfaceY(Vector3(at.x, 60.0f, at.z), nullptr, nullptr, nullptr, 0, nullptr, nullptr);
      } else {
        at = Vector3(across(random), 0.0f, across(random));
        at.y = landscape->SurfaceY(at.x, at.z);
      }
      states.emplace_back(std::make_unique<ManVisualState>(soldier->ManState()));
      states.back()->SetPosition(at - feet);
    }
    for (int i = 0; i < kCharacters; ++i) aimers.push_back(NewSoldier());
  }
  ~IslandScene() {
    aimers.clear();
    soldier = nullptr;
    InstallLandscapeObjectSeams(nullptr);
  }
  Ref<Soldier> NewSoldier() { return Ref<Soldier>(static_cast<Soldier*>(CreateSoldier(*type, true, CreationRecord{}))); }
  void EnterStructure(const char* name) {
    const std::string path = (vorn::test::SourceTree() / "data/sample/models" / (std::string(name) + ".json")).string();
    const std::string key = std::string("structures\\") + name + ".p3d";
    std::string error;
    Ref<LODShape> model = model_builder::BuildModelFromFile(path.c_str(), key.c_str(), error);
    model->bankName = InternedString(key.c_str());
    model->bankFlags = 0;
    GShapeBank().Names().Add(model.Get());
    models.push_back(model);
  }

  LandscapeHandle landscape;
  world_builder::BuiltWorld built;
  std::vector<Ref<LODShape>> models;
  Ref<LODShape> survivor;
  ParamFile config;
  Ref<ManType> type;
  Ref<Soldier> soldier;
  std::vector<std::unique_ptr<ManVisualState>> states;
  std::vector<Ref<Soldier>> aimers;
};

IslandScene& TheIsland() {
  static IslandScene* const scene = new IslandScene();
  return *scene;
}

void BM_GroundTest(benchmark::State& state) {
  IslandScene& scene = TheIsland();
  int64_t onLand = 0;
  for (auto _ : state) {
    for (const std::unique_ptr<ManVisualState>& candidate : scene.states) {
      scene.soldier->GroundTest(*candidate, 0.0f, 0.05f, true);
      onLand += scene.soldier->IsOnLand() ? 1 : 0;
    }
  }
  state.counters["onLand"] =
      benchmark::Counter(static_cast<double>(onLand) / kCharacters, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_BareGroundContacts(benchmark::State& state) {
  IslandScene& scene = TheIsland();
  int64_t touching = 0;
  std::vector<GroundTouch> touches;
  for (auto _ : state) {
    for (const std::unique_ptr<ManVisualState>& candidate : scene.states) {
      touches.clear();
      scene.landscape->CharacterGroundCollision(touches, *scene.soldier, *candidate, 0.5f);
      touching += touches.empty() ? 0 : 1;
    }
  }
  state.counters["onLand"] =
      benchmark::Counter(static_cast<double>(touching) / kCharacters, benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

// Every step each soldier wants a new aim, half a radian beyond its limits
// now and then.
void NextWanted(IslandScene& scene, int64_t step) {
  for (size_t i = 0; i < scene.aimers.size(); ++i) {
    Soldier& soldier = *scene.aimers[i];
    const float phase = static_cast<float>((step + static_cast<int64_t>(i)) % 64) / 64.0f;
    soldier.gunXRotWanted = 3.0f * phase - 1.5f;
    soldier.gunYRotWanted = 1.5f - 3.0f * phase;
  }
}

void BM_AimStep(benchmark::State& state) {
  IslandScene& scene = TheIsland();
  int64_t step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NextWanted(scene, step++);
    state.ResumeTiming();
    for (const Ref<Soldier>& soldier : scene.aimers) soldier->AimStep(0.05f, false);
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_PlainClampLoop(benchmark::State& state) {
  IslandScene& scene = TheIsland();
  const ManType& type = *scene.type;
  int64_t step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NextWanted(scene, step++);
    state.ResumeTiming();
    for (const Ref<Soldier>& soldier : scene.aimers) {
      Soldier& s = *soldier;
      s.gunXRot = std::clamp(s.gunXRotWanted, type.minGunElev, type.maxGunElev);
      s.gunYRot = std::clamp(s.gunYRotWanted, type.minGunTurnAI, type.maxGunTurnAI);
      s.aimLagX = s.gunXRot;
      s.aimLagY = s.gunYRot;
      benchmark::DoNotOptimize(s.gunXRot);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

// The same steps once every aim has settled: what the aim step costs a
// character whose wanted aim did not move.
void BM_AimStepSettled(benchmark::State& state) {
  IslandScene& scene = TheIsland();
  NextWanted(scene, 7);
  for (const Ref<Soldier>& soldier : scene.aimers) soldier->AimStep(0.05f, false);
  for (auto _ : state) {
    for (const Ref<Soldier>& soldier : scene.aimers) soldier->AimStep(0.05f, false);
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_PlainClampLoopSettled(benchmark::State& state) {
  IslandScene& scene = TheIsland();
  const ManType& type = *scene.type;
  NextWanted(scene, 7);
  for (auto _ : state) {
    for (const Ref<Soldier>& soldier : scene.aimers) {
      Soldier& s = *soldier;
      s.gunXRot = std::clamp(s.gunXRotWanted, type.minGunElev, type.maxGunElev);
      s.gunYRot = std::clamp(s.gunYRotWanted, type.minGunTurnAI, type.maxGunTurnAI);
      benchmark::DoNotOptimize(s.gunXRot);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

// The plain loops above leave out what the aim step must also do each
// step: read the current move's gun limit from the character's moves
// state, and step the look toward its wanted rotation with the head
// following it. This peer does those too, in plain code over the same
// soldiers' members.
int64_t PlainAimAndLook(IslandScene& scene) {
  const ManType& type = *scene.type;
  int64_t changed = 0;
  for (const Ref<Soldier>& soldier : scene.aimers) {
    Soldier& s = *soldier;
    // Without a moves type every move's gun limit is the whole range; the
    // moves are read all the same, as the step reads them to find it.
    const MoveState& moves = s.ManState().movesState;
    benchmark::DoNotOptimize(moves.primary.move);
    benchmark::DoNotOptimize(moves.primaryFactor);
    const float limit = 1.0f;
    const float x = std::clamp(s.gunXRotWanted, limit * type.minGunElev, limit * type.maxGunElev);
    const float y =
        std::clamp(s.gunYRotWanted, limit * type.minGunTurnAI, limit * type.maxGunTurnAI);
    const bool aimMoved = x != s.gunXRot || y != s.gunYRot;
    s.gunXRot = s.aimLagX = x;
    s.gunYRot = s.aimLagY = y;
    const float wantedYaw = s.lookYRotWanted + s.headYRotWantedCont + s.headYRotWantedPan;
    const float wantedPitch = s.lookXRotWanted + s.headXRotWantedCont;
    const bool lookMoved = wantedYaw != s.lookYRot || wantedPitch != s.lookXRot;
    s.lookYRot = s.headYRot = wantedYaw;
    s.lookXRot = s.headXRot = wantedPitch;
    changed += aimMoved || lookMoved ? 1 : 0;
  }
  return changed;
}

// What the loop above still leaves out: a dead character looks straight
// ahead, the look and the head stay within the type's head ellipse and
// the head within the AI's turn range, and a character whose aim or look
// moved asks for new aim adjustments (without moves, at no axis points).
void PlainIntoEllipse(const HeadLimits& limits, float& pitch, float& yaw) {
  if (pitch == 0.0f && yaw == 0.0f) return;
  constexpr float kRadians = 0.017453292f;
  const float yawAxis =
      (yaw >= limits.initAngleY * kRadians ? limits.maxAngleY : limits.minAngleY) * kRadians;
  const float pitchAxis =
      (pitch >= limits.initAngleX * kRadians ? limits.maxAngleX : limits.minAngleX) * kRadians;
  const float s = yaw * yaw / (yawAxis != 0.0f ? yawAxis * yawAxis : 1.0f) +
                  pitch * pitch / (pitchAxis != 0.0f ? pitchAxis * pitchAxis : 1.0f);
  if (s <= 1.0f) return;
  const float scale = std::sqrt(1.0f / s);
  yaw *= scale;
  pitch *= scale;
}

// The gun limit of the move and, while they blend, its partner, each
// looked up in the type's moves (the whole range where a move has none).
float PlainGunLimit(const ManType& type, const MoveState& moves) {
  const MovesTypeMan* const movesType = type.moveType.Get();
  const auto of = [&](int32_t move) {
    const MoveInfoMan* const info =
        movesType != nullptr ? movesType->GetManMoveInfo(move) : nullptr;
    return info != nullptr ? info->limitGunMovement : 1.0f;
  };
  const float current = of(moves.primary.move);
  if (moves.primaryFactor >= 0.999999f) return current;
  return (1.0f - moves.primaryFactor) * of(moves.secondary.move) + moves.primaryFactor * current;
}

int64_t PlainAimLookAndAdjust(IslandScene& scene) {
  const ManType& type = *scene.type;
  int64_t changed = 0;
  for (const Ref<Soldier>& soldier : scene.aimers) {
    Soldier& s = *soldier;
    ManVisualState& visual = s.ManState();
    const float limit = PlainGunLimit(type, visual.movesState);
    const float x = std::clamp(s.gunXRotWanted, limit * type.minGunElev, limit * type.maxGunElev);
    const float y =
        std::clamp(s.gunYRotWanted, limit * type.minGunTurnAI, limit * type.maxGunTurnAI);
    const bool aimMoved = x != s.gunXRot || y != s.gunYRot;
    s.gunXRot = s.aimLagX = x;
    s.gunYRot = s.aimLagY = y;
    const bool dead = s.IsDead();
    const float wantedYaw =
        dead ? 0.0f : s.lookYRotWanted + s.headYRotWantedCont + s.headYRotWantedPan;
    const float wantedPitch = dead ? 0.0f : s.lookXRotWanted + s.headXRotWantedCont;
    const bool lookMoved = wantedYaw != s.lookYRot || wantedPitch != s.lookXRot;
    s.lookYRot = s.headYRot = wantedYaw;
    s.lookXRot = s.headXRot = wantedPitch;
    PlainIntoEllipse(type.headLimits, s.lookXRot, s.lookYRot);
    PlainIntoEllipse(type.headLimits, s.headXRot, s.headYRot);
    s.headYRot = std::clamp(s.headYRot, type.minHeadTurnAI,
                            std::max(type.minHeadTurnAI, type.maxHeadTurnAI));
    if (aimMoved || lookMoved) {
      visual.aimAdjustments.Request(
          {s.gunXRot, s.gunYRot, s.recoilOffsetZ, s.headXRot, s.headYRot, s.lookXRot, s.lookYRot},
          ManAimAdjustments::Axes{});
      ++changed;
    }
  }
  return changed;
}

void BM_PlainAimLookAndAdjustLoop(benchmark::State& state) {
  IslandScene& scene = TheIsland();
  int64_t step = 0;
  int64_t changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NextWanted(scene, step++);
    state.ResumeTiming();
    changed += PlainAimLookAndAdjust(scene);
  }
  benchmark::DoNotOptimize(changed);
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_PlainAimLookAndAdjustLoopSettled(benchmark::State& state) {
  IslandScene& scene = TheIsland();
  NextWanted(scene, 7);
  int64_t changed = 0;
  for (auto _ : state) changed += PlainAimLookAndAdjust(scene);
  benchmark::DoNotOptimize(changed);
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_PlainAimAndLookLoop(benchmark::State& state) {
  IslandScene& scene = TheIsland();
  int64_t step = 0;
  int64_t changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NextWanted(scene, step++);
    state.ResumeTiming();
    changed += PlainAimAndLook(scene);
  }
  benchmark::DoNotOptimize(changed);
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_PlainAimAndLookLoopSettled(benchmark::State& state) {
  IslandScene& scene = TheIsland();
  NextWanted(scene, 7);
  int64_t changed = 0;
  for (auto _ : state) changed += PlainAimAndLook(scene);
  benchmark::DoNotOptimize(changed);
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

BENCHMARK(BM_GroundTest);
BENCHMARK(BM_BareGroundContacts);
BENCHMARK(BM_AimStep);
BENCHMARK(BM_PlainClampLoop);
BENCHMARK(BM_AimStepSettled);
BENCHMARK(BM_PlainClampLoopSettled);
BENCHMARK(BM_PlainAimAndLookLoop);
BENCHMARK(BM_PlainAimAndLookLoopSettled);
BENCHMARK(BM_PlainAimLookAndAdjustLoop);
BENCHMARK(BM_PlainAimLookAndAdjustLoopSettled);

}  // namespace man_ground_contact_bench
