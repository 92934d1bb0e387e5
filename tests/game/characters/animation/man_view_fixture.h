#pragma once
// A character type with view limits, external camera positions, a group
// camera position and hit points on the sample survivor's model; the
// entity test's world_ has the camera and time a test sets.

#include <gtest/gtest.h>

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
)";

class ManViewTest : public man_type_test::ManTypeTest {
 protected:
  ManViewTest() {
    EnterSurvivorModel("test\\viewer");
    UseMen(kViewerClass);
  }

  Ref<TestMan> MakeMan(const char* className = "Viewer") {
    ManType* const type = static_cast<ManType*>(BoundType(className));
    EXPECT_NE(type, nullptr);
    return Ref<TestMan>(new TestMan(*type));
  }
};

}  // namespace man_view_test
