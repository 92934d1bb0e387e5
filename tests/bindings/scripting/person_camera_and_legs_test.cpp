// The "Man" natives' camera point and direction are the character's own,
// and the script command that breaks legs breaks a character's.

#include <gtest/gtest.h>

#include "bindings/scripting/person_hands.h"
#include "bindings/scripting/person_move_scripts.h"
#include "tests/game/characters/animation/man_view_fixture.h"

namespace person_camera_and_legs_test {
namespace {

using man_view_test::ManViewTest;
using man_view_test::TestMan;

TEST_F(ManViewTest, TheCameraNativesAnswerTheCharactersPointAndDirection) {
  Ref<TestMan> man = MakeMan();
  Matrix4 frame = kIdentityMatrix4;
  frame.orientation.SetRotationY(-1.5707964f);
  man->ManState().SetTransform(frame);
  man->ManState().pilotPointPosition = Vector3(3.0f, 1.6f, 4.0f);
  game::PersonHands hands;
  const Vector3 direction = hands.CameraDirection(*man);
  EXPECT_NEAR(direction.x, frame.orientation.Direction().x, 1e-5f);
  EXPECT_NEAR(direction.z, frame.orientation.Direction().z, 1e-5f);
  EXPECT_EQ(hands.CameraPosition(*man), Vector3(3.0f, 1.6f, 4.0f));
}

TEST_F(ManViewTest, TheBreakLegsCommandBreaksACharactersLegsAndLeavesOtherObjects) {
  Ref<TestMan> man = MakeMan();
  game::CharacterScriptMoves moves;
  moves.BreakLegs(*man);
  EXPECT_NEAR(man->GetHitValue(man->Type().hitLegsIndex), 0.91f, 1e-6f);
  const Ref<Object> plain(new Object(nullptr, CreationRecord{}, true));
  moves.BreakLegs(*plain);  // no character: nothing to break
}

}  // namespace
}  // namespace person_camera_and_legs_test
