#pragma once
// A type bank over a configuration text whose types bind a model built for
// the test: the model is entered in the shape bank under the configured
// name, so that the type's first shape use binds it as it would a file.

#include <cctype>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "entities/entity.h"
#include "entities/entity_type.h"
#include "models/shape_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tools/model_builder/model_builder.h"

namespace entities_test {

// A small vehicle centred on the origin (so model space is as written):
// a body and an engine box in the visual level (textures "data\body.pac"
// and "data\engine.pac"), the hit-points selections "engine" (two points
// 0.1 m apart at x 1.5) and "wheel" (one point at z 1), a fire geometry
// whose component01 covers the engine, a geometry and a memory point
// "bound".
inline constexpr const char* kVehicleModel = R"({
  "levels": [
    {"resolution": 1.0, "texture": "data\\body.pac", "boxes": [
      {"min": [-2, -0.5, -1], "max": [1, 0.5, 1], "selection": "body"},
      {"min": [1, -0.5, -0.5], "max": [2, 0.5, 0.5], "texture": "data\\engine.pac", "selection": "engine_visual"}]},
    {"resolution": "hitpoints", "points": {"engine": [[1.45, 0, 0], [1.55, 0, 0]], "wheel": [[0, 0, 1]]}},
    {"resolution": "firegeometry", "boxes": [
      {"min": [1, -0.5, -0.5], "max": [2, 0.5, 0.5], "selection": ["component01", "engine_fire"]},
      {"min": [-2, -0.5, -1], "max": [1, 0.5, 1], "selection": ["component02"]}]},
    {"resolution": "geometry", "boxes": [{"min": [-2, -0.5, -1], "max": [2, 0.5, 1], "selection": "component01"}],
     "mass": 100.0},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

class TypeModelTest : public EntityTest {
 protected:
  ~TypeModelTest() override {
    entities_.clear();
    types_.clear();
    bank_.ReleaseCache();
    bank_.Clear();
    for (const Ref<LODShape>& model : models_) {
      GShapeBank().Names().Remove(model->bankName, model->bankFlags, model.Get());
    }
    models_.clear();
    GShapeBank().ClearCaches();
  }

  // Builds the model and enters it under the name (with ".p3d") for the
  // flags a configured type loads with.
  LODShape* EnterModel(const std::string& name, const char* json = kVehicleModel, int32_t flags = 2) {
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, (name + ".p3d").c_str(), error);
    EXPECT_TRUE(model) << error;
    if (!model) return nullptr;
    std::string key = name + ".p3d";
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    model->bankName = InternedString(key.c_str());
    model->bankFlags = flags;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
    return model.Get();
  }

  void UseConfig(const std::string& text) {
    ParseConfig(config_, text);
    bank_.SetConfig(&config_);
  }

  // The type of the class with its model bound.
  EntityType* BoundType(const char* className) {
    Ref<EntityType> type(bank_.New(className));
    EXPECT_TRUE(type) << className;
    if (!type) return nullptr;
    type->AddShapeUse();
    types_.push_back(type);
    return type.Get();
  }

  ProbeEntity* MakeEntity(EntityType* type) {
    entities_.push_back(Ref<Entity>(new ProbeEntity(type)));
    return static_cast<ProbeEntity*>(entities_.back().Get());
  }

  bool Reported(const std::string& fragment) const {
    for (const vorn::test::Slot slot : {vorn::test::Slot::LstF, vorn::test::Slot::ErrF,
                                        vorn::test::Slot::ErrorMessageLevel}) {
      if (recorder_.Contains(slot, fragment)) return true;
    }
    return false;
  }

  ParamFile config_;
  VehicleTypeBank bank_;
  std::vector<Ref<LODShape>> models_;
  std::vector<Ref<EntityType>> types_;
  std::vector<Ref<Entity>> entities_;
};

}  // namespace entities_test
