// The driver's limb targets: each limb bone's pose taken into the frame of
// the driver's seat, whose own bone's motion is taken out again.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "core/strings/interned_string.h"
#include "modelanim/animation_holder.h"
#include "modelanim/skeletal/skeleton.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "models/lod_shape.h"
#include "models/proxy_object.h"
#include "models/shape.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"

namespace {

// A box with the driver's seat 0.5 m right of and 0.4 m ahead of the
// middle, facing forward.
constexpr const char* kDriverModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, 0, -1], "max": [2, 1, 1]}], "proxies": [
      {"name": "crew\\driverseat", "id": 1, "position": [0.5, 0.5, 0.4], "direction": [0, 0, 1], "up": [0, 1, 0]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

class DriverLimbsTest : public vehicles_test::VehicleTest {
 protected:
  DriverLimbsTest() {
    model_ = EnterModel("data\\driven", kDriverModel);
    if (model_ == nullptr) return;
    AddSkeleton();
    UseConfig(std::string("class CfgVehicles {") + vehicles_test::VehicleBaseClasses() +
              " class Driven : VehicleBase { scope = 2; model = \"data\\driven\";"
              "   driverLeftHandAnimName = \"wheel\"; driverRightHandAnimName = \"wheel\";"
              "   driverLeftLegAnimName = \"pedal\"; driverRightLegAnimName = \"\"; };"
              " class Unlimbed : VehicleBase { scope = 2; model = \"data\\driven\"; }; };"
              " class CfgNonAIVehicles {"
              "  class Proxydriverseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 0; }; };");
  }

  // The seat bone lifts along y by "lift"; the steering wheel hangs on the
  // seat; the pedal, on its own, slides along z by "press". The driver's
  // proxy follows the seat.
  void AddSkeleton() {
    Ref<SkeletonSource> skeleton(new SkeletonSource(RString("driven_skeleton")));
    const std::array<std::pair<const char*, const char*>, 3> bones = {
        std::pair<const char*, const char*>{"seat", nullptr}, {"wheel", "seat"}, {"pedal", nullptr}};
    for (const auto& [name, parent] : bones) {
      SkeletonBone bone;
      InternString(bone.name, name);
      if (parent != nullptr) InternString(bone.parent, parent);
      skeleton->bones.Add(bone);
    }
    model_->skeletonSource = skeleton;
    // The bones by name, as the animation runtime binds them.
    model_->skeleton = Ref<Skeleton>(new Skeleton(InternedString("driven_skeleton"), skeleton));
    model_->skeletonUses = 1;
    Shape& level = *model_->LevelShape(0);
    level.skeletonToSubSkeleton.Resize(3);
    for (int32_t bone = 0; bone < 3; ++bone) {
      level.subSkeletonToSkeleton.Add(bone);
      level.skeletonToSubSkeleton[bone].Add(bone);
    }
    for (const Ref<ProxyObject>& proxy : level.proxies) proxy->bone = 0;
    auto holder = std::make_unique<AnimationHolder>();
    holder->animations.Add(animation_type_text::MakeType(
        "lift", R"(type = "translationY"; source = "lift"; selection = "seat"; maxValue = 1;)",
        model_->AnimatedView()));
    holder->animations.Add(animation_type_text::MakeType(
        "press", R"(type = "translationZ"; source = "press"; selection = "pedal"; maxValue = 1;)",
        model_->AnimatedView()));
    holder->levelTables.Resize(1);
    holder->levelTables[0].Resize(3);
    holder->levelTables[0][0].Add(0);
    holder->levelTables[0][2].Add(1);
    model_->animationHolder = std::move(holder);
  }

  // The targets after one solve, each starting from a marker transform.
  std::array<Matrix4, 4> Solve(Transport& car) {
    std::array<Matrix4, 4> targets;
    for (Matrix4& target : targets) target = Marker();
    car.SolveDriverIK(0, car.Type().levelProxies[0], targets);
    return targets;
  }
  static Matrix4 Marker() {
    Matrix4 marker = kIdentityMatrix4;
    marker.position = Vector3(7.0f, 7.0f, 7.0f);
    return marker;
  }
  static void ExpectMoves(const Matrix4& target, const Vector3& by, const char* what) {
    EXPECT_NEAR((target.position - by).Size(), 0.0f, 1e-5f) << what;
    EXPECT_NEAR((target.orientation.Column(0) - Vector3(1, 0, 0)).Size(), 0.0f, 1e-5f) << what;
    EXPECT_NEAR((target.orientation.Column(1) - Vector3(0, 1, 0)).Size(), 0.0f, 1e-5f) << what;
  }

  LODShape* model_ = nullptr;
};

TEST_F(DriverLimbsTest, EachLimbFollowsItsBoneInTheSeatsFrameWithTheSeatsOwnMotionTakenOut) {
  ASSERT_NE(model_, nullptr);
  const TransportType* const type = Type("Driven");
  ASSERT_NE(type, nullptr);
  ASSERT_EQ(type->driverLeftHandBone, 1);
  ASSERT_EQ(type->driverLeftLegBone, 2);
  ASSERT_EQ(type->driverRightLegBone, -1);
  ASSERT_GT(type->levelProxies.Size(), 0);
  ASSERT_EQ(type->levelProxies[0].driver.bone, 0) << "the seat's proxy hangs on the seat bone";
  const Ref<Transport> car = MakeVehicle("Driven");
  ASSERT_TRUE(car);

  // At rest every limb's target is where its bone is: no change.
  std::array<Matrix4, 4> targets = Solve(*car);
  for (int limb = 0; limb < 3; ++limb) ExpectMoves(targets[limb], Vector3(0, 0, 0), "at rest");
  EXPECT_EQ(targets[3].position, Marker().position) << "a limb without a bone keeps its target";

  // The seat lifted 0.4 m: the wheel rides along and the hands stay with
  // it, while the pedal, left where it was, is 0.4 m lower for the driver.
  car->SetAnimationSourcePhase("lift", 0.4f);
  ASSERT_NEAR(car->GetBoneTransform(0, 0).position.y, 0.4f, 1e-5f);
  targets = Solve(*car);
  ExpectMoves(targets[0], Vector3(0, 0, 0), "the left hand on the lifted wheel");
  ExpectMoves(targets[2], Vector3(0, -0.4f, 0), "the left foot below the lifted seat");

  // The pedal pressed 0.2 m forward (+z): the driver faces the other way
  // from his seat's proxy, so in his frame it moves along his -z.
  car->SetAnimationSourcePhase("lift", 0.0f);
  car->SetAnimationSourcePhase("press", 0.2f);
  targets = Solve(*car);
  ExpectMoves(targets[2], Vector3(0, 0, -0.2f), "the pressed pedal");
  ExpectMoves(targets[0], Vector3(0, 0, 0), "the hands");
  // Both hands on one bone share one target.
  EXPECT_EQ(targets[0], targets[1]);
}

TEST_F(DriverLimbsTest, WithoutAnyLimbBoneNoTargetChanges) {
  ASSERT_NE(model_, nullptr);
  const Ref<Transport> car = MakeVehicle("Unlimbed");
  ASSERT_TRUE(car);
  car->SetAnimationSourcePhase("lift", 0.4f);
  const std::array<Matrix4, 4> targets = Solve(*car);
  for (const Matrix4& target : targets) EXPECT_EQ(target.position, Marker().position);
}

}  // namespace
