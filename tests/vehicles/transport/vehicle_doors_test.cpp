// A vehicle type's doors: the "AnimationSources" classes whose source is
// "door" number the doors in the order the model's animations made them,
// the crew positions name theirs by class name, and every vehicle's states
// hold one door each whose phase its source reads.

#include <gtest/gtest.h>

#include <memory>

#include "modelanim/animation_holder.h"
#include "models/lod_shape.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/door_animation_source.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret_type.h"

namespace {

class VehicleDoorsTest : public vehicles_test::VehicleTest {
 protected:
  VehicleDoorsTest() {
    // The animations name their sources; two share the left door.
    LODShape* const model = EnterModel("data\\doors");
    auto animations = std::make_unique<ModelAnimations>();
    for (const auto& [name, source] : {std::pair<const char*, const char*>{"leftDoor", "DoorL"},
                                       {"hatch", "Hatch"},
                                       {"rightDoor", "DoorR"},
                                       {"leftDoorHinge", "DoorL"},
                                       {"trunk", "Trunk"}}) {
      animations->animations.Add(animation_type_text::MakeNamed(name, source));
    }
    model->animationHolder = std::move(animations);
    UseVehicles(
        " class Van : VehicleBase { scope = 2; model = \"data\\doors\"; transportSoldier = 3;"
        "   driverDoor = \"doorr\"; cargoDoors[] = {\"DoorL\", \"Nowhere\"};"
        "   class AnimationSources { class DoorL { source = \"door\"; animPeriod = 2; };"
        "     class Hatch { source = \"user\"; animPeriod = 1; };"
        "     class DoorR { source = \"Door\"; animPeriod = 0.5; };"
        "     class Trunk { source = \"door\"; animPeriod = 0; }; };"
        "   class Turrets { class Main : TurretBase { gunnerDoor = \"TRUNK\"; }; }; };"
        " class Jeep : VehicleBase { scope = 2; driverDoor = \"DoorL\"; cargoDoors[] = {\"DoorL\"};"
        "   class Turrets { class Main : TurretBase {}; }; };");
  }
};

TEST_F(VehicleDoorsTest, DoorSourcesNumberTheDoorsAndThePositionsNameTheirsByClass) {
  const TransportType* const van = Type("Van");
  ASSERT_NE(van, nullptr);
  ASSERT_EQ(van->doors.Size(), 3) << "the user source is no door, the shared one is one";
  struct Door {
    const char* name;
    float speed;
  };
  const Door expected[] = {{"DoorL", 0.5f}, {"DoorR", 2.0f}, {"Trunk", 1.0f}};
  for (int32_t i = 0; i < van->doors.Size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_STRCASEEQ(van->doors[i]->GetName().CStr(), expected[i].name);
    EXPECT_EQ(van->doors[i]->DoorIndex(), i) << "numbered in the order made";
    EXPECT_FLOAT_EQ(van->doors[i]->Speed(), expected[i].speed) << "a period of 0 is one second";
  }
  EXPECT_EQ(van->driverDoor, 1) << "names compare without case";
  ASSERT_EQ(van->cargoDoors.Size(), 2);
  EXPECT_EQ(van->cargoDoors[0], 0);
  EXPECT_EQ(van->cargoDoors[1], -1) << "a name no door has";
  EXPECT_EQ(van->GetTurretType(0).gunnerDoor, 2);

  const TransportType* const jeep = Type("Jeep");
  ASSERT_NE(jeep, nullptr);
  EXPECT_EQ(jeep->doors.Size(), 0);
  EXPECT_EQ(jeep->driverDoor, -1);
  ASSERT_EQ(jeep->cargoDoors.Size(), 1);
  EXPECT_EQ(jeep->cargoDoors[0], -1);
  EXPECT_EQ(jeep->GetTurretType(0).gunnerDoor, -1);
  EXPECT_FALSE(Logged("gunnerDoor")) << "a vehicle without doors reads no turret door";
}

TEST_F(VehicleDoorsTest, BindingTheModelAgainMakesTheSameDoors) {
  auto* const van = const_cast<TransportType*>(Type("Van"));
  ASSERT_NE(van, nullptr);
  van->InitShape();
  ASSERT_EQ(van->doors.Size(), 3);
  EXPECT_EQ(van->doors[2]->DoorIndex(), 2);
  EXPECT_EQ(van->driverDoor, 1);
}

TEST_F(VehicleDoorsTest, AVehiclesStatesHoldItsDoorsWhosePhasesTheSourcesRead) {
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  TransportVisualState& state = van->TransportState();
  ASSERT_EQ(state.doors.Size(), 3) << "one closed door per door of the type";
  for (const DoorInfo& door : state.doors) {
    EXPECT_EQ(door.phase, 0.0f);
    EXPECT_FALSE(door.wantedOpen);
  }
  state.doors[1].phase = 0.75f;
  EXPECT_FLOAT_EQ(van->Type().doors[1]->GetPhase(state, *van), 0.75f);
  EXPECT_FLOAT_EQ(van->GetAnimationSourcePhase("doorR"), 0.75f);
  for (const int32_t outside : {-1, 3}) {
    EXPECT_EQ(AnimationSourceDoor(RString("Lost"), outside, 1.0f).GetPhase(state, *van), 0.0f) << outside;
  }
  const Ref<EntityAI> item = MakeItem();
  EXPECT_EQ(van->Type().doors[1]->GetPhase(state, *item), 0.0f) << "no vehicle, no door";

  // Blended, a door's phase moves linearly and it is wanted open when
  // either state wants it.
  const Ref<ObjectVisualState> later = state.Clone();
  auto& next = static_cast<TransportVisualState&>(*later);
  next.doors[1].phase = 0.25f;
  next.doors[2].wantedOpen = true;
  const Ref<ObjectVisualState> blend = state.Clone();
  state.Interpolate(next, 0.5f, *blend);
  const auto& mid = static_cast<const TransportVisualState&>(*blend);
  EXPECT_FLOAT_EQ(mid.doors[1].phase, 0.5f);
  EXPECT_FALSE(mid.doors[0].wantedOpen);
  EXPECT_TRUE(mid.doors[2].wantedOpen);
}

}  // namespace
