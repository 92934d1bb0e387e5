#pragma once
// What the effects tests share: the global configuration filled from a
// text for one test, a model with a memory point and an entity of it, and
// sinks that record what the effects hand to the AI and the scene.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/serialize_class.h"
#include "entities/ai_noise.h"
#include "entities/lights/scene_lights.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/type_model_fixtures.h"

namespace effects_test {

// A box off the origin (its centre of mass is not the memory point) with
// the memory point "flame".
inline constexpr const char* kEffectModel = R"({
  "levels": [
    {"resolution": 1.0, "texture": "data\\body.pac", "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1], "selection": "body"}]},
    {"resolution": "geometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1], "selection": "component01"}],
     "mass": 50.0},
    {"resolution": "memory", "points": {"flame": [0.5, 1.5, -0.25]}}
  ]
})";

class RecordingNoiseSink final : public AINoiseSink {
 public:
  void Propagate(const AINoiseRecord& noise, Entity* person, float multiplier) override {
    noises.push_back(noise);
    persons.push_back(person);
    multipliers.push_back(multiplier);
  }
  std::vector<AINoiseRecord> noises;
  std::vector<Entity*> persons;
  std::vector<float> multipliers;
};

class CountingSceneLights final : public SceneLights {
 public:
  bool HasScene() const override { return true; }
  void AddLight(Light&) override { ++added; }
  void AddLightSecondary(Light&) override { ++addedSecondary; }
  int added = 0;
  int addedSecondary = 0;
};

class EffectsTest : public entities_test::TypeModelTest {
 protected:
  EffectsTest() {
    GlobalConfig().Clear();
    previousSink_ = InstallAINoiseSink(&noise_);
    previousScene_ = InstallSceneLights(&scene_);
  }
  ~EffectsTest() override {
    InstallSceneLights(previousScene_);
    InstallAINoiseSink(previousSink_);
    GlobalConfig().Clear();
  }

  // The text goes into the global configuration, where effects read their
  // classes, and into the type bank's.
  void UseGlobalConfig(const std::string& text) {
    entities_test::ParseConfig(GlobalConfig(), text);
    UseConfig(text);
  }

  // An entity of the "EffectBox" class, whose model has the point "flame".
  entities_test::ProbeEntity* EffectBox() {
    if (model_ == nullptr) model_ = EnterModel("test\\effect_box", kEffectModel);
    return MakeEntity(BoundType("EffectBox"));
  }

  RecordingNoiseSink noise_;
  CountingSceneLights scene_;
  LODShape* model_ = nullptr;

 private:
  AINoiseSink* previousSink_ = nullptr;
  SceneLights* previousScene_ = nullptr;
};

// Loads both passes from the tree.
inline LSError LoadEffectInto(ParamClass& root, SerializeClass& into) {
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  if (const LSError error = into.Serialize(load); error != LSOK) return error;
  load.SetPass(2);
  return into.Serialize(load);
}

// How many texts of the slot hold the fragment.
inline int TextsWith(const vorn::test::RecordingFrameFunctions& recorder, vorn::test::Slot slot,
                     const std::string& fragment) {
  int found = 0;
  for (const std::string& text : recorder.Texts(slot)) found += text.find(fragment) != std::string::npos ? 1 : 0;
  return found;
}

// The vehicle class every effects configuration text starts with.
inline constexpr const char* kEffectBoxClass =
    "class CfgVehicles { class EffectBox { scope = 1; simulation = \"scripted\"; model = \"test\\effect_box\"; }; };\n";

}  // namespace effects_test
