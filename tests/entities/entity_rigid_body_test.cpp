// The entity's own rigid body: forces with friction, impulses, contacts,
// the smoothed acceleration, the prediction and the placement on the
// surface.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "objects/object_landscape.h"
#include "tests/entities/entity_support.h"
#include "tests/objects/inert_object_landscape.h"
#include "tools/model_builder/model_builder.h"

namespace rigid_body_test {

using entities_test::EntityTest;

// A plane of terrain (height sx x + sz z) that reports one contact with a
// fixed object for every object query.
class SlopeLandscape final : public vorn::test::InertObjectLandscape {
 public:
  // Installs itself as the global landscape for as long as it lives, so a test just declares one
  // as a local. Only one should exist at a time, since the destructor clears the installed pointer
  // whatever it was.
  SlopeLandscape(float sx, float sz) : sx_(sx), sz_(sz) { InstallObjectLandscape(this); }
  ~SlopeLandscape() override { InstallObjectLandscape(nullptr); }
  float SurfaceY(float x, float z) const override { return sx_ * x + sz_ * z; }
  void SurfaceSlope(float, float, float& slopeX, float& slopeZ) const override {
    slopeX = sx_;
    slopeZ = sz_;
  }
  void ObjectCollision(CollisionBuffer& result, const Object&, const ObjectVisualState&, bool, bool) const override {
    // The counter is mutable because the query is const; it lets a test prove that a gathering did
    // not ask for objects at all.
    ++objectQueries;
    CollisionResult& record = result.Append();
    record.object = touched;
    record.position = {0, 0, 0};
    // Points down, into the touched object's upper side. The gathered contact is expected to carry
    // the opposite direction.
    record.normal = {0, -1, 0};
    record.under = 0.05f;
  }

  // Must be set before a gathering that queries objects, or the reported contact names no object.
  Object* touched = nullptr;
  mutable int objectQueries = 0;

 private:
  float sx_;
  float sz_;
};

// A 2 x 1 x 2 box of 100 kg, its geometry carrying the properties.
Ref<LODShape> BoxModel(const std::string& properties = "") {
  // The properties are spliced in as bare JSON members, such as "placement":"slope", and get their
  // braces here. They belong to the geometry level, next to the mass; the visual level carries
  // neither.
  std::string geometry =
      R"({"resolution":"geometry","mass":100,"boxes":[{"min":[-1,-0.5,-1],"max":[1,0.5,1],"selection":"component01"}])";
  if (!properties.empty()) geometry += R"(,"properties":{)" + properties + "}";
  geometry += "}";
  const std::string json = R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,-0.5,-1],"max":[1,0.5,1]}]},)" +
                           geometry + "]}";
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(json, "rigid\\box.p3d", error);
  EXPECT_NE(model, nullptr) << error;
  return model;
}

// An entity that can be made static, as street lamps make themselves.
class TestEntity final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  // Sets the flag by which the body is treated as static: it then ignores impulses and reports its
  // land contact offset differently.
  void MarkStatic() { ObjectFlagsRef() |= kRefreshesGridCell; }
};

class RigidBodyTest : public EntityTest {
 protected:
  Ref<TestEntity> Make(LODShape* model) { return Ref<TestEntity>(new TestEntity(model, type_.Get(), CreationRecord{})); }
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
};

// Friction is a signed force opposing speed of the same sign, worked out per axis for a unit mass
// over 0.1 s. From speed 2, friction 10 takes away 1, while 100 would take away 10 and stops at
// zero instead. With force 20 and friction 5, speed 1 rises to 3 and then falls to 2.5.
TEST_F(RigidBodyTest, FrictionSlowsAnAxisAndNeverReversesIt) {
  const Ref<TestEntity> entity = Make(nullptr);
  struct FrictionCase {
    const char* name;
    Vector3 speed;
    Vector3 friction;
    Vector3 force;
    Vector3 expected;
  };
  const FrictionCase cases[] = {
      {"friction larger than the speed stops", {2, 0, 0}, {100, 0, 0}, {}, {0, 0, 0}},
      {"smaller friction slows", {2, 0, 0}, {10, 0, 0}, {}, {1, 0, 0}},
      {"friction against the other sign does nothing", {-2, 0, 0}, {10, 0, 0}, {}, {-2, 0, 0}},
      {"force first, then friction", {0, 0, 1}, {0, 0, 5}, {0, 0, 20}, {0, 0, 2.5f}},
      {"each axis on its own", {1, -3, 0}, {100, -10, 0}, {}, {0, -2, 0}},
  };
  for (const FrictionCase& c : cases) {
    // One entity serves all the cases, so the speed left by the previous one has to be
    // overwritten.
    entity->SetSpeed(c.speed);
    entity->ApplyForces(0.1f, c.force, {}, c.friction, {}, 0.0f, false);
    const Vector3& speed = entity->CurrentState().Speed();
    EXPECT_NEAR(speed.x, c.expected.x, 1e-5f) << c.name;
    EXPECT_NEAR(speed.y, c.expected.y, 1e-5f) << c.name;
    EXPECT_NEAR(speed.z, c.expected.z, 1e-5f) << c.name;
  }
}

TEST_F(RigidBodyTest, WithoutAModelTheBodyIsAUnitPoint) {
  const Ref<TestEntity> entity = Make(nullptr);
  Matrix4 turned;
  turned.SetRotationY(0.8f);
  turned.position = {5, 1, 2};
  entity->SetTransform(turned);
  EXPECT_EQ(entity->GetInvMass(), 1.0f);
  // With no model to give an offset, the centre of mass is the position itself, however the entity
  // is turned.
  EXPECT_EQ(entity->GetCenterOfMass(entity->CurrentState()), Vector3(5, 1, 2));
  // A torque of 1 for 0.1 s adds 0.1 of angular momentum, and the unit inertia makes that the
  // angular velocity too.
  entity->ApplyForces(0.1f, {}, {0, 1, 0}, {}, {}, 0.0f, false);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Turning an identity tensor leaves it unchanged, so the 0.8 rotation must not show up here.
      EXPECT_NEAR(entity->InvAngInertia()(row, column), row == column ? 1.0f : 0.0f, 1e-6f);
    }
  }
  EXPECT_NEAR(entity->AngularVelocity().y, 0.1f, 1e-6f) << "the momentum is the angular velocity";
}

TEST_F(RigidBodyTest, SlowMotionComesToRest) {
  const Ref<TestEntity> entity = Make(nullptr);
  // Rest below inverse mass 1 x rest force 2 x dt 0.1 = 0.2.
  entity->SetSpeed({0.19f, 0, 0});
  entity->ApplyForces(0.1f, {}, {}, {}, {}, 2.0f, false);
  EXPECT_EQ(entity->CurrentState().Speed(), Vector3{});
  entity->SetSpeed({0.21f, 0, 0});
  entity->ApplyForces(0.1f, {}, {}, {}, {}, 2.0f, false);
  // The speed comes out whole, not lowered by 0.2: the rest force is a threshold for stopping, not
  // another friction.
  EXPECT_NEAR(entity->CurrentState().Speed().x, 0.21f, 1e-6f);
}

TEST_F(RigidBodyTest, ImpulsesWaitForTheNextStep) {
  const Ref<TestEntity> entity = Make(nullptr);
  // Each part has a squared size of 0.04, which is under the limit of 0.1, so nothing is stored.
  entity->AddImpulse({0.2f, 0, 0}, {0, 0.2f, 0});
  EXPECT_EQ(entity->ImpulseForce(), Vector3{}) << "below 0.1 squared in both parts";
  // The squared size is 100 in the linear part alone; one part over the limit is enough for the
  // impulse to be kept.
  entity->AddImpulse({10, 0, 0}, {});
  EXPECT_EQ(entity->ImpulseForce(), Vector3(10, 0, 0));
  entity->ApplyForces(0.1f, {}, {}, {}, {}, 0.0f, false);
  // The impulse is not multiplied by the time step: 10 x 0.9 x inverse mass 1 gives 9, although
  // the step lasts 0.1 s.
  EXPECT_NEAR(entity->CurrentState().Speed().x, 9.0f, 1e-5f) << "times the impulse factor 0.9";
  // The step uses the stored impulse up, so a second step would not apply it again.
  EXPECT_EQ(entity->ImpulseForce(), Vector3{});
  // A static entity takes none.
  entity->MarkStatic();
  entity->AddImpulse({10, 0, 0}, {});
  EXPECT_EQ(entity->ImpulseForce(), Vector3{});
}

TEST_F(RigidBodyTest, AccelerationIsSmoothedOverSixteenSteps) {
  const Ref<TestEntity> entity = Make(nullptr);
  // A change of 16 m/s in the first step, none in the next fifteen.
  entity->ApplyForces(1.0f, {16, 0, 0}, {}, {}, {}, 0.0f, true);
  // Together with the step above this fills all sixteen slots, so the index wraps round to 0.
  for (int step = 1; step < 16; ++step) entity->ApplyForces(1.0f, {}, {}, {}, {}, 0.0f, true);
  EXPECT_EQ(entity->AccelerationRingIndex(), 0);
  // The mean over the ring: 16 from the first slot and fifteen zeros, divided by 16.
  EXPECT_NEAR(entity->CurrentState().Acceleration().x, 1.0f, 1e-5f);
  // The 17th step takes the first one's place.
  entity->ApplyForces(1.0f, {}, {}, {}, {}, 0.0f, true);
  // The new zero overwrites the 16 in slot 0, so the mean drops to nothing at once, and the index
  // moves on to the next slot to replace.
  EXPECT_EQ(entity->AccelerationRingIndex(), 1);
  EXPECT_NEAR(entity->CurrentState().Acceleration().x, 0.0f, 1e-5f);
}

TEST_F(RigidBodyTest, ContactWeightsShareOne) {
  const Ref<TestEntity> entity = Make(nullptr);
  entity->SetSpeed({0, -1, 0});
  // Two contacts of depth 0.8 at the centre of mass: each weighs 0.625 x
  // 0.8 = 0.5 and takes half the normal speed left.
  const EntityContact contacts[2] = {{{0, 0, 0}, {0, 1, 0}, 0.8f, kGroundContact, nullptr},
                                     {{0, 0, 0}, {0, 1, 0}, 0.8f, kGroundContact, nullptr}};
  entity->ApplyForcesWithContacts(1.0f / 30.0f, {}, {}, contacts, 2);
  // The contacts act one after the other on the speed still left: -1 becomes -0.5, then -0.25. If
  // both worked from the starting speed, they would cancel it completely.
  EXPECT_NEAR(entity->CurrentState().Speed().y, -0.25f, 1e-5f);
}

TEST_F(RigidBodyTest, PointVelocityAndImpulseResponse) {
  const Ref<TestEntity> entity = Make(nullptr);
  // A pure angular impulse on a unit body gives the spin of 1 about y that the following checks
  // start from.
  entity->ApplyImpulse({}, {0, 1, 0});
  EXPECT_NEAR(entity->AngularVelocity().y, 1.0f, 1e-6f);
  const Vector3 v = entity->PointVelocity({1, 0, 0});
  // The spin crossed with the arm: (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
  EXPECT_NEAR(v.z, -1.0f, 1e-6f);
  // Takes the point first and the push second. The push alone gives 1 along z; its turn about y,
  // acting on the same arm, gives another 1. Asking leaves the body as it was, or the momentum
  // checked below would not come to zero.
  const Vector3 response = entity->ImpulseResponse({1, 0, 0}, {0, 0, 1});
  EXPECT_NEAR(response.z, 2.0f, 1e-6f) << "the push and the turn it starts";
  // Here the push comes first and the point second, the reverse of ImpulseResponse. Its arm gives
  // -1 about y, which cancels the spin of 1.
  entity->ApplyImpulseAtPoint({0, 0, 1}, {1, 0, 0});
  EXPECT_NEAR(entity->AngularMomentum().y, 0.0f, 1e-6f) << "the arm's turn takes back the spin";
  EXPECT_NEAR(entity->CurrentState().Speed().z, 1.0f, 1e-6f);
}

// The world inertia and the momentum of an angular velocity set with an
// orientation are worked out when read: they must be those of that
// orientation even after the entity turned, and the steps after it must
// start from them.
TEST_F(RigidBodyTest, AnAngularVelocitySetWithAnOrientationKeepsThatOrientationsInertia) {
  const Ref<LODShape> model = BoxModel();
  ASSERT_NE(model, nullptr);
  Matrix3 given;
  // The box is flatter along y than along x, so a turn about z mixes unequal moments and the world
  // tensor really depends on the orientation.
  given.SetRotationZ(0.7f);
  Matrix3 back;
  back.SetTransposed(given);
  const Matrix3 worldInverse = given * model->invInertia * back;
  const Matrix3 worldInertia = given * model->inertia * back;
  const Vector3 spin(1.0f, 0.5f, 0.0f);
  // The tolerance grows with the expected value, since momenta of a 100 kg body are much larger
  // than its angular velocities.
  const auto near = [](const Vector3& a, const Vector3& b) { return a.Distance(b) < 1e-4f * (1.0f + b.Size()); };
  Matrix4 elsewhere;
  elsewhere.SetRotationX(1.2f);

  const Ref<TestEntity> read = Make(model.Get());
  read->SetAngularVelocity(spin, given);
  // Turns the body before anything has read the inertia. A tensor worked out late from the current
  // orientation would now be the wrong one.
  read->SetTransform(elsewhere);
  EXPECT_TRUE(near(read->AngularMomentum(), worldInertia * spin));
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      EXPECT_NEAR(read->InvAngInertia()(row, column), worldInverse(row, column), 1e-6f) << row << "," << column;
    }
  }

  const Vector3 torque(0.0f, 2.0f, 1.0f);
  // A fresh entity for each path, because a read on the earlier one may already have settled the
  // values whose late working-out is under test.
  const Ref<TestEntity> pushed = Make(model.Get());
  pushed->SetAngularVelocity(spin, given);
  pushed->SetTransform(elsewhere);
  pushed->ApplyImpulse({}, torque);
  // The same as the given spin plus the inverse inertia applied to the torque, so both the old
  // momentum and the response must use the given orientation.
  EXPECT_TRUE(near(pushed->AngularVelocity(), worldInverse * (worldInertia * spin + torque)))
      << "the push adds to the momentum of the given orientation";

  const Ref<TestEntity> stopped = Make(model.Get());
  stopped->SetAngularVelocity(spin, given);
  stopped->ClearAngularMotion();
  EXPECT_EQ(stopped->AngularMomentum(), Vector3{});
  // Clearing takes away the momentum but must keep the inertia, which this push then shows.
  stopped->ApplyImpulse({}, torque);
  EXPECT_TRUE(near(stopped->AngularVelocity(), worldInverse * torque)) << "at rest in the given orientation";
}

TEST_F(RigidBodyTest, PredictedTransformTurnsAboutTheCentreOfMass) {
  const Ref<TestEntity> entity = Make(nullptr);
  entity->SetTransform(Matrix4{kIdentityMatrix3, {3, 0, 0}});
  entity->SetSpeed({1, 0, 0});
  // The unit inertia turns this impulse into an angular velocity of half pi about y, a quarter
  // turn in the second that is predicted.
  entity->ApplyImpulse({}, {0, 1.5707964f, 0});
  entity->SetSpeed({1, 0, 0});
  const Matrix4 ahead = entity->PredictTransform(1.0f);
  // Only the speed moves the position, from 3 to 4: the centre of mass lies at the position here,
  // so the turn does not shift it.
  EXPECT_NEAR(ahead.position.x, 4.0f, 1e-5f);
  EXPECT_NEAR(ahead.orientation.Direction().x, 1.0f, 1e-5f) << "a quarter turn about y";
}

TEST_F(RigidBodyTest, ContactsWithObjectsAndTheGround) {
  SlopeLandscape ground(0.0f, 0.0f);
  const Ref<LODShape> model = BoxModel();
  const Ref<TestEntity> entity = Make(model.Get());
  const Ref<TestEntity> other = Make(model.Get());
  ground.touched = other.Get();
  // The box's underside 0.1 under the flat ground.
  const Matrix4 sunk{kIdentityMatrix3, {0, 0.4f, 0}};
  std::vector<EntityContact> contacts;
  // The last argument leaves objects out, which the query count of 0 confirms.
  entity->GatherContacts(contacts, sunk, 0.0f, true);
  EXPECT_FALSE(entity->HasObjectContact());
  EXPECT_EQ(ground.objectQueries, 0);
  ASSERT_EQ(contacts.size(), 4u) << "the four lower corners";
  for (const EntityContact& contact : contacts) {
    EXPECT_EQ(contact.type, kGroundContact);
    EXPECT_NEAR(contact.depth, 0.1f, 1e-5f);
    EXPECT_EQ(contact.normal, Vector3(0, 1, 0));
  }
  EXPECT_TRUE(entity->IsOnLand());
  contacts.clear();
  entity->GatherContacts(contacts, sunk, 0.0f, false);
  EXPECT_TRUE(entity->HasObjectContact());
  // The object's contact comes before the four from the ground.
  ASSERT_EQ(contacts.size(), 5u);
  EXPECT_EQ(contacts[0].type, kObjectContact);
  EXPECT_EQ(contacts[0].object, other.Get());
  // The landscape reported (0, -1, 0), so the normal has been reversed to point towards this
  // entity.
  EXPECT_EQ(contacts[0].normal, Vector3(0, 1, 0)) << "out of the surface touched";
}

TEST_F(RigidBodyTest, FreeThingsAreHeldUpByTheirContacts) {
  const Ref<LODShape> model = BoxModel();
  const Ref<TestEntity> entity = Make(model.Get());
  const Matrix4 placed{kIdentityMatrix3, {0, 0, 0}};
  // Three shallow contacts weigh 2 each, scaled to 4 together; a deep one
  // lifts the thing by what passes 0.2; water without a volume holds
  // nothing.
  const EntityContact contacts[] = {{{1, -0.5f, 1}, {0, 1, 0}, 0.2f, kGroundContact, nullptr},
                                    {{0, -0.5f, 0}, {0, 1, 0}, 0.3f, kWaterContact, nullptr},
                                    {{-1, -0.5f, 1}, {0, 1, 0}, 0.2f, kGroundContact, nullptr},
                                    {{0, -0.5f, -1}, {0, 1, 0}, 0.5f, kGroundContact, nullptr}};
  std::vector<EntityContact> out;
  Vector3 offset;
  Vector3 force;
  Vector3 torque;
  // The 0.5 deep contact gives an offset of 0.5 - 0.2 = 0.3 and then counts as 0.2 deep like the
  // other two on the ground. Three weights of 2 make 6, which are scaled down to 4, or 4/3 each.
  entity->ThingContactForces(contacts, 4, out, placed, offset, force, torque);
  // Mass 100 x 10 x the total weight of 4; the water contact adds nothing to it.
  EXPECT_NEAR(force.y, 100.0f * 10.0f * 4.0f, 1e-2f);
  EXPECT_NEAR(offset.y, 0.3f, 1e-5f);
  ASSERT_EQ(out.size(), 4u);
  // The depths put out are weights from here on, not metres, and they keep the order of the input.
  EXPECT_NEAR(out[0].depth, 1.0f, 1e-5f) << "a weight of 4/3 held to 1";
  EXPECT_NEAR(out[1].depth, 1.0f, 1e-5f) << "the water's depth by the radius";
}

TEST_F(RigidBodyTest, PlacementOnASlope) {
  SlopeLandscape slope(0.5f, 0.0f);
  struct SlopeCase {
    const char* name;
    std::string properties;
    bool upright;
  };
  const SlopeCase cases[] = {
      {"placement slope stays upright", R"("placement":"slope")", true},
      {"placement vertical stays upright", R"("placement":"vertical")", true},
      {"no placement tilts to the terrain", "", false},
  };
  for (const SlopeCase& c : cases) {
    const Ref<LODShape> model = BoxModel(c.properties);
    const Ref<TestEntity> entity = Make(model.Get());
    // Starts well above the ground, whose height at x = 2 is 1, so the placement has to bring the
    // box down as well as orient it.
    Matrix4 transform{kIdentityMatrix3, {2, 10, 0}};
    entity->PlaceOnSurface(transform, false);
    const Vector3 up = transform.orientation.Up();
    // The terrain rises by 0.5 for each metre along x, so its upward normal leans back along x by
    // the same amount.
    const Vector3 expected = c.upright ? Vector3(0, 1, 0) : Vector3(-0.5f, 1, 0).Normalized();
    EXPECT_NEAR(up.x, expected.x, 1e-5f) << c.name;
    EXPECT_NEAR(up.y, expected.y, 1e-5f) << c.name;
    // The ground slopes only along x, so the tilt is about the z axis and the forward direction
    // stays on z either way.
    EXPECT_NEAR(transform.orientation.Direction().z, c.upright ? 1.0f : 1.0f, 1e-5f) << c.name;
    // The base's centre rests on the surface at the position.
    const Vector3 foot = transform.TransformPoint(entity->GetLowestPoint());
    EXPECT_NEAR(foot.y, slope.SurfaceY(2, 0), 1e-5f) << c.name;
  }
}

TEST_F(RigidBodyTest, LandContactOffsetIsTheBaseUnderTheOrigin) {
  const Ref<LODShape> model = BoxModel();
  const Ref<TestEntity> entity = Make(model.Get());
  // The origin is in the middle of the box, which is 1 high, so its base lies 0.5 below.
  EXPECT_NEAR(entity->GetLandContactOffset().y, -0.5f, 1e-6f);
  EXPECT_EQ(entity->GetLandContactOffset().x, 0.0f);
  entity->MarkStatic();
  EXPECT_EQ(entity->GetLandContactOffset(), -model->boundingCenter) << "a static entity answers as an object";
}

TEST(LowestPlane, TiltedBaseOfAWedge) {
  // A wedge: its underside rises by 0.5 over 2 m along x.
  std::string error;
  const Ref<LODShape> wedge = model_builder::BuildModel(
      R"({"levels":[{"resolution":"geometry","vertices":[[-1,0,-1],[1,0.5,-1],[1,0.5,1],[-1,0,1],[-1,2,-1],[1,2,-1],[1,2,1],[-1,2,1]],
          "faces":[[0,1,2,3],[4,7,6,5],[0,4,5,1],[1,5,6,2],[2,6,7,3],[3,7,4,0]]}]})",
      "rigid\\wedge.p3d", error);
  ASSERT_NE(wedge, nullptr) << error;
  // The base rises 0.5 over 2, a slope of 0.25, so its normal is along (-0.25, 1), the same
  // direction as (-0.5, 2). It points up into the body, and the flat top at height 2 plays no
  // part.
  const BasePlane plane = LowestPlane(*wedge);
  const Vector3 expected = Vector3(-0.5f, 2.0f, 0.0f).Normalized();
  EXPECT_NEAR(plane.normal.x, expected.x, 1e-5f);
  EXPECT_NEAR(plane.normal.y, expected.y, 1e-5f);
  EXPECT_NEAR(plane.normal.z, 0.0f, 1e-5f);
}

}  // namespace rigid_body_test
