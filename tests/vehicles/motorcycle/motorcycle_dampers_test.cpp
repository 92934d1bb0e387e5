// A motorbike on sprung wheels: each wheel's land-contact point moves with
// its damper, whose spring holds the wheel's share of the bike's weight at
// the dampers' rest position, so a bike left standing settles at its ride
// height (its modelled wheels the rest position's extension below the
// ground's touch) instead of sinking onto rigid contacts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "entities/animation_source_damper.h"
#include "modelanim/animation_holder.h"
#include "modelanim/skeletal/skeleton.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/vehicles/motorcycle/motorcycle_fixtures.h"

namespace {

using motorcycle_test::MotorcycleTest;

class MotorcycleDampersTest : public MotorcycleTest {
 protected:
  MotorcycleDampersTest() {
    // The test bike's model, its front wheel's point on bone "front" and
    // its back wheel's on "rear", one damper animation each.
    LODShape* const model = EnterModel("data\\sprung_bike", motorcycle_test::kBikeModel);
    EXPECT_NE(model, nullptr);
    if (model == nullptr) return;
    Ref<SkeletonSource> bones(new SkeletonSource(RString("sprung_bike_skeleton")));
    bones->bones.Add(SkeletonBone{InternedString("front"), InternedString("")});
    bones->bones.Add(SkeletonBone{InternedString("rear"), InternedString("")});
    model->skeletonSource = bones;
    model->skeleton = Ref<Skeleton>(new Skeleton(InternedString("sprung_bike_skeleton"), bones));
    Shape* const contacts = model->LevelShape(model->landContactLevel);
    EXPECT_NE(contacts, nullptr);
    if (contacts == nullptr) return;
    contacts->subSkeletonToSkeleton.Add(0);
    contacts->subSkeletonToSkeleton.Add(1);
    contacts->Data()->boneRecords.Resize(contacts->VertexCount());
    for (int32_t v = 0; v < contacts->VertexCount(); ++v) {
      const bool front = contacts->Data()->positions[v].z > 0.0f;
      VertexBoneRecord& record = contacts->Data()->boneRecords[v];
      record.count = 1;
      record.SetPair(0, front ? 0 : 1, 255);
    }
    auto animations = std::make_unique<ModelAnimations>();
    animations->animations.Add(animation_type_text::MakeNamed("frontSpring", "FrontDamper"));
    animations->animations.Add(animation_type_text::MakeNamed("rearSpring", "RearDamper"));
    model->animationHolder = std::move(animations);
    UseLandVehicles(motorcycle_test::BikeBase() +
                    " class SprungBike : TestBike { model = \"data\\sprung_bike\"; damperSize = 0.1; damperForce = 2;"
                    "   class AnimationSources { class FrontDamper { source = \"damper\"; selection = \"front\"; };"
                    "     class RearDamper { source = \"Damper\"; selection = \"rear\"; }; }; };");
  }

  // How far the wheels' modelled points lie below the bike's origin.
  float WheelsDepth() {
    const LODShape* const model = BikeTypeOf("SprungBike")->GetShape();
    return -model->LevelShape(model->landContactLevel)->BoxMinimum().y;
  }

  // The bike's origin over the ground after standing for the time.
  float SettledHeight(Motorcycle& bike, float seconds) {
    Ride(bike, seconds);
    const Vector3 at = bike.BikeState().Position();
    return at.y - ServerLandscape()->SurfaceY(at.x, at.z);
  }
};

TEST_F(MotorcycleDampersTest, EachWheelsPointFollowsItsDamper) {
  const MotorcycleType* const type = BikeTypeOf("SprungBike");
  ASSERT_NE(type, nullptr);
  ASSERT_TRUE(type->dampersActive);
  ASSERT_EQ(type->dampers.Count(), 2);
  const DamperSet& dampers = type->dampers;
  int32_t front = -1;
  int32_t rear = -1;
  for (int32_t d = 0; d < dampers.Count(); ++d) {
    (dampers.Damper(d).Selection() == RString("front") ? front : rear) = d;
  }
  ASSERT_EQ(dampers.VertexDampers().Size(), 2);
  EXPECT_EQ(dampers.VertexDampers()[0], front) << "the front wheel's point";
  EXPECT_EQ(dampers.VertexDampers()[1], rear) << "the back wheel's point";
}

// Rest position -0.05 (size 0.1, force 2): the modelled points stand 5 cm
// over the ground the wheels touch. A ridden bike stands on its wheels'
// points (a riderless one lies on its body's geometry); on rigid contacts
// their modelled points rest on the ground.
TEST_F(MotorcycleDampersTest, AStandingBikeSettlesAtItsRideHeightWithItsDampersAtRest) {
  const MotorcycleType* const type = BikeTypeOf("SprungBike");
  ASSERT_NE(type, nullptr);
  const float rest = type->dampers.RestPosition();
  ASSERT_FLOAT_EQ(rest, -0.05f);
  const float wheels = WheelsDepth();
  Motorcycle& sprung = MakeBike("SprungBike", 200.0f, 200.0f);
  Motorcycle& rigid = MakeBike("TestBike", 260.0f, 200.0f);
  SeatRider(sprung);
  SeatRider(rigid);
  const float sprungHeight = SettledHeight(sprung, 4.0f);
  const float rigidHeight = SettledHeight(rigid, 4.0f);
  EXPECT_NEAR(sprungHeight, wheels - rest, 0.005f) << "at its ride height";
  EXPECT_NEAR(rigidHeight, wheels, 0.01f);
  EXPECT_GT(sprungHeight, rigidHeight + 0.04f);
  for (const float position : sprung.BikeState().damperPositions) EXPECT_NEAR(position, rest, 0.003f);
  EXPECT_NEAR(sprung.BikeState().Orientation().Up().y, 1.0f, 1e-3f) << "standing upright";
}

// Dropped from 30 cm the bike's dampers take the landing within their
// travel and it settles at the same height.
TEST_F(MotorcycleDampersTest, ADroppedBikeIsCaughtByItsDampersAndSettlesAtItsRideHeight) {
  const float wheels = WheelsDepth();
  Motorcycle& bike = MakeBike("SprungBike", 200.0f, 200.0f);
  SeatRider(bike);
  Matrix4 dropped = bike.BikeState().Transform();
  dropped.position.y += 0.3f;
  bike.SetTransform(dropped);
  float lowest = 1e9f;
  for (int i = 0; i < 30; ++i) {
    Ride(bike, 0.1f);
    const Vector3 at = bike.BikeState().Position();
    lowest = std::min(lowest, at.y - ServerLandscape()->SurfaceY(at.x, at.z));
  }
  EXPECT_GT(lowest, wheels - 0.1f) << "no deeper than the dampers' travel";
  EXPECT_NEAR(SettledHeight(bike, 2.0f), wheels + 0.05f, 0.005f);
}

}  // namespace
