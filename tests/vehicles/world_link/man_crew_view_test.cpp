// The camera's view of a seated character from his body: his eye in his
// own model space where the world sees it from, his look seen from his
// body however he stands turned, his head's offsets; a person without a
// body answers nothing, so the vehicle keeps its own answers.

#include <gtest/gtest.h>

#include "tests/game/characters/animation/man_view_fixture.h"
#include "vehicles/world_link/man_crew_view.h"

namespace man_crew_view_test {
namespace {

using man_test::TestMan;
using man_view_test::ManViewTest;

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_F(ManViewTest, ACharacterAnswersFromHisBodyInHisOwnSpaceAndAPlainPersonNothing) {
  Ref<TestMan> man = MakeMan();
  ASSERT_GE(man->Type().pilotPointIndex, 0);
  Matrix4 frame = kIdentityMatrix4;
  frame.orientation.SetRotationY(1.0f);
  frame.position = Vector3(10.0f, 2.0f, -4.0f);
  ManVisualState& state = man->ManState();
  state.SetTransform(frame);
  state.headOffsets[ManVisualState::kHeadSideways] = 0.25f;
  state.headOffsets[ManVisualState::kHeadForward] = -0.5f;
  const ManCrewView view;

  const std::optional<Vector3> eye = view.CameraPoint(*man, 0);
  const std::optional<CrewViewPoints> points = view.ViewPoints(*man);
  ASSERT_TRUE(eye);
  ASSERT_TRUE(points);
  ExpectNear(frame.TransformPoint(*eye), points->eye, "his eye, seen from the world");
  // Looking straight ahead he looks along his body's forward, whichever
  // way the body is turned.
  const std::optional<Vector3> look = view.LookDirection(*man);
  ASSERT_TRUE(look);
  ExpectNear(*look, Vector3(0.0f, 0.0f, 1.0f), "ahead of his body");
  const std::optional<CrewHeadPose> pose = view.HeadPose(*man);
  ASSERT_TRUE(pose);
  ExpectNear(pose->offset, Vector3(0.25f, 0.0f, -0.5f), "head offsets");
  EXPECT_EQ(view.InsideViewLevel(*man), man->Type().pilotLevel);

  const Ref<Person> plain(new Person(nullptr, static_cast<EntityAIType*>(BoundType("Viewer")), CreationRecord{}));
  EXPECT_FALSE(view.CameraPoint(*plain, 0));
  EXPECT_FALSE(view.LookDirection(*plain));
  EXPECT_FALSE(view.HeadPose(*plain));
  EXPECT_FALSE(view.ViewPoints(*plain));
  EXPECT_EQ(view.InsideViewLevel(*plain), -1);
}

}  // namespace
}  // namespace man_crew_view_test
