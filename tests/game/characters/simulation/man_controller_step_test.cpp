// A character with a physics controller: its moves' displacement goes
// through the controller's Move, so it climbs the course's step exactly as
// a bare controller given the same displacements does.

#include <gtest/gtest.h>

#include "src/physics/physics_character_ctrl.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tools/physics_trace/course.h"

namespace man_controller_step_test {
namespace {

// A character whose moves ask for the course's walk step along x.
class CourseWalker final : public Man {
 public:
  explicit CourseWalker(ManType& type) : Man(type, true, CreationRecord{}) {}
  // The step is handed out per call and not scaled by deltaT, so the distance walked depends on
  // the number of frames. All outputs are written, since the caller's values may be unset.
  bool AdvanceMoves(int32_t& events, float& offsetX, float& offsetZ, float& turn, float deltaT,
                    int32_t precision) override {
    events = 0;
    offsetX = zrn::course::kWalkStep;
    offsetZ = 0.0f;
    turn = 0.0f;
    return false;
  }
};

class ManControllerStepTest : public man_type_test::ManTypeTest {
 protected:
  ManControllerStepTest() { UseMen("class Plain: ManBase {};"); }
};

TEST_F(ManControllerStepTest, TheWalkFollowsTheControllersMoveOverTheStep) {
  // Both courses are built with the same arguments, so any difference at the end comes from how
  // the character was driven.
  zrn::course::Course driven(1, 1, false);
  zrn::course::Course bare(1, 1, false);
  // Declared after the courses and therefore released before them; the character keeps a bare
  // pointer to a controller that belongs to the course.
  Ref<CourseWalker> man(new CourseWalker(*static_cast<ManType*>(BoundType("Plain"))));
  zrn::PhysicsCharacterCtrl& controller = driven.Character(0);
  man->characterController = &controller;
  // Entity and controller must start at the same place, or the comparisons at the end would carry
  // the starting offset.
  man->ManState().SetTransform(controller.GetTransform());
  // From x = 2 over the 0.3 m step at x = 10.
  for (int frame = 0; frame < 100; ++frame) {
    man->Simulate(zrn::course::kFrameTime, 0);
    driven.World().Advance(zrn::course::kFrameTime);
    bare.Frame();
  }
  const Vector3 at = man->ManState().Position();
  const Vector3 reference = bare.Character(0).GetTransform().position;
  // Checked first because the comparisons with the bare course would also hold if both bodies had
  // stopped in front of the step.
  EXPECT_GT(at.x, zrn::course::kStepStart + 0.5f);
  EXPECT_NEAR(at.y, zrn::course::kStepHeight, 0.05f) << "the controller lifted the body onto the step";
  EXPECT_NEAR(at.x, reference.x, 1e-4f);
  EXPECT_NEAR(at.y, reference.y, 1e-4f);
  EXPECT_NEAR(at.z, reference.z, 1e-4f);
  const Vector3 held = controller.GetTransform().position;
  EXPECT_NEAR(at.x, held.x, 1e-5f) << "the entity stands where its controller does";
}

TEST_F(ManControllerStepTest, AMoveThroughTheControllerStandsWhereTheControllerPutsIt) {
  zrn::course::Course course(1, 1, false);
  Ref<CourseWalker> man(new CourseWalker(*static_cast<ManType*>(BoundType("Plain"))));
  zrn::PhysicsCharacterCtrl& controller = course.Character(0);
  man->characterController = &controller;
  // The controller's own z is kept, so the request changes the place along x and asks for height
  // 0.
  const Vector3 wanted(4.0f, 0.0f, controller.GetTransform().position.z);
  man->MoveToThroughController(wanted);
  const Vector3 held = controller.GetTransform().position;
  EXPECT_NEAR(held.x, 4.0f, 1e-4f);
  // Compared exactly, and with the controller instead of the request: the entity takes over the
  // position the controller ended at, whose height may differ from the 0 asked for.
  EXPECT_EQ(man->ManState().Position().x, held.x);
  EXPECT_EQ(man->ManState().Position().y, held.y) << "the controller's own answer";
  // With the pointer cleared the same call sets the position directly, so all three coordinates
  // must match exactly.
  man->characterController = nullptr;
  man->MoveToThroughController(Vector3(7, 1, 2));
  EXPECT_EQ(man->ManState().Position(), Vector3(7, 1, 2)) << "without a controller, straight there";
}

}  // namespace
}  // namespace man_controller_step_test
