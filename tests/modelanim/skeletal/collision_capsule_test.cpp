// Collision capsules read from a collision model by the skeleton's
// patterns, and written into a character's animated geometry.

#include "modelanim/skeletal/collision_capsule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "modelanim/skeletal/collision_patterns.h"
#include "tests/modelanim/skeletal/fake_model_view.h"
#include "tests/modelanim/skeletal/skeleton_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace model_view_test {
namespace {

using vorn::test::Slot;

// Keeps what was written by index, so a test can tell a vertex that was never written from one
// written with a zero position.
class RecordingTarget final : public CapsuleTarget {
 public:
  void SetAnimatedVertex(int32_t vertex, const Vector3& position) override { vertices[vertex] = position; }
  void SetComponentEnabled(int32_t component, bool enabled) override { components[component] = enabled; }

  std::map<int32_t, Vector3> vertices;
  std::map<int32_t, bool> components;
};

// The order matters: a capsule keeps its points in the order of these names.
AutoArray<InternedString> Pattern(const std::vector<std::string>& names) {
  AutoArray<InternedString> pattern;
  for (const std::string& name : names) pattern.Add(InternedString(name.c_str()));
  return pattern;
}

AutoArray<int32_t> Ints(const std::vector<int32_t>& values) {
  AutoArray<int32_t> list;
  for (const int32_t value : values) list.Add(value);
  return list;
}

::testing::AssertionResult SamePoint(const Vector3& a, const Vector3& b) {
  // Compared with a tolerance because the expected points are sums of floats. A component that is
  // not a number fails the comparison and so the check.
  if (std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f && std::fabs(a.z - b.z) <= 1e-6f) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

// Covers the ways a selection and a pattern can meet: head has a single vertex, feet has two,
// hands is in the pattern but not in the model, and stray is in the model but not in the pattern.
TEST(CollisionCapsule, RecordsSingleVertexSelectionsOfThePatternInFileCoordinates) {
  FakeModelLoader loader;
  loader.model = std::make_unique<FakeModelView>();
  FakeModelView& model = *loader.model;
  model.points = {Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)};
  // Added to each point read from the model, so the head vertex at (1, 2, 3) is recorded at (1.5,
  // 2, 3).
  model.centring = Vector3(0.5f, 0, 0);
  model.selections = {{InternedString("head"), {0}}, {InternedString("feet"), {1, 2}},
                      {InternedString("stray"), {2}}};
  model.components = {2};
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  CollisionCapsule capsule(RString("anims\\capsule.p3d"));
  // The points follow the pattern and not the model: head is the model's first selection but
  // becomes point 1. Every name gets a point, found or not, so the indices stay in step with the
  // pattern.
  ASSERT_TRUE(capsule.Init(loader, Pattern({"feet", "head", "hands"}), Ints({1, 2})));
  ASSERT_EQ(capsule.Points().Size(), 3);
  EXPECT_TRUE(SamePoint(capsule.Points()[0], Vector3())) << "two vertices: ignored";
  EXPECT_TRUE(SamePoint(capsule.Points()[1], Vector3(1.5f, 2, 3)));
  EXPECT_TRUE(SamePoint(capsule.Points()[2], Vector3())) << "the model lacks it";
  EXPECT_TRUE(SamePoint(capsule.MinCorner(), Vector3(1.55f, 2.05f, 3.05f)));
  EXPECT_TRUE(SamePoint(capsule.MaxCorner(), Vector3(1.45f, 1.95f, 2.95f)));
  EXPECT_EQ(log.Texts(Slot::Warning), std::vector<std::string>{"Unknown selection stray in collision geometry pattern."});
  // One flag for each id in the pattern, telling whether the model has that component: id 1 is
  // missing and id 2 is there.
  ASSERT_EQ(capsule.Components().Size(), 2);
  EXPECT_FALSE(capsule.Components()[0]);
  EXPECT_TRUE(capsule.Components()[1]);
  // An initialised capsule answers true without looking at the new patterns. The empty ones given
  // here must not clear the points, since the update below still works with three.
  EXPECT_TRUE(capsule.Init(loader, Pattern({}), Ints({})));
  EXPECT_EQ(loader.loads, 1) << "read once";

  RecordingTarget target;
  // Index i of each list says where point or component i goes, and -1 skips it. Point 1, the head,
  // is therefore not written, while points 0 and 2 put zero positions into vertices 10 and 12.
  // Component 1 goes to 5; the 6 has no third component to take.
  capsule.Update(target, Ints({10, -1, 12}), Ints({-1, 5, 6}));
  ASSERT_EQ(target.vertices.size(), 2u);
  EXPECT_TRUE(SamePoint(target.vertices[10], Vector3()));
  EXPECT_TRUE(SamePoint(target.vertices[12], Vector3())) << "a missing point is still written";
  EXPECT_EQ(target.components, (std::map<int32_t, bool>{{5, true}})) << "beyond the pattern nothing is written";
}

TEST(CollisionCapsule, AModelWithoutGeometryStaysUninitialisedAndUpdateOnlyReports) {
  FakeModelLoader loader;
  loader.model = std::make_unique<FakeModelView>();
  // A level of -1 means that the model has no geometry, even though it loads.
  loader.model->geometryLevel = -1;
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  CollisionCapsule capsule(RString("anims\\flat.p3d"));
  EXPECT_FALSE(capsule.Init(loader, Pattern({"head"}), Ints({})));
  // A failure is not remembered, so the second call loads the model again and warns again.
  EXPECT_FALSE(capsule.Init(loader, Pattern({"head"}), Ints({})));
  EXPECT_EQ(loader.loads, 2) << "tried again on the next request";
  EXPECT_EQ(log.Texts(Slot::Warning).size(), 2u);
  EXPECT_EQ(log.Texts(Slot::Warning)[0], "No geometry level found in collision shape anims\\flat.p3d");
  RecordingTarget target;
  // Nothing may reach the target from a capsule that was never filled. This report goes to another
  // slot than the warnings about the model.
  capsule.Update(target, Ints({1}), Ints({1}));
  EXPECT_TRUE(target.vertices.empty());
  EXPECT_EQ(log.Texts(Slot::LstF), std::vector<std::string>{"Collision capsule anims\\flat.p3d not initialized."});

  // From here the loader returns null instead of a model, and Init has to answer false without
  // using it.
  loader.model.reset();
  EXPECT_FALSE(capsule.Init(loader, Pattern({"head"}), Ints({}))) << "a model that does not load";
}

TEST(CollisionPatterns, AreReadOnceFromTheMovesClass) {
  ParamFile file;
  skeleton_test::ParseInto(file, R"(
    class WithPatterns { collisionVertexPattern[] = {"head", "Feet"}; collisionGeomCompPattern[] = {1, 3}; };
    class Other { collisionVertexPattern[] = {"other"}; collisionGeomCompPattern[] = {9}; };
    class Without {};)");
  Skeleton skeleton;
  // A class that has no patterns leaves the skeleton's lists empty and does not count as read, so
  // the next class can still fill them. The order of the three calls is what this test depends on.
  LoadCollisionPatterns(skeleton, *file.FindEntry("Without"));
  EXPECT_TRUE(skeleton.collisionVertexPattern.Empty());
  LoadCollisionPatterns(skeleton, *file.FindEntry("WithPatterns"));
  ASSERT_EQ(skeleton.collisionVertexPattern.Size(), 2);
  EXPECT_EQ(skeleton.collisionVertexPattern[1], InternedString("Feet"));
  ASSERT_EQ(skeleton.collisionGeomCompPattern.Size(), 2);
  EXPECT_EQ(skeleton.collisionGeomCompPattern[1], 3);
  // The lists are filled by now, so this class changes nothing.
  LoadCollisionPatterns(skeleton, *file.FindEntry("Other"));
  EXPECT_EQ(skeleton.collisionVertexPattern.Size(), 2) << "read once";
}

}  // namespace
}  // namespace model_view_test
