// What the lens flares take of the World's camera: the camera entity's
// own answer to whether the shown type looks through optics (without an
// entity, every type but the inside view), and the entity the sight lines
// pass through only while it is seen from the inside.

#include <gtest/gtest.h>

#include "scene/scene.h"
#include "tests/world/test_entity.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"

namespace scene_flare_camera_test {

using vorn::test::TestEntity;
using T = WorldCameraType;

// A gunner's seat: only its optics type looks through optics.
class GunnerSeat final : public TestEntity {
 public:
  bool ViewsThroughOptics(int32_t cameraType) const override { return cameraType == 1; }
};

class SceneFlareCameraTest : public ::testing::Test {
 protected:
  vorn::test::WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
};

TEST_F(SceneFlareCameraTest, WithoutAWorldTheFlaresSeeFromTheInsideWithoutOptics) {
  const FlareCameraView view = Scene::FlareCameraViewOf(nullptr);
  EXPECT_FALSE(view.optics);
  EXPECT_EQ(view.ignored, nullptr);
  EXPECT_EQ(view.world, nullptr);
}

TEST_F(SceneFlareCameraTest, TheCameraEntityAnswersForItsTypeAndIsPassedOnlyFromTheInside) {
  const Ref<GunnerSeat> seat(new GunnerSeat);
  const struct {
    const char* what;
    Entity* entity;
    T type;
    bool optics;
    bool ignoresEntity;
  } cases[] = {
      {"no entity, inside", nullptr, T::kInternal, false, false},
      {"no entity, outside", nullptr, T::kExternal, true, false},
      {"the seat, inside", seat.Get(), T::kInternal, false, true},
      {"the seat, its optics", seat.Get(), T::kGunner, true, false},
      {"the seat, outside", seat.Get(), T::kExternal, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    world_.SwitchCameraTo(c.entity, c.type, false);
    const FlareCameraView view = Scene::FlareCameraViewOf(&world_);
    EXPECT_EQ(view.optics, c.optics);
    EXPECT_EQ(view.ignored, c.ignoresEntity ? c.entity : nullptr);
    EXPECT_EQ(view.world, &world_);
  }
}

}  // namespace scene_flare_camera_test
