/*
 * Turns a short recipe into a box model through the model builder's JSON input, and supplies an
 * object type that serves such a model while tallying calls. Class, simulation and mass all end up
 * on the geometry level, while the first level is a bare box. Tests read the public counters
 * directly.
 */
#pragma once
// Models built by the model builder and a counting type for object tests.

#include <gtest/gtest.h>

#include <string>

#include "models/lod_shape.h"
#include "objects/object_type.h"
#include "tools/model_builder/model_builder.h"

namespace objects_test {

// An empty string or a mass of zero or less leaves that entry out of the JSON.
struct ModelRecipe {
  std::string modelClass;
  std::string simulation;
  float mass = 0.0f;
  std::string name = "structures\\thing.p3d";
};

inline ModelRecipe WithClass(std::string modelClass, float mass = 0.0f) {
  // The name is omitted from the braces, so its default initializer applies.
  return ModelRecipe{std::move(modelClass), "", mass};
}
inline ModelRecipe WithSimulation(std::string simulation) {
  return ModelRecipe{"", std::move(simulation), 0.0f};
}
inline ModelRecipe WithMass(float mass) {
  return ModelRecipe{"", "", mass};
}
inline ModelRecipe Named(std::string name) {
  return ModelRecipe{"", "", 0.0f, std::move(name)};
}

// A one-metre box with a geometry level carrying the class, the
// simulation and the mass.
inline Ref<LODShape> BuildModel(const ModelRecipe& recipe) {
  std::string properties;
  auto add = [&](const char* key, const std::string& value) {
    if (value.empty()) return;
    if (!properties.empty()) properties += ",";
    // Text goes in verbatim, so a value must not hold characters JSON would need escaped. Class
    // "house" with simulation "door" gives "class":"house","simulation":"door".
    properties += "\"" + std::string(key) + "\":\"" + value + "\"";
  };
  add("class", recipe.modelClass);
  add("simulation", recipe.simulation);
  std::string geometry =
      R"({"resolution":"geometry","boxes":[{"min":[-1,0,-1],"max":[1,2,1],"selection":"component01"}])";
  if (!properties.empty()) geometry += R"(,"properties":{)" + properties + "}";
  if (recipe.mass > 0.0f) geometry += ",\"mass\":" + std::to_string(recipe.mass);
  geometry += "}";
  const std::string json =
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,0,-1],"max":[1,2,1]}]},)" + geometry + "]}";
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(json, recipe.name.c_str(), error);
  // A failed expectation does not stop the function, so callers can still receive null.
  EXPECT_NE(model, nullptr) << error;
  if (model != nullptr) model->name = recipe.name.c_str();
  return model;
}

// A type that counts the uses of its model.
class CountingType : public ObjectType {
 public:
  CountingType(const char* className, Ref<LODShape> model)
      : className_(className), model_(std::move(model)) {}

  const RString& GetClassName() const override { return className_; }
  // The getters return references, so the empty string has to be a member that outlives the call.
  const RString& GetShapeName() const override { return empty_; }
  const RString& GetModelName() const override { return empty_; }
  const RString& GetSimulationName() const override { return empty_; }
  int32_t GetScope() const override { return 2; }
  const ObjectType* GetParentType() const override { return parent_; }
  LODShape* GetShape() const override { return model_.Get(); }
  void AddShapeUse() override { ++uses; }
  // There is no floor: a release without a matching add takes the count to -1.
  void ReleaseShapeUse() override { --uses; }
  Ref<ObjectVisualState> CreateVisualState() const override {
    ++statesMade;
    Ref<ObjectVisualState> state(new ObjectVisualState);
    state->SetPosition({0, 5, 0});
    return state;
  }

  void SetParent(const ObjectType* parent) { parent_ = parent; }

  int uses = 0;
  // Mutable because CreateVisualState is const yet counts its calls.
  mutable int statesMade = 0;

 private:
  RString className_;
  RString empty_;
  Ref<LODShape> model_;
  // Not owned, so the parent must outlive this type's use of it.
  const ObjectType* parent_ = nullptr;
};

}  // namespace objects_test
