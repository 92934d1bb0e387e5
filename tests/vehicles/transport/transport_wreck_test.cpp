// The wreck's step: a box-shaped wreck of 1,000 kg with eight land-contact
// points over a flat terrain of the test landscape, or under the sea.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "landscape/ground_contact.h"
#include "landscape/landscape.h"
#include "objects/object_keys.h"
#include "objects/object_network.h"
#include "tests/landscape/roadway_fixture.h"
#include "tools/model_builder/model_builder.h"
#include "src/base_world/base_world.h"
#include "tests/support/still_entity_world.h"
#include "tests/support/wreck_box_model.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport_visual_state.h"

namespace transport_wreck_test {

using vehicles_test::VehicleTest;

// Puts a wreck over a flat terrain and checks its motion, rest, contacts and crew. The fixture
// installs an entity world and enters the box model before the vehicle class that names it. A test
// then lays the terrain with UseTerrainAt where it needs one, places the wreck with WreckAt and
// steps it, either by calling SimulateWreck itself or for a span of time through Run. The touch
// and ground surface tests use no terrain and hand made-up contacts straight to the method they
// check. Others add a crate, a building or a tree to the landscape as something to meet.
constexpr int kCells = 32;
constexpr float kCell = 10.0f;
constexpr float kStep = 0.02f;

class TransportWreckTest : public VehicleTest {
 protected:
  TransportWreckTest() {
    InstallEntityWorld(&world_);
    EnterModel("data\\wreck", vorn::test::kWreckBoxModel);
    UseVehicles(" class Wreck : VehicleBase { scope = 2; model = \"data\\wreck\"; maxSpeed = 100;"
                " transportSoldier = 1; };");
  }
  // The wreck is let go first, while the landscape and the entity world still exist. The landscape
  // is null in tests that never call UseTerrainAt, hence the check. The installed world is a
  // member of this fixture, so its pointer has to be withdrawn before the member is destroyed.
  ~TransportWreckTest() override {
    wreck_ = nullptr;
    if (landscape_) zrn::ForgetWorld(landscape_.get());
    InstallEntityWorld(nullptr);
  }

  // The terrain at one height everywhere; the sea lies at 0.
  void UseTerrainAt(float height) {
    landscape_ = CreateLandscape(nullptr, nullptr);
    ASSERT_TRUE(landscape_->SetDimensions(kCells, kCells, kCells, kCells, kCell));
    for (int z = 0; z < kCells; ++z) {
      // Setting one height at all 32 x 32 points makes the ground level wherever the wreck slides:
      // 32 cells of 10 m span 320 m, and the wreck starts near the middle at 150, 150.
      for (int x = 0; x < kCells; ++x) landscape_->GetScenery().SetHeight(x, z, height);
    }
  }

  // The wreck level, its centre at the height.
  Transport& WreckAt(float height) {
    // The fixture keeps one wreck at a time: a second call replaces the reference, so a reference
    // returned earlier must not be used after it.
    wreck_ = MakeVehicle("Wreck");
    EXPECT_TRUE(wreck_);
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(150.0f, height, 150.0f);
    wreck_->SetTransform(placed);
    // A wreck at rest skips its step, so it is woken here; a test that wants it resting calls Stop
    // afterwards.
    wreck_->WakeUp();
    return *wreck_;
  }

  // Steps in slices of 0.02 s, so 12 s is about 600 steps. The world's clock moves on before the
  // step, so the step sees the new time. Tests that call SimulateWreck themselves leave the clock
  // where it is.
  void Run(Transport& wreck, float seconds) {
    for (float t = 0.0f; t < seconds; t += kStep) {
      world_.now = world_.now.AddSeconds(kStep);
      wreck.SimulateWreck(kStep, 0);
    }
  }

  vorn::test::StillEntityWorld world_;
  LandscapeHandle landscape_;
  Ref<Transport> wreck_;
};

TEST_F(TransportWreckTest, AWreckAtRestWithoutAnImpulseStaysWhereItIsAndAnImpulseWakesIt) {
  UseTerrainAt(5.0f);
  // The base is 0.5 m under the centre, so at 5.45 it lies 0.05 m inside the ground at 5. A step
  // that looked for contacts would find some, which gives the later check of IsOnLand its meaning.
  Transport& wreck = WreckAt(5.45f);
  wreck.Stop();
  // An arbitrary marker: it survives the step only if the energy is not written at all.
  wreck.lastEnergy = 123.0f;
  wreck.SetLandContact(false);
  wreck.SimulateWreck(kStep, 0);
  EXPECT_FALSE(wreck.IsMoving());
  EXPECT_EQ(wreck.CurrentState().Position().y, 5.45f);
  EXPECT_EQ(wreck.lastEnergy, 123.0f) << "no energy step at rest";
  EXPECT_FALSE(wreck.IsOnLand()) << "no contacts at rest";

  // An impulse of 3000 on 1,000 kg is worth 3 m/s along z. The check below asks for more than 1
  // m/s, which leaves room for what the ground takes off in the same step.
  wreck.AddImpulse(Vector3(0.0f, 0.0f, 3000.0f), Vector3(0.0f, 0.0f, 0.0f));
  wreck.SimulateWreck(kStep, 0);
  EXPECT_TRUE(wreck.IsMoving());
  EXPECT_GT(wreck.CurrentState().Speed().z, 1.0f) << "moved in the same step";
  EXPECT_TRUE(wreck.IsOnLand());
}

TEST_F(TransportWreckTest, AStepOfNoTimeGivesNoContactForces) {
  UseTerrainAt(5.0f);
  // The base starts at 4.9, 0.1 m inside the ground, so it is the zero step length and not a lack
  // of depth that keeps the contact flag clear and the speed at 0.
  Transport& wreck = WreckAt(5.4f);
  wreck.SetLandContact(false);
  wreck.SimulateWreck(0.0f, 0);
  EXPECT_FALSE(wreck.IsOnLand());
  EXPECT_EQ(wreck.CurrentState().Speed().y, 0.0f);
}

TEST_F(TransportWreckTest, ADroppedWreckFallsLandsOnTheGroundAndComesToRest) {
  UseTerrainAt(5.0f);
  // The base starts at 7.5, 2.5 m above the ground. Free fall takes roughly 0.7 s of the 12 s run
  // below, and the rest is left for bouncing and settling.
  Transport& wreck = WreckAt(8.0f);
  wreck.SimulateWreck(kStep, 0);
  EXPECT_LT(wreck.CurrentState().Speed().y, 0.0f) << "gravity";
  Run(wreck, 12.0f);
  EXPECT_TRUE(wreck.IsOnLand());
  EXPECT_FALSE(wreck.IsMoving()) << "at rest on land";
  // The base 0.5 m under the centre stands on the ground, a few
  // centimetres in where the springs carry it.
  EXPECT_NEAR(wreck.CurrentState().Position().y, 5.5f, 0.15f);
  EXPECT_TRUE(wreck.CurrentState().Position().IsFinite());
}

TEST_F(TransportWreckTest, AWreckInWaterNeverRests) {
  UseTerrainAt(-6.0f);
  // The centre is 1 m under the sea's surface and the base at -1.5 is 4.5 m above the bed, so the
  // wreck starts afloat in open water and not on the bottom.
  Transport& wreck = WreckAt(-1.0f);
  Run(wreck, 6.0f);
  EXPECT_TRUE(wreck.IsInWater());
  EXPECT_TRUE(wreck.IsMoving());
  EXPECT_TRUE(wreck.CurrentState().Position().IsFinite());
}

TEST_F(TransportWreckTest, ASpeedThatIsNoNumberPutsTheWreckAtRestWhereItIs) {
  UseTerrainAt(5.0f);
  Transport& wreck = WreckAt(6.0f);
  // One bad component is enough to spoil a position once it is integrated. The checks after the
  // step ask for a finite speed as well as a finite position, because a leftover NaN speed would
  // reach the position in a later step; the second of further steps looks for just that.
  wreck.TransportState().SetSpeed(Vector3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f));
  wreck.SimulateWreck(kStep, 0);
  EXPECT_FALSE(wreck.IsMoving());
  EXPECT_TRUE(wreck.CurrentState().Speed().IsFinite());
  EXPECT_TRUE(wreck.CurrentState().Position().IsFinite());
  EXPECT_NEAR(wreck.CurrentState().Position().x, 150.0f, 1e-3f);
  Run(wreck, 1.0f);
  EXPECT_TRUE(wreck.CurrentState().Position().IsFinite());
}

TEST_F(TransportWreckTest, CrewPutOutOfAWreckStandOnItWhereTheirGetOutPointIsTaken) {
  UseTerrainAt(5.0f);
  std::string error;
  const Ref<LODShape> crate = model_builder::BuildModel(
      R"({"levels": [{"resolution": "geometry", "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1],
          "selection": "component01"}], "mass": 500.0}]})",
      "test\\crate.p3d", error);
  ASSERT_TRUE(crate) << error;
  // The same ejection is run twice, first with the get-out point clear and then with a crate on
  // it, each time with a fresh wreck and rider.
  for (const bool taken : {false, true}) {
    Transport& wreck = WreckAt(5.5f);
    const Ref<Person> rider = MakePerson();
    ASSERT_TRUE(wreck.GetInCargo(*rider, 0, false, true));
    // Read while the rider is still seated, because the crate has to stand at this very point
    // before the crew is put out. The crate is 2 m wide and reaches 1 m to either side of it.
    const Vector3 place = wreck.GetGetOutPointForUnit(*rider).position;
    Ref<Object> blocker;
    if (taken) blocker = landscape_->CreateObjectFromShape(Vector3(place.x, 5.0f, place.z), 0.0f, crate.Get());
    wreck.SetDamageRaw(1.0f);
    ASSERT_TRUE(wreck.EjectCargo()) << taken;
    ASSERT_FALSE(wreck.IsCrewMember(*rider));
    const Vector3 at = rider->CurrentState().Position();
    if (taken) {
      EXPECT_NEAR(at.x, 150.0f, 1e-3f) << "onto the wreck";
      EXPECT_NEAR(at.z, 150.0f, 1e-3f);
      // The height is the wreck's centre plus its radius, so the rider is put above the hull
      // whatever way the box lies.
      EXPECT_NEAR(at.y, 5.5f + wreck.GetRadius(), 1e-3f) << "raised by its radius";
    } else {
      EXPECT_NEAR(at.x, place.x, 1e-3f) << "at the clear get-out point";
      EXPECT_NEAR(at.z, place.z, 1e-3f);
    }
    // Empties the seats before the next round replaces the wreck.
    wreck.CleanUpCrew();
  }
}

TEST_F(TransportWreckTest, ATouchPushesOnlyAgainstAnApproachAlongTheNormalsOfItsFaces) {
  struct Case {
    Vector3 otherSpeed;
    bool pushes;
  };
  // The wreck falls at 2 m/s onto a thing. A thing moving along the
  // normal at half the closing speed or more (here from 2 m/s up) takes
  // no impulse: o = 2.1 against the closing 4.1 stops it, 1.9 against
  // 3.9 does not.
  const Case cases[] = {{Vector3(0.0f, 0.0f, 0.0f), true},
                        {Vector3(0.0f, 1.9f, 0.0f), true},
                        {Vector3(0.0f, 2.1f, 0.0f), false}};
  // With the thing at rest the closing speed is 2 and its half is 1, more than the thing's 0, so
  // the wreck is pushed. The three cases differ in nothing but the thing's speed.
  for (const Case& c : cases) {
    Transport& wreck = WreckAt(6.0f);
    wreck.TransportState().SetSpeed(Vector3(0.0f, -2.0f, 0.0f));
    const Ref<Transport> thing = MakeVehicle("Wreck");
    thing->TransportState().SetSpeed(c.otherSpeed);
    // Two points of one face group: the second normal is not added.
    const Transport::TouchPoint touch[] = {
        {Vector3(150.0f, 5.5f, 150.0f), Vector3(0.0f, 1.0f, 0.0f), thing.Get(), 7},
        {Vector3(150.0f, 5.5f, 150.0f), Vector3(1.0f, 0.0f, 0.0f), thing.Get(), 7}};
    // The method adds the impulse it gives to this sum, so an untouched 0 shows that no push was
    // made.
    float sum = 0.0f;
    wreck.ResolveContactImpulse(touch, 0, 2, sum);
    const Vector3 speed = wreck.CurrentState().Speed();
    if (c.pushes) {
      EXPECT_GT(sum, 0.0f);
      EXPECT_GT(speed.y, -2.0f) << "slowed along the first normal";
      EXPECT_NEAR(speed.x, 0.0f, 1e-4f) << "never along the second";
      // The two bodies are read differently: the wreck's own speed has changed by now, while the
      // thing's share waits in its impulse force. It points down, against the normal that pushes
      // the wreck up.
      EXPECT_GT(thing->ImpulseForce().SquaredSize(), 0.0f) << "the other takes the opposite";
      EXPECT_LT(thing->ImpulseForce().y, 0.0f);
    } else {
      EXPECT_EQ(sum, 0.0f);
      EXPECT_EQ(speed.y, -2.0f);
    }
  }
}

TEST_F(TransportWreckTest, TheGroundSurfaceIsTheOneMetMostOftenAndTheFirstOfEqualCounts) {
  vorn::test::DescribedSurface grass("grass", false, 0.1f);
  vorn::test::DescribedSurface gravel("gravel", false, 0.3f);
  Transport& wreck = WreckAt(6.0f);
  // Builds a contact buffer from pairs of a surface and its under value, in the order given. The
  // order matters, since it decides between equal counts. The returned pointer is a temporary that
  // lives to the end of the call it is used in.
  const auto contacts = [](std::initializer_list<std::pair<const Texture*, float>> list) {
    auto buffer = std::make_unique<GroundContactBuffer>();
    for (const auto& [surface, under] : list) {
      GroundContact contact;
      contact.surface = surface;
      contact.under = under;
      buffer->Add(contact);
    }
    return buffer;
  };
  // Grass and gravel are counted twice each, and grass was met first, so it wins the tie.
  wreck.UpdateGroundSurface(*contacts({{&grass, 0.1f}, {&gravel, 0.1f}, {&gravel, 0.1f}, {&grass, 0.1f}}));
  EXPECT_EQ(wreck.groundSurface, grass.Surface());
  // The last grass contact has a negative under value and drops out, leaving grass 1 against
  // gravel 2.
  wreck.UpdateGroundSurface(*contacts({{&grass, 0.1f}, {&gravel, 0.1f}, {&gravel, 0.1f}, {&grass, -0.1f}}));
  EXPECT_EQ(wreck.groundSurface, gravel.Surface()) << "a contact to ignore is not counted";
  // A contact without a surface clears the gravel kept from the call before.
  wreck.UpdateGroundSurface(*contacts({{nullptr, 0.1f}}));
  EXPECT_EQ(wreck.groundSurface, nullptr);
}

TEST_F(TransportWreckTest, AWreckSlidingIntoABuildingIsStoppedByItAndTheBuildingStays) {
  UseTerrainAt(5.0f);
  std::string error;
  const Ref<LODShape> block = model_builder::BuildModel(
      R"({"levels": [{"resolution": "geometry", "boxes": [{"min": [-1, 0, -3], "max": [1, 3, 3],
          "selection": "component01"}], "mass": 5000.0, "properties": {"class": "building"}}]})",
      "test\\building.p3d", error);
  ASSERT_TRUE(block) << error;
  // The block reaches 1 m to either side of x 153, so its near face is at 152, 2 m from the
  // wreck's starting centre. The limit of 151.5 below therefore keeps the centre short of that
  // face.
  const Ref<Object> wall = landscape_->CreateObjectFromShape(Vector3(153.0f, 5.0f, 150.0f), 0.0f, block.Get());
  ASSERT_TRUE(wall);
  const Vector3 wallAt = wall->GetVisualState().Position();
  Transport& wreck = WreckAt(5.5f);
  // Unhindered it would slide on to x 153.9.
  wreck.TransportState().SetSpeed(Vector3(12.0f, 0.0f, 0.0f));
  Run(wreck, 1.5f);
  EXPECT_LT(wreck.CurrentState().Position().x, 151.5f) << "held off by the building";
  EXPECT_EQ(wall->GetVisualState().Position().x, wallAt.x) << "inverse mass 0: it never moves";
  EXPECT_TRUE(wreck.CurrentState().Position().IsFinite());
}

// The server's objects: a tree's damage applies at once.
class WreckServer final : public ObjectNetwork {
 public:
  // Must be constructed before the wreck hits the tree, and withdraws itself when the test ends.
  WreckServer() { InstallObjectNetwork(this); }
  ~WreckServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

TEST_F(TransportWreckTest, ALightTreeHitByAWreckIsDestroyedByIt) {
  const WreckServer server;
  UseTerrainAt(5.0f);
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": "geometry", "boxes": [{"min": [-0.3, 0, -0.3], "max": [0.3, 3, 0.3],
          "selection": "component01"}], "mass": 20.0, "properties": {"class": "tree"}}]})",
      "test\\tree.p3d", error);
  ASSERT_TRUE(model) << error;
  const Ref<Object> tree = landscape_->CreateObjectFromShape(Vector3(152.0f, 5.0f, 150.0f), 0.0f, model.Get());
  ASSERT_TRUE(tree);
  // Guards the setup: the model's class property has to make this a tree, or the damage checked
  // below would not be that of a tree.
  ASSERT_EQ(tree->GetDestructType(), DestructType::Tree);
  Transport& wreck = WreckAt(5.5f);
  // The trunk's near face is at 151.7, 1.7 m from the wreck's centre, and at 12 m/s the wreck
  // reaches it well within the second that is run.
  wreck.TransportState().SetSpeed(Vector3(12.0f, 0.0f, 0.0f));
  Run(wreck, 1.0f);
  EXPECT_GE(tree->GetDamage(), 1.0f) << "armour x mass / 5 is far below the wreck's push";
}

}  // namespace transport_wreck_test
