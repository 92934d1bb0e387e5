// A character's potential-state check (Man::ValidatePotentialState: the
// world query, the contact groups, the flags, the depth and the push-out)
// beside the bare Landscape::ObjectCollision of the same character in the
// same candidate states, among boxes of 2 m on an object grid. Half of the
// states stand partly inside a box. The figure to read is check / query.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "bench/landscape/object_field.h"
#include "config/param_file.h"
#include "game/characters/soldier/soldier.h"
#include "models/shape_bank.h"
#include "objects/collision_buffer.h"
#include "tools/model_builder/model_builder.h"

namespace man_validate_bench {

constexpr int kCells = 16;
constexpr float kCellSize = 50.0f;
constexpr int kPerCell = 10;
constexpr int kStates = 512;

Ref<LODShape> BoxModel(const char* name, const char* min, const char* max) {
  std::string error;
  const std::string box = std::string(R"({"min": )") + min + R"(, "max": )" + max + R"(, "selection": "component01"})";
  Ref<LODShape> model = model_builder::BuildModel(
      (R"({"levels": [{"resolution": "geometry", "boxes": [)" + box + R"(]}, {"resolution": "firegeometry", "boxes": [)" +
       box + "]}]}")
          .c_str(),
      name, error);
  return model;
}

struct ValidationScene {
  ValidationScene()
      : field(kCells, kCellSize, kPerCell, BoxModel("bench_crate", "[-1, -1, -1]", "[1, 1, 1]"), 1.0f, 11) {
    InstallObjectLandscape(field.landscape.get());
    manModel = BoxModel("bench_man.p3d", "[-0.3, 0, -0.3]", "[0.3, 1.8, 0.3]");
    manModel->bankName = InternedString("bench_man.p3d");
    manModel->bankFlags = 2;
    GShapeBank().Names().Add(manModel.Get());
    const std::string text =
        R"(class CfgVehicles { class BenchSoldier { scope = 2; simulation = "soldier"; model = "bench_man"; }; };)";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    config.ParseStream(in);
    const ParamEntryPtr entry = config.FindEntry("CfgVehicles")->FindEntry("BenchSoldier");
    type = Ref<ManType>(new ManType(entry));
    // The model's name alone: the character's other keys keep their defaults.
    type->EntityType::Load(entry, "bench_man.p3d");
    type->AddShapeUse();
    soldier = Ref<Soldier>(static_cast<Soldier*>(CreateSoldier(*type, true, CreationRecord{})));
    // Every other state beside a box, 0.9 m from its centre (0.4 m inside
    // with the body's 0.3 m), the others in the open between.
    std::uniform_int_distribution<size_t> pick(0, field.objects.size() - 1);
    for (int i = 0; i < kStates; ++i) {
      const Vector3 box = field.objects[pick(field.random)]->GetVisualState().Position();
      const Vector3 at = (i % 2 == 0) ? box + Vector3(0.9f, -1.0f, 0.0f) : box + Vector3(3.5f, -1.0f, 3.5f);
      states.emplace_back(std::make_unique<ManVisualState>(soldier->ManState()));
      states.back()->SetPosition(at);
    }
  }
  ~ValidationScene() {
    soldier = nullptr;
    InstallObjectLandscape(nullptr);
  }

  object_field::ObjectField field;
  Ref<LODShape> manModel;
  ParamFile config;
  Ref<ManType> type;
  Ref<Soldier> soldier;
  std::vector<std::unique_ptr<ManVisualState>> states;
};

ValidationScene& TheScene() {
  static ValidationScene* const scene = new ValidationScene();
  return *scene;
}

void BM_ValidatePotentialState(benchmark::State& state) {
  ValidationScene& scene = TheScene();
  size_t i = 0;
  int64_t deep = 0;
  for (auto _ : state) {
    Vector3 push;
    const float depth = scene.soldier->ValidatePotentialState(*scene.states[i++ % scene.states.size()], true, &push, false);
    deep += depth > 0.0f ? 1 : 0;
    benchmark::DoNotOptimize(push);
  }
  state.counters["inside"] = benchmark::Counter(static_cast<double>(deep), benchmark::Counter::kAvgIterations);
}

void BM_BareObjectCollision(benchmark::State& state) {
  ValidationScene& scene = TheScene();
  size_t i = 0;
  int64_t touched = 0;
  for (auto _ : state) {
    CollisionBuffer contacts;
    scene.field.landscape->ObjectCollision(contacts, *scene.soldier, *scene.states[i++ % scene.states.size()], false,
                                           true);
    touched += contacts.Empty() ? 0 : 1;
    benchmark::DoNotOptimize(contacts.Size());
  }
  state.counters["inside"] = benchmark::Counter(static_cast<double>(touched), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_ValidatePotentialState);
BENCHMARK(BM_BareObjectCollision);

}  // namespace man_validate_bench
