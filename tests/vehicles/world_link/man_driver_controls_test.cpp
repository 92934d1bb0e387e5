// A seated driver's hands and feet take the controls his vehicle names,
// where the vehicle's own step solved them for his seat; a passenger, and
// a character on foot, hold none.

#include "vehicles/world_link/man_driver_controls.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "core/strings/interned_string.h"
#include "entities/type_creation.h"
#include "modelanim/animation_holder.h"
#include "modelanim/skeletal/skeleton.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "models/lod_shape.h"
#include "models/proxy_object.h"
#include "models/shape.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"

namespace {

// A box with the driver's seat and one cargo seat.
constexpr const char* kDrivenModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, 0, -1], "max": [2, 1, 1]}], "proxies": [
      {"name": "crew\\driverseat", "id": 1, "position": [0.5, 0.5, 0.4], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\cargoseat", "id": 1, "position": [-0.5, 0.5, -0.4], "direction": [0, 0, 1], "up": [0, 1, 0]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

// Builds a one-driver, one-passenger car on a model with a hand-made skeleton and one pedal
// animation, so that the bones and frames the driver receives can be compared with the car's own
// type and state.
class ManDriverControlsTest : public man_type_test::ManTypeTest {
 protected:
  // The model gets its skeleton before the classes naming its wheel and pedal are read, so a type
  // made from them finds the bones already there.
  ManDriverControlsTest() {
    vorn::test::RegisterVehicleSimulation<TransportType>("drivenvehicle");
    model_ = EnterModel("data\\driven", kDrivenModel);
    // A model that failed to load is passed over here, because the test body asserts on model_ and
    // reports it there.
    if (model_ != nullptr) AddSkeleton();
    // Both hands name the same bone, and the left leg's name is left empty to cover a limb without
    // a control. The test expects -1 for that limb.
    UseMen("class Driver: ManBase {};" + vorn::test::VehicleBaseClass("drivenvehicle") +
               vorn::test::kCrewClasses +
               " class Driven : VehicleBase { scope = 2; model = \"data\\driven\"; "
               "transportSoldier = 1;"
               "   driverLeftHandAnimName = \"wheel\"; driverRightHandAnimName = \"wheel\";"
               "   driverLeftLegAnimName = \"\"; driverRightLegAnimName = \"pedal\"; };",
           " class CfgNonAIVehicles {"
           "  class Proxydriverseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; "
           "crewPosition = 0; };"
           "  class Proxycargoseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; "
           "crewPosition = 2; }; };");
  }
  // The registration outlives the fixture object, so the name has to be taken back by hand before
  // another test runs.
  ~ManDriverControlsTest() override { vorn::test::UnregisterVehicleSimulation("drivenvehicle"); }

  // The wheel hangs on the seat; the pedal slides along z by "press".
  void AddSkeleton() {
    Ref<SkeletonSource> skeleton(new SkeletonSource(RString("driven_skeleton")));
    // The order fixes the bone indices used further down: seat is 0, wheel 1 and pedal 2.
    const std::array<std::pair<const char*, const char*>, 3> bones = {
        std::pair<const char*, const char*>{"seat", nullptr},
        {"wheel", "seat"},
        {"pedal", nullptr}};
    for (const auto& [name, parent] : bones) {
      SkeletonBone bone;
      InternString(bone.name, name);
      // A bone without a parent keeps its default parent name. Passing the null pointer on would
      // give InternString no text to read.
      if (parent != nullptr) InternString(bone.parent, parent);
      skeleton->bones.Add(bone);
    }
    model_->skeletonSource = skeleton;
    model_->skeleton = Ref<Skeleton>(new Skeleton(InternedString("driven_skeleton"), skeleton));
    model_->skeletonUses = 1;
    Shape& level = *model_->LevelShape(0);
    // The level uses the whole skeleton, so the maps in both directions are the identity: bone 2
    // of the skeleton is bone 2 of the level. The outer array is sized first because the loop
    // writes to it by index.
    level.skeletonToSubSkeleton.Resize(3);
    for (int32_t bone = 0; bone < 3; ++bone) {
      level.subSkeletonToSkeleton.Add(bone);
      level.skeletonToSubSkeleton[bone].Add(bone);
    }
    // Both seat proxies hang on bone 0, the seat, which is also the wheel's parent.
    for (const Ref<ProxyObject>& proxy : level.proxies) proxy->bone = 0;
    auto holder = std::make_unique<AnimationHolder>();
    // With maxValue 1, the animation's phase decides how far the pedal has moved along z.
    holder->animations.Add(animation_type_text::MakeType(
        "press", R"(type = "translationZ"; source = "press"; selection = "pedal"; maxValue = 1;)",
        model_->AnimatedView()));
    holder->levelTables.Resize(1);
    // One list per bone for the single level. Only the pedal's list, at index 2, names animation
    // 0, so seat and wheel have no animation of their own. A change in the bone order must be
    // repeated here.
    holder->levelTables[0].Resize(3);
    holder->levelTables[0][2].Add(0);
    model_->animationHolder = std::move(holder);
  }

  // Gives an empty reference when nothing was made or when the object is no transport; the kind is
  // checked before the cast because static_cast does not check it.
  Ref<Transport> MakeCar() {
    Ref<Object> made(NewVehicle("Driven", "", false, &bank_));
    if (!made || !made->IsKindOf(NetworkObjectKind::Transport)) return Ref<Transport>();
    return Ref<Transport>(static_cast<Transport*>(made.Get()));
  }

  // Stays null when the model could not be entered, so the test asserts on it before making a car.
  LODShape* model_ = nullptr;
};

TEST_F(ManDriverControlsTest, TheDriverTakesTheTargetsHisSeatWasSolvedForAndNobodyElseDoes) {
  ASSERT_NE(model_, nullptr);
  const Ref<Transport> car = MakeCar();
  ASSERT_TRUE(car);
  // One type serves both men, so only their seats can account for different answers.
  ManType& type = const_cast<ManType&>(*Man("Driver"));
  const Ref<man_test::TestMan> driver = man_test::MakeTestMan(type);
  const Ref<man_test::TestMan> passenger = man_test::MakeTestMan(type);
  const TransportDriverControls controls;
  Man::PilotIKTargets targets;
  EXPECT_FALSE(controls.DriverTargets(*driver, targets)) << "on foot";

  ASSERT_TRUE(car->GetInDriver(*driver, false, true));
  ASSERT_TRUE(car->GetInCargo(*passenger, 0, false, true));
  ASSERT_EQ(driver->HierParent(), car.Get()) << "a seated person is the vehicle's";
  // The phase has to be set before the solve, since the solve fills extraTransforms with the
  // frames for the pose of that moment. Set afterwards, the press would be absent from the pedal's
  // frame.
  car->SetAnimationSourcePhase("press", 0.2f);
  TransportVisualState& state = car->TransportState();
  car->SolveDriverIK(0, car->Type().levelProxies[0], state.extraTransforms);

  ASSERT_TRUE(controls.DriverTargets(*driver, targets));
  // The bones are compared with those the type holds, so the test does not depend on how they are
  // numbered.
  EXPECT_EQ(targets.leftHand, car->Type().driverLeftHandBone);
  EXPECT_EQ(targets.rightHand, targets.leftHand) << "one wheel for both hands";
  EXPECT_EQ(targets.leftLeg, -1);
  EXPECT_EQ(targets.rightLeg, car->Type().driverRightLegBone);
  // Slot 0 of extraTransforms belongs to the left hand and slot 3 to the right leg.
  EXPECT_EQ(targets.leftHandFrame, state.extraTransforms[0]);
  EXPECT_EQ(targets.rightLegFrame, state.extraTransforms[3]) << "the pressed pedal";
  // Guards against a solve that wrote one frame into both slots, which the two comparisons above
  // would let through.
  EXPECT_NE(targets.rightLegFrame.position, targets.rightHandFrame.position);

  // A fresh struct keeps the driver's answers out of the passenger's question.
  Man::PilotIKTargets none;
  EXPECT_FALSE(controls.DriverTargets(*passenger, none)) << "a passenger holds no controls";
  car->CleanUpCrew();
}

}  // namespace
