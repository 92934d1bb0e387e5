// The frame's draw preparation: Scene::DrawPreparation over 10,000 renewed
// entries of 200 models (renewal, face budget, slot groups, level choice
// per bin, the pass lists and their sorts), beside its peer: std::sort of
// the same entries by model, level and area alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "objects/object_variants.h"
#include "scene/draw_passes.h"
#include "scene/scene.h"
#include "scene/sort_object.h"
#include "tests/support/fixed_answer_engine.h"
#include "tools/model_builder/model_builder.h"
#include "world/game_globals.h"
#include "world/world_frame_globals.h"

namespace {

// Times the preparation of a frame's draw lists against a bare sort of the same number of entries.
// Both benchmarks share one Frame, which holds the models, the placed objects and the scene, and
// which renews the scene's draw entries in each iteration while the timer is paused. Only
// DrawPreparation or std::sort runs on the clock.
constexpr int kModels = 200;
constexpr int kEntries = 10000;

// Builds three levels of stacked unit-high boxes, with fewer boxes at each further level. The
// index varies the count: index 0 gives 4, 3 and 2 boxes, index 2 gives 6, 5 and 4.
Ref<LODShape> Model(int index) {
  std::string levels;
  for (int level = 0; level < 3; ++level) {
    std::string boxes;
    for (int box = 0; box < 4 - level + index % 3; ++box) {
      const std::string y = std::to_string(box);
      boxes += std::string(box > 0 ? "," : "") + R"({"min": [-1, )" + y + R"(, -1], "max": [1, )" +
               std::to_string(box + 1) + R"(, 1]})";
    }
    levels += std::string(level > 0 ? "," : "") + R"({"resolution": )" + std::to_string(level + 1) +
              R"(, "boxes": [)" + boxes + "]}";
  }
  std::string error;
  const std::string name = "m" + std::to_string(index) + ".p3d";
  return model_builder::BuildModel(R"({"levels": [)" + levels + "]}", name.c_str(), error);
}

struct Frame {
  Frame() : scene(&engine, SceneSettingsFiles{}) {
    TheGameGlobals().visibility.currentViewDistance = 1000.0f;
    TheGameGlobals().visibility.objectViewDistances = {900.0f, 900.0f, 900.0f, 900.0f};
    TheWorldFrameGlobals().frameCounter = 1;
    Matrix4 placed;
    placed.SetIdentity();
    scene.SetCameraTransform(placed, Vector3{});
    scene.SetCameraPerspective(CameraPerspective{0.1f, 1000.0f, 1.0f, 0.8f, 0.0f});
    for (int i = 0; i < kModels; ++i) models.push_back(Model(i));
    std::mt19937 random(348);
    std::uniform_real_distribution<float> across(-300.0f, 300.0f);
    std::uniform_real_distribution<float> ahead(5.0f, 800.0f);
    for (int i = 0; i < kEntries; ++i) {
      // The models are dealt out in turn, so each one serves 50 objects and neighbouring entries
      // differ in model.
      Ref<Object> object =
          new ObjectPlain(models[static_cast<size_t>(i % kModels)].Get(), CreationRecord{-1, 0});
      Matrix4 at = placed;
      const float z = ahead(random);
      // The sideways spread grows with distance, which keeps the objects in a wedge ahead of the
      // camera: at z 400 x stays within 150, at z 80 within 30.
      at.position = {across(random) * z / 800.0f, 0.0f, z};
      object->SetTransform(at);
      objects.push_back(object);
    }
    Renew();
  }
  // Runs before any member is destroyed, so the entries are dropped while the objects they were
  // made from still exist.
  ~Frame() { scene.ClearDrawObjects(); }
  void Renew() {
    for (const Ref<Object>& object : objects) scene.AddObjectToDraw(*object, -1, 63, false);
  }

  // Must stay ahead of scene, whose constructor is given its address.
  vorn::test::FixedAnswerEngine engine{1024, 768};
  Scene scene;
  std::vector<Ref<LODShape>> models;
  std::vector<Ref<Object>> objects;
  DrawPasses passes;
};

Frame& TheFrame() {
  // Built on the first call and then kept, because the library may run a benchmark function
  // several times and 10,000 objects are slow to set up.
  static Frame frame;
  return frame;
}

void BM_DrawPreparation(benchmark::State& state) {
  Frame& frame = TheFrame();
  for (auto _ : state) {
    state.PauseTiming();
    // The drawing's clearing of the last frame's lists and the insertions
    // belong to other steps of the frame.
    frame.scene.ClearPasses(frame.passes, true);
    frame.Renew();
    state.ResumeTiming();
    frame.scene.DrawPreparation(frame.passes, 0.0f, 0);
    benchmark::DoNotOptimize(frame.passes.List(1).data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DrawPreparation)->Unit(benchmark::kMicrosecond);

// The peer: the same entries sorted by model, level and area.
void BM_SortByModelLevelArea(benchmark::State& state) {
  Frame& frame = TheFrame();
  std::vector<SortObject*> entries;
  for (auto _ : state) {
    state.PauseTiming();
    frame.Renew();
    // Refilled in the scene's order each time; otherwise later rounds would sort an already sorted
    // list.
    entries.clear();
    for (const Ref<SortObject>& entry : frame.scene.DrawObjects()) entries.push_back(entry.Get());
    state.ResumeTiming();
    std::sort(entries.begin(), entries.end(), [](const SortObject* a, const SortObject* b) {
      // Shapes are unrelated objects, and std::less guarantees a total order of their addresses
      // where the plain operator does not.
      if (a->shape != b->shape) return std::less<const LODShape*>()(a->shape, b->shape);
      if (a->level != b->level) return a->level < b->level;
      // Larger areas come first within a level.
      return a->area > b->area;
    });
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SortByModelLevelArea)->Unit(benchmark::kMicrosecond);

}  // namespace
