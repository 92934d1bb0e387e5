// A landscape cell's worth of map objects made through the static-object
// factory (10,000 objects of four models in runs, each model with its
// "Static_" class) beside making the same typed objects directly from the
// type already at hand: what the per-model answers cost on top of the
// construction.

#include <benchmark/benchmark.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "entities/vehicle_type_bank.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/object_variants.h"
#include "static_objects/static_object_creation.h"

namespace {

constexpr int kModels = 4;
constexpr int kObjects = 10000;
// Neighbouring objects of a cell mostly share their model.
constexpr int kRun = 25;

const char* const kConfig =
    "class CfgNonAIVehicles {"
    " class StaticObject { simulation = \"staticobject\"; model = \"\"; };"
    " class Static_rock0 : StaticObject {}; class Static_rock1 : StaticObject {};"
    " class Static_rock2 : StaticObject {}; class Static_rock3 : StaticObject {}; };";

// The configuration, the program's bank reading it and the four models in
// the shape bank under their names.
class Scene {
 public:
  Scene() {
    const std::string text(kConfig);
    QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    config_.ParseStream(in);
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(&config_);
    GVehicleTypeBank().CacheConfigClasses();
    for (int i = 0; i < kModels; ++i) {
      Ref<LODShape> model(new LODShape());
      const std::string name = "w\\rock" + std::to_string(i) + ".p3d";
      model->name = name.c_str();
      model->bankName = InternedString(name.c_str());
      model->bankFlags = 2;
      GShapeBank().Names().Add(model.Get());
      models_.push_back(model);
    }
    ClearStaticObjectClassCaches();
  }
  ~Scene() {
    ClearStaticObjectClassCaches();
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
    for (const Ref<LODShape>& model : models_) GShapeBank().Names().Remove(model->bankName, model->bankFlags, model.Get());
  }
  LODShape* ModelOf(int object) const { return models_[static_cast<size_t>(object / kRun % kModels)].Get(); }

 private:
  ParamFile config_{"bench.cpp"};
  std::vector<Ref<LODShape>> models_;
};

void FactoryCreation(benchmark::State& state) {
  const Scene scene;
  std::vector<Ref<Object>> made;
  made.reserve(kObjects);
  for (auto _ : state) {
    for (int i = 0; i < kObjects; ++i) made.push_back(CreateStaticObjectOfClass(scene.ModelOf(i), i, i + 1));
    if (made.front()->GetType() == nullptr) state.SkipWithError("no Static_ class found");
    state.PauseTiming();
    made.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(FactoryCreation);

void DirectTypedObjects(benchmark::State& state) {
  const Scene scene;
  std::vector<Ref<EntityType>> types;
  for (int i = 0; i < kModels; ++i) {
    const std::string name = "Static_rock" + std::to_string(i);
    types.emplace_back(FindStaticObjectClass(name.c_str(), scene.ModelOf(i * kRun)->name.CStr()));
  }
  std::vector<Ref<Object>> made;
  made.reserve(kObjects);
  for (auto _ : state) {
    for (int i = 0; i < kObjects; ++i) {
      EntityType* const type = types[static_cast<size_t>(i / kRun % kModels)].Get();
      type->AddShapeUse();
      made.emplace_back(new ObjectTyped(scene.ModelOf(i), type, CreationRecord{i, i + 1}));
      type->ReleaseShapeUse();
    }
    state.PauseTiming();
    made.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(DirectTypedObjects);

}  // namespace
