// The cursor target: the first object the camera's ray meets unless the
// ground is nearer, the ground or sea point and its surface, a part of a
// larger object, and the ray's direction in a vehicle and the gunner's
// view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "models/shape_bank.h"
#include "src/base_world/base_world.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "tools/model_builder/model_builder.h"
#include "ui/ingame/action_manager.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"

namespace cursor_target_test {
namespace {

// A world of one landscape whose camera and camera types the test sets.
class CursorWorld final : public ActionManagerWorld {
 public:
  // The world installs itself for its lifetime and keeps the one it displaced for the destructor
  // to put back, so the fixture does no cleanup for it.
  CursorWorld() : previous_(InstallActionManagerWorld(this)) {}
  ~CursorWorld() override { InstallActionManagerWorld(previous_); }
  // The old and the new camera type give the same answer, so no test runs in the middle of a
  // change of view.
  WorldCameraType OldCameraType() const override { return type; }
  WorldCameraType NewCameraType() const override { return type; }
  std::optional<Matrix4> SceneCamera() const override { return camera; }
  AIBrain* CameraUnit() const override { return unit; }
  const Landscape* CursorLandscape() const override { return landscape; }
  float ViewDistance() const override { return 20.0f; }
  uint64_t NowMs() const override { return nowMs; }

  std::optional<Matrix4> camera;
  WorldCameraType type = WorldCameraType::kInternal;
  AIBrain* unit = nullptr;
  const Landscape* landscape = nullptr;
  uint64_t nowMs = 0;

 private:
  const ActionManagerWorld* previous_;
};

// A wall across z, 0.3 m thick, 4 m high and 6 m wide, in its view geometry.
constexpr char kWallModel[] = R"({"levels": [
  {"resolution": "viewgeometry", "boxes": [{"min": [-3, 0, -0.15], "max": [3, 4, 0.15],
   "selection": "component01"}]},
  {"resolution": "geometry", "boxes": [{"min": [-3, 0, -0.15], "max": [3, 4, 0.15],
   "selection": "component01"}]}]})";

// Land 2 m high west of x = 150, the sea 5 m deep east of it; 32 cells of
// 10 m.
constexpr float kLandHeight = 2.0f;
constexpr float kEyeHeight = 1.6f;
// Along +z the camera's ray drops 1.6 m over 8 m: it meets the land 8 m on.
const Vector3 kLookingDown = Vector3(0.0f, -0.2f, std::sqrt(1.0f - 0.04f));

// The frame stays unrotated because Cast hands over the ray's direction separately; the position
// is what differs between casts.
Matrix4 CameraAt(const Vector3& position) {
  Matrix4 frame = kIdentityMatrix4;
  frame.position = position;
  return frame;
}

class CursorTargetTest : public vehicles_test::VehicleTest {
 protected:
  CursorTargetTest() : previousBrains_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    UseVehicles(" class Car: VehicleBase { scope = 2; };");
    landscape_ = CreateLandscape(nullptr, nullptr);
    EXPECT_TRUE(landscape_->SetDimensions(32, 32, 32, 32, 10.0f));
    // Columns 0 to 14 get 2 m and columns 15 to 31 get -5 m. The tests cast at x = 50 and x = 250,
    // well away from the step between the two.
    for (int z = 0; z < 32; ++z) {
      for (int x = 0; x < 32; ++x)
        landscape_->GetScenery().SetHeight(x, z, x < 15 ? kLandHeight : -5.0f);
    }
    landscape_->InitHeightRange(false);
    std::string error;
    wallModel_ = model_builder::BuildModel(kWallModel, "cursor_wall.p3d", error);
    EXPECT_TRUE(wallModel_) << error;
    person_ = MakePerson();
    world_.unit = UnitOfPerson(*person_);
    world_.landscape = landscape_.get();
    PlacePerson(Vector3(50.0f, kLandHeight, 50.0f));
  }
  ~CursorTargetTest() override {
    // The objects leave the landscape before it is destroyed, and the fixture drops its own
    // reference to the wall model before the shape bank's caches are cleared.
    for (const Ref<Object>& object : placed_) landscape_->RemoveObject(*object);
    placed_.clear();
    zrn::ForgetWorld(landscape_.get());
    landscape_.reset();
    wallModel_ = Ref<LODShape>();
    GShapeBank().ClearCaches();
    InstallPersonBrainFactory(previousBrains_);
  }

  void PlacePerson(const Vector3& at) {
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    person_->Move(placed);
  }
  Object* Wall(float z) {
    // The wall's near face lies 0.15 m before z. The reference kept in placed_ keeps the returned
    // raw pointer valid and lets the destructor take the wall out of the landscape.
    Ref<Object> wall =
        landscape_->CreateObjectFromShape({50.0f, kLandHeight, z}, 0.0f, wallModel_.Get());
    EXPECT_TRUE(wall);
    placed_.push_back(wall);
    return wall.Get();
  }
  // The ray from the person's eyes along the direction, 20 m long.
  void Cast(const Vector3& from, const Vector3& direction) {
    manager_.UpdateCursorTarget(direction, CameraAt(from), 20.0f);
  }

  PersonBrainFactory previousBrains_;
  LandscapeHandle landscape_;
  Ref<LODShape> wallModel_;
  std::vector<Ref<Object>> placed_;
  Ref<Person> person_;
  CursorWorld world_;
  ActionManager manager_;
};

TEST_F(CursorTargetTest, TheNearerOfTheFirstObjectAndTheGroundIsTheTarget) {
  const Vector3 eyes(50.0f, kLandHeight + kEyeHeight, 50.0f);
  struct Case {
    const char* what;
    float wallZ;
    bool wallHit;
    float distance;
  };
  // The ray advances about 0.98 m in z for each metre of its length. The first wall's face at z =
  // 54.85 is 4.85 m ahead, so 4.85 / 0.98 gives 4.95 m, at a height of about 2.6 m. The second
  // wall's face would be met after about 10.05 m, and the ground comes first at 8 m.
  const Case cases[] = {
      {"a wall at 5 m before the ground at 8 m", 55.0f, true, 4.95f},
      {"the ground at 8 m before a wall at 10 m", 60.0f, false, 8.0f},
  };
  for (const Case& c : cases) {
    Object* const wall = Wall(c.wallZ);
    Cast(eyes, kLookingDown);
    EXPECT_EQ(manager_.CursorObject(), c.wallHit ? wall : nullptr) << c.what;
    EXPECT_EQ(manager_.CursorHitObject(), c.wallHit ? wall : nullptr) << c.what;
    // The model has a single component, so a hit on the wall gives index 0; -1 stands for no
    // component.
    EXPECT_EQ(manager_.CursorComponent(), c.wallHit ? 0 : -1) << c.what;
    EXPECT_NEAR((manager_.CursorPosition() - eyes).Size(), c.distance, 0.05f) << c.what;
    EXPECT_TRUE(manager_.CursorSurface().IsEmpty())
        << c.what << ": no surface on a wall or bare land";
    // The wall has to go before the next case: left standing at 5 m, it would be met before the
    // ground at 8 m.
    landscape_->RemoveObject(*wall);
    placed_.clear();
  }
  // The acting object itself is never met.
  Cast(eyes - Vector3(0.0f, 0.5f, 1.0f), Vector3(0.0f, 0.0f, 1.0f));
  // The ray starts 1 m behind the person and runs level over its spot, 1.1 m above its feet, so it
  // passes where the person stands.
  EXPECT_NE(manager_.CursorObject(), person_.Get());
}

TEST_F(CursorTargetTest, OverTheSeaTheSurfaceIsTheSea) {
  PlacePerson(Vector3(250.0f, 0.0f, 50.0f));
  Cast(Vector3(250.0f, kEyeHeight, 50.0f), kLookingDown);
  EXPECT_EQ(manager_.CursorObject(), nullptr);
  EXPECT_EQ(std::string(manager_.CursorSurface().CStr()), "sea");
  // The hit lies at sea level and not on the bed 5 m down, so the water surface ends the ray.
  EXPECT_NEAR(manager_.CursorPosition().y, landscape_->GetSeaLevel(), 0.05f);
  // Then a wall there: the surface is cleared.
  Wall(55.0f);
  Cast(Vector3(50.0f, kLandHeight + kEyeHeight, 50.0f), kLookingDown);
  // The person is still at x = 250 while this ray is cast at x = 50, so the ray starts from the
  // camera frame passed in and not from the person's place.
  EXPECT_NE(manager_.CursorObject(), nullptr);
  EXPECT_TRUE(manager_.CursorSurface().IsEmpty());
}

TEST_F(CursorTargetTest, APartOfALargerObjectTargetsTheLargerOne) {
  const Ref<EntityAI> car = MakeItem();
  const Ref<EntityAI> part(new EntityAI(wallModel_.Get(), PlainType("ItemBase"), CreationRecord{}));
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(50.0f, kLandHeight, 55.0f);
  part->SetTransform(placed);
  part->AttachToParent(car.Get());
  ASSERT_EQ(part->HierParent(), car.Get());
  // Only the part is added to the landscape, not the car. The ray can therefore meet just the
  // part, and the car becomes the cursor object through the part's parent link.
  landscape_->AddObject(*part, nullptr, nullptr, false);
  placed_.push_back(Ref<Object>(part.Get()));
  Cast(Vector3(50.0f, kLandHeight + kEyeHeight, 50.0f), kLookingDown);
  EXPECT_EQ(manager_.CursorObject(), car.Get());
  EXPECT_EQ(manager_.CursorHitObject(), part.Get());
}

TEST_F(CursorTargetTest, WithoutACameraUnitOnlyTheObjectIsCleared) {
  Object* const wall = Wall(55.0f);
  Cast(Vector3(50.0f, kLandHeight + kEyeHeight, 50.0f), kLookingDown);
  ASSERT_EQ(manager_.CursorObject(), wall);
  const Vector3 at = manager_.CursorPosition();
  world_.unit = nullptr;
  // This cast starts over the sea, 200 m from the first one. Had the position been worked out
  // again it would differ, so the exact match below shows that the old value was left alone.
  Cast(Vector3(250.0f, kEyeHeight, 50.0f), kLookingDown);
  EXPECT_EQ(manager_.CursorObject(), nullptr);
  EXPECT_EQ(manager_.CursorHitObject(), nullptr);
  EXPECT_EQ(manager_.CursorComponent(), -1);
  EXPECT_EQ(manager_.CursorPosition(), at);
}

TEST_F(CursorTargetTest, InAVehicleAndTheGunnersViewTheRayFollowsTheCamerasForwardAxis) {
  Matrix4 camera = kIdentityMatrix4;
  camera.orientation.SetDirectionAndUp(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  world_.camera = camera;
  // 45 degrees right of the camera's forward, in its axes.
  const float c = std::sqrt(0.5f);
  // The direction is given in world axes and stored in the camera's axes. The camera looks along
  // +x, and turning (c, 0, c) into the world and back must return the same (c, 0, c).
  manager_.SetCursorDirection(camera.orientation * Vector3(c, 0.0f, c));
  EXPECT_NEAR(manager_.CursorDirection().x, c, 1e-5f);
  EXPECT_NEAR(manager_.CursorDirection().z, c, 1e-5f);
  const Ref<Transport> car = MakeVehicle("Car");
  ASSERT_TRUE(car);
  struct Case {
    const char* what;
    WorldCameraType type;
    bool inVehicle;
    bool forward;
  };
  const Case cases[] = {
      {"on foot", WorldCameraType::kInternal, false, false},
      {"on foot, external", WorldCameraType::kExternal, false, false},
      {"on foot, the gunner's view", WorldCameraType::kGunner, false, true},
      {"in a vehicle", WorldCameraType::kInternal, true, true},
      {"in a vehicle, the group camera", WorldCameraType::kGroup, true, false},
  };
  for (const Case& k : cases) {
    world_.type = k.type;
    world_.unit->SetVehicleIn(k.inVehicle ? car.Get() : nullptr);
    const Vector3 direction = manager_.GetCursorDirection();
    // A forward case expects the camera's own axis, (1, 0, 0). The others expect the stored
    // direction turned back into the world, whose x is about 0.71, so the two answers cannot be
    // confused.
    const Vector3 expected =
        k.forward ? Vector3(1.0f, 0.0f, 0.0f) : camera.orientation * Vector3(c, 0.0f, c);
    EXPECT_NEAR(direction.x, expected.x, 1e-5f) << k.what;
    EXPECT_NEAR(direction.z, expected.z, 1e-5f) << k.what;
  }
  // The unit leaves the vehicle before the local reference to the car goes out of scope.
  world_.unit->SetVehicleIn(nullptr);
}

TEST_F(CursorTargetTest, WithoutASceneCameraTheStoredDirectionIsUsedAndSaidOnceAMinute) {
  manager_.SetCursorDirection(Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(manager_.CursorDirection(), Vector3(0.0f, 0.0f, 0.0f))
      << "nothing stored without a camera";
  // With an identity camera, world axes and camera axes agree, so the direction is stored
  // unchanged and can be compared directly once the camera is gone.
  world_.camera = kIdentityMatrix4;
  manager_.SetCursorDirection(Vector3(0.0f, 1.0f, 0.0f));
  world_.camera.reset();
  recorder_.Clear();
  const auto said = [&] {
    const std::vector<std::string> texts = recorder_.Texts(vorn::test::Slot::LstF);
    return std::count(texts.begin(), texts.end(), std::string("No camera"));
  };
  EXPECT_EQ(manager_.GetCursorDirection(), Vector3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(said(), 1);
  // The first message came at time 0. At 59999 ms the minute is not over and the count stays at 1;
  // at exactly 60000 ms the message is due again. The report at time 0 also shows that the limit
  // does not hold back the first one.
  world_.nowMs = 59'999;
  manager_.GetCursorDirection();
  EXPECT_EQ(said(), 1);
  world_.nowMs = 60'000;
  manager_.GetCursorDirection();
  EXPECT_EQ(said(), 2);
}

}  // namespace
}  // namespace cursor_target_test
