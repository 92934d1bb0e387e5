#pragma once
// A character type with view limits, external camera positions, a group
// camera position and hit points on the sample survivor's model; the
// entity test's world_ has the camera and time a test sets.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace man_view_test {

using man_test::TestMan;

inline constexpr float kDegree = 0.017453292f;

// The look's ellipse: 150 degrees of yaw, 85 of pitch; fields of view
// from 0.42 to 0.85 inside, 0.5 to 1.2 outside.
inline constexpr const char* kViewerClass = R"(
  class Viewer: ManBase {
    model = "test\viewer"; armor = 1; groupCameraPosition[] = {0, 12, -20};
    class ViewPilot { initAngleY = 10; minAngleY = -150; maxAngleY = 150; initAngleX = 0; minAngleX = -85;
                      maxAngleX = 85; initFov = 0.7; minFov = 0.42; maxFov = 0.85; initFovExt = 0.9;
                      minFovExt = 0.5; maxFovExt = 1.2; };
    extCameraPosition[] = {0.3, 1.6, -2};
    extCameraPositionMoving[] = {0.5, 1.8, -3, -0.7, 1.8, -3};
    extCameraPositionRaised[] = {0.2, 1.5, -1};
    extCameraSpeedBound[] = {1, 5};
    extCamTopZoomCoef = 0.4;
    class HitPoints {
      class HitHead { name = "head"; armor = 1; material = -1; passThrough = 1; };
      class HitBody { name = "body"; armor = 1; material = -1; passThrough = 1; };
      class HitLegs { name = "legs"; armor = 1; material = -1; passThrough = 1; };
    };
  };
  class Blind: ManBase { model = "test\viewer"; };
  class Headed: ManBase { model = "test\headed"; selectionHeadHide = "head_box"; selectionPersonality = "head_box"; };
)";

class ManViewTest : public man_type_test::ManTypeTest {
 protected:
  ManViewTest() {
    EnterSurvivorModel("test\\viewer");
    EnterTexturedHeadModel("test\\headed");
    UseMen(kViewerClass);
  }

  // The survivor with its head box drawn in a texture of its own, so that
  // the head's selection has a section.
  void EnterTexturedHeadModel(const std::string& name) {
    const std::filesystem::path folder = vorn::test::SourceTree() / "data/sample/models";
    std::ifstream file(folder / "survivor_sample.json");
    std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string head = "\"selection\": \"head_box\"";
    for (size_t at = json.find(head); at != std::string::npos;
         at = json.find(head, at + head.size() + 1)) {
      json.insert(at + head.size(), ", \"texture\": \"data\\\\head.paa\"");
    }
    std::string key = name + ".p3d";
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, key.c_str(), error, folder.string());
    ASSERT_TRUE(model) << error;
    for (int32_t level = 0; level < model->levelCount; ++level) {
      Shape* const shape = model->LevelShape(level);
      const int32_t selection = shape != nullptr ? shape->FindNamedSel("head_box") : -1;
      if (selection < 0) continue;
      shape->namedSelections[selection].SetNeedsSections(true);
      shape->ComputeSelectionSections();
    }
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    model->bankName = InternedString(key.c_str());
    model->bankFlags = 2;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
  }

  Ref<TestMan> MakeMan(const char* className = "Viewer") {
    ManType* const type = static_cast<ManType*>(BoundType(className));
    EXPECT_NE(type, nullptr);
    return Ref<TestMan>(new TestMan(*type));
  }
};

}  // namespace man_view_test
