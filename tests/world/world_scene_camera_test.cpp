#include <gtest/gtest.h>

#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "entities/entity.h"
#include "world/camera_effect.h"
#include "world/world.h"

namespace vorn::test {
namespace {

Matrix4 CameraAt(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.position = position;
  return transform;
}

class SceneCameraTest : public ::testing::Test {
 protected:
  void PlaceCamera(const Vector3& position) {
    seams_.scene.hasCamera = true;
    seams_.scene.camera = CameraAt(position);
  }

  WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  WorldOnLandscape landscape_{world_};
};

TEST_F(SceneCameraTest, WithoutAnyCameraNothingChanges) {
  EXPECT_EQ(world_.SetSceneCameraNow(), 0.0f);
  EXPECT_FALSE(seams_.scene.hasCamera);
}

// A field of view changed in the options reaches the scene camera at once.
TEST_F(SceneCameraTest, ARefreshGivesTheSceneCameraItsPerspectiveNow) {
  PlaceCamera({0.0f, 30.0f, 0.0f});
  seams_.scene.perspective = CameraPerspective{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  world_.RefreshPlayerCamera();
  EXPECT_GT(seams_.scene.perspective.farClip, 0.0f);
  EXPECT_GT(seams_.scene.perspective.fovVertical, 0.0f);
}

TEST_F(SceneCameraTest, TheCameraIsRaisedOutOfTheGround) {
  landscape_.SetGround(10.0f);
  PlaceCamera({5.0f, 10.05f, 5.0f});
  world_.SetSceneCamera(0.05f, -1.0f);
  EXPECT_FLOAT_EQ(seams_.scene.camera.position.y, 10.1f);
  PlaceCamera({5.0f, 30.0f, 5.0f});
  world_.SetSceneCamera(0.05f, -1.0f);
  EXPECT_FLOAT_EQ(seams_.scene.camera.position.y, 30.0f);
}

TEST_F(SceneCameraTest, WaterSetsTheFogAndTheUnderwaterFactor) {
  struct Case {
    float waterHeight;
    float factor;
    float fog;
  };
  // The camera stands at 50 m, the scene's fog reaches 900 m.
  const Case cases[] = {
      {50.0f, 1.0f, 900.0f + 0.75f * (20.0f - 900.0f)},
      {49.6f, 0.0f, 900.0f},
      {50.2f, 1.0f, 20.0f},
  };
  for (const Case& c : cases) {
    landscape_.Get()._seaLevel = c.waterHeight;
    PlaceCamera({0.0f, 50.0f, 0.0f});
    EXPECT_NEAR(world_.SetSceneCamera(0.05f, -1.0f), c.factor, 1e-4f) << c.waterHeight;
    EXPECT_NEAR(seams_.scene.perspective.fogDistance, c.fog, 1e-2f) << c.waterHeight;
  }
  seams_.scene.fogDistance = 800.0f;
  world_.SetSceneCamera(0.05f, -1.0f);
  EXPECT_FLOAT_EQ(seams_.scene.perspective.farClip, 1250.0f);
  EXPECT_FLOAT_EQ(seams_.scene.perspective.nearClip, 0.07f);
}

TEST_F(SceneCameraTest, AJumpOfMoreThanTenMetresStartsTheDrawListsAgain) {
  PlaceCamera({0.0f, 50.0f, 0.0f});
  world_.SetSceneCamera(0.05f, -1.0f);  // the first perspective is a jump of its own
  const int afterFirst = seams_.scene.drawListClears;
  seams_.scene.camera = CameraAt({9.0f, 50.0f, 0.0f});
  const Matrix4 nine = seams_.scene.camera;
  // The camera effect sets the next camera: nine metres on, then eleven.
  class FixedEffect final : public CameraEffect {
   public:
    explicit FixedEffect(const Matrix4& at) : at_(at) {}
    int32_t GetType() const override { return kStatic; }
    Matrix4 GetTransform() const override { return at_; }

   private:
    Matrix4 at_;
  };
  seams_.scene.camera = CameraAt({0.0f, 50.0f, 0.0f});
  world_.SetCameraEffect(Ref<CameraEffect>(new FixedEffect(nine)));
  world_.SetSceneCamera(0.05f, -1.0f);
  EXPECT_EQ(seams_.scene.drawListClears, afterFirst);
  world_.SetCameraEffect(Ref<CameraEffect>(new FixedEffect(CameraAt({20.0f, 50.0f, 0.0f}))));
  world_.SetSceneCamera(0.05f, -1.0f);
  EXPECT_EQ(seams_.scene.drawListClears, afterFirst + 1);
  EXPECT_FLOAT_EQ(seams_.scene.camera.position.x, 20.0f);
  // An effect without a field of view of its own and without an object.
  EXPECT_FLOAT_EQ(seams_.scene.perspective.fovVertical, 0.7f);
}

// The camera entity's own field of view (the default when it has none
// above 0); an effect without one of its own takes its object's camera
// field of view.
TEST_F(SceneCameraTest, TheFieldOfViewComesFromTheCameraEntityOrTheEffectsObject) {
  class Lens final : public Entity {
   public:
    Lens() : Entity(nullptr, nullptr, CreationRecord{}) {}
    float GetFieldOfView() const override { return own; }
    float GetCameraEffectFieldOfView() const override { return 0.45f; }
    float own = 1.3f;
  };
  class Effect final : public CameraEffect {
   public:
    explicit Effect(Object* object) : CameraEffect(object) {}
    int32_t GetType() const override { return kStatic; }
  };
  Ref<Lens> lens(new Lens);
  world_.SwitchCameraTo(lens.Get(), WorldCameraType::kInternal, false);
  const auto fovOf = [this] {
    world_.SetSceneCamera(0.05f, -1.0f);
    return seams_.scene.perspective.fovVertical;
  };
  EXPECT_FLOAT_EQ(fovOf(), 1.3f);
  lens->own = 0.0f;
  EXPECT_FLOAT_EQ(fovOf(), 0.7f);
  world_.SetCameraEffect(Ref<CameraEffect>(new Effect(lens.Get())));
  EXPECT_FLOAT_EQ(fovOf(), 0.45f);
  world_.SetCameraEffect(nullptr);
  world_.SwitchCameraTo(nullptr, WorldCameraType::kInternal, false);
}

// An entity whose outside camera point the test moves.
class Rig final : public Entity {
 public:
  Rig() : Entity(nullptr, nullptr, CreationRecord{}) {
    Matrix4 transform;
    transform.SetIdentity();
    transform.position = {100.0f, 10.0f, 100.0f};
    SetTransform(transform);
  }
  Vector3 GetCameraPosition(int32_t) const override { return offset; }
  Vector3 offset{0.0f, 2.0f, -20.0f};
};

// The inside view sits on the entity; the outside view of an entity that
// is no player character stands at its camera point behind it in the frame
// of its view, and moves to a new point at (4 d + 0.4) m/s at most.
TEST_F(SceneCameraTest, TheInsideViewSitsOnTheEntityAndTheOutsideViewFollowsBehindIt) {
  Ref<Rig> rig(new Rig);
  world_.SwitchCameraTo(rig.Get(), WorldCameraType::kInternal, true);
  world_.SetSceneCamera(0.05f, -1.0f);
  EXPECT_EQ(seams_.scene.camera.position, Vector3(100.0f, 10.0f, 100.0f));

  world_.SwitchCameraTo(rig.Get(), WorldCameraType::kExternal, true);
  world_.SetSceneCamera(0.05f, -1.0f);
  EXPECT_NEAR(seams_.scene.camera.position.x, 100.0f, 1e-4f);
  EXPECT_NEAR(seams_.scene.camera.position.y, 12.0f, 1e-4f);
  EXPECT_NEAR(seams_.scene.camera.position.z, 80.0f, 1e-4f);
  EXPECT_NEAR(seams_.scene.camera.orientation.Direction().z, 1.0f, 1e-5f);

  // Ten metres farther back: 40.4 m/s for 0.05 s.
  rig->offset = {0.0f, 2.0f, -30.0f};
  world_.SetSceneCamera(0.05f, -1.0f);
  EXPECT_NEAR(world_.CameraLocalPosition().z, -22.02f, 1e-3f);
  EXPECT_NEAR(seams_.scene.camera.position.z, 100.0f - 22.02f, 1e-3f);
  world_.SwitchCameraTo(nullptr, WorldCameraType::kInternal, false);
}

// The group view gives no camera of its own: the scene's camera stays on
// the entity's transform.
TEST_F(SceneCameraTest, TheGroupViewLeavesTheCameraOnTheEntity) {
  Ref<Rig> rig(new Rig);
  world_.SwitchCameraTo(rig.Get(), WorldCameraType::kGroup, true);
  world_.SetSceneCamera(0.05f, -1.0f);
  EXPECT_EQ(seams_.scene.camera.position, Vector3(100.0f, 10.0f, 100.0f));
  world_.SwitchCameraTo(nullptr, WorldCameraType::kInternal, false);
}

}  // namespace
}  // namespace vorn::test
