// The working copy an object animates a shared level through, and the
// keyframe phases it blends.

#include <gtest/gtest.h>

#include "models/animation_context.h"
#include "models/convex_components.h"
#include "models/shape.h"
#include "tests/models/level_builder.h"

namespace animation_context_test {

using models_test::LevelBuilder;
using models_test::Surface;

// Sets center to the middle of the given box and radius to a fixed 1, without looking at the
// points. The stored bounds can thus differ from what the vertices would give, which shows whether
// a context recalculated them.
Ref<ConvexComponent> ComponentOf(std::initializer_list<int16_t> points, const Vector3& min, const Vector3& max) {
  Ref<ConvexComponent> component = new ConvexComponent;
  const std::vector<int16_t> list(points);
  component->vertices = IndexSelection(list.data(), static_cast<int32_t>(list.size()));
  component->min = min;
  component->max = max;
  component->center = (min + max) * 0.5f;
  component->radius = 1.0f;
  return component;
}

// A triangle facing up and a face of two vertices; three more vertices of
// which the last two are equal.
struct Fixture {
  // The vertices span a box from (0, 0, 0) to (1, 0, 1). The component leaves out vertex 1, the
  // one with z = 1, and claims a box of -5 to 5 that does not fit its points.
  Fixture() {
    LevelBuilder builder(level);
    builder.Vertex({0, 0, 0});
    builder.Vertex({0, 0, 1});
    builder.Vertex({1, 0, 0});
    builder.Vertex({1, 0, 0});
    builder.Face({0, 1, 2});
    builder.Face({0, 3});
    builder.Close(Surface(nullptr));
    level.RecalculateBounds();
    components->Add(ComponentOf({0, 2, 3}, {-5, -5, -5}, {5, 5, 5}));
    components->valid = true;
  }
  Shape level;
  Ref<ConvexComponents> components = new ConvexComponents;
};

// With the switch off, component bounds are read from the shared set: 5 and 1 are the fixture's
// values. Recalculating then makes no face planes but still renews the box and the sphere.
TEST(AnimationContextTest, WithoutTheCopySwitchTheSharedComponentsServeAndNoPlaneIsMade) {
  Fixture f;
  AnimationContext context;
  context.InitConvexComponents(f.level, f.components.Get(), false);
  EXPECT_FALSE(context.componentBoundsCopied);
  EXPECT_FLOAT_EQ(context.ComponentMaximum(0).x, 5.0f);
  EXPECT_FLOAT_EQ(context.ComponentRadius(0), 1.0f);

  context.CopyVertices(f.level);
  // Raises z from 1 to 4 in the copy, giving a box from (0, 0, 0) to (1, 0, 4). Its center is
  // (0.5, 0, 2), and the radius is the distance from there to a corner, about 2.06.
  context.positions[1] = Vector3(0, 0, 4);
  context.InvalidatePlanes(f.level);
  EXPECT_TRUE(context.boundsStale);
  context.RecalculateNormals(f.level);
  EXPECT_TRUE(context.facePlanes.Empty());
  // Planes count as valid although there are none, so the flag alone does not mean that facePlanes
  // can be indexed.
  EXPECT_TRUE(context.planesValid);
  EXPECT_FALSE(context.boundsStale);
  EXPECT_FLOAT_EQ(context.boxMaximum.z, 4.0f);
  EXPECT_FLOAT_EQ(context.center.z, 2.0f);
  EXPECT_FLOAT_EQ(context.radius, Vector3(0.5f, 0, 2).Size());
  // The shared level is untouched.
  EXPECT_FLOAT_EQ(f.level.Data()->positions[1].z, 1.0f);
  EXPECT_FLOAT_EQ(f.level.BoxMaximum().z, 1.0f);
}

TEST(AnimationContextTest, BindingTwiceKeepsTheFirstSetAndItsCopiedBounds) {
  Fixture f;
  Ref<ConvexComponents> other = new ConvexComponents;
  AnimationContext context;
  context.InitConvexComponents(f.level, f.components.Get(), true);
  // A context stays with the first set it is given. The other set is empty, so taking it over
  // would leave no component bounds and fail the size check below.
  context.InitConvexComponents(f.level, other.Get(), true);
  EXPECT_EQ(context.components, f.components.Get());
  ASSERT_EQ(context.componentBounds.Size(), 1);
  EXPECT_TRUE(context.componentsValid);
  EXPECT_TRUE(context.boundsSet);
  EXPECT_EQ(context.boxMaximum.x, f.level.BoxMaximum().x);
  // The copy is the context's own from now on.
  context.componentBounds[0].max = Vector3(9, 9, 9);
  EXPECT_FLOAT_EQ(context.ComponentMaximum(0).x, 9.0f);
  EXPECT_FLOAT_EQ((*f.components)[0]->max.x, 5.0f);
}

// The component's points have x = 0, 1 and 1. Their mean is 2/3, whereas the middle of the box is
// 0.5. The radius is the distance from the mean to the farthest point, here 2/3 to vertex 0.
TEST(AnimationContextTest, AComponentsCentreIsTheMeanOfItsPointsAndAShortFaceGetsTheZeroPlane) {
  Fixture f;
  AnimationContext context;
  context.InitConvexComponents(f.level, f.components.Get(), true);
  context.RecalculateConvexComponents(f.level, *f.components);
  const AnimationContext::ComponentBounds& bounds = context.componentBounds[0];
  EXPECT_FLOAT_EQ(bounds.center.x, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(bounds.min.x, 0.0f);
  EXPECT_FLOAT_EQ(bounds.max.x, 1.0f);
  EXPECT_FLOAT_EQ((bounds.min.x + bounds.max.x) * 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(bounds.radius, 2.0f / 3.0f);

  context.RecalculateNormals(f.level);
  ASSERT_EQ(context.facePlanes.Size(), 2);
  EXPECT_FLOAT_EQ(context.facePlanes[0].normal.Size(), 1.0f);
  // The face with two vertices spans no plane, but it keeps its entry so that planes and faces
  // share the same index.
  EXPECT_EQ(context.facePlanes[1], FacePlane{});
  EXPECT_TRUE(context.planesValid);
}

TEST(AnimationContextTest, StaleBoundsFromTheValidComponentsVerticesOnly) {
  Fixture f;
  AnimationContext context;
  context.InitConvexComponents(f.level, f.components.Get(), true);
  context.InvalidatePlanes(f.level);
  context.RecalculateNormals(f.level, *f.components);
  // Vertex 1 (z = 1) is in no component.
  EXPECT_FLOAT_EQ(context.boxMaximum.z, 0.0f);
  EXPECT_FLOAT_EQ(context.boxMaximum.x, 1.0f);
  // With its single component invalid, no vertex is left to measure, and the box and radius become
  // zero instead of keeping their old values.
  context.componentBounds[0].valid = false;
  context.InvalidatePlanes(f.level);
  context.RecalculateNormals(f.level, *f.components);
  EXPECT_EQ(context.boxMaximum, Vector3());
  EXPECT_EQ(context.radius, 0.0f);
}

// Makes four points to match the four vertices of Fixture: x is the same for all, y is the index
// of the point.
AnimationPhase Phase(float time, float x) {
  AnimationPhase phase;
  phase.time = time;
  for (int i = 0; i < 4; ++i) phase.points.Add(Vector3(x, static_cast<float>(i), 0));
  return phase;
}

// A time of 0.7 lies halfway between 0.5 and 0.9. With window 0 the phases wrap round: 0.95 is
// halfway from 0.9 to the first phase taken at 1.0. With a negative window there is no wrapping,
// and a time outside the phases gets the nearest end twice with factor 1.
TEST(KeyframeTest, ThePhasesAroundATimeWithAndWithoutAWindow) {
  Shape level;
  for (const float time : {0.0f, 0.5f, 0.9f}) level.AddPhase(Phase(time, time));
  struct Case {
    float t;
    float window;
    int32_t earlier;
    int32_t later;
    float factor;
  };
  const Case cases[] = {
      {0.7f, -1.0f, 1, 2, 0.5f},
      {0.95f, 0.0f, 2, 0, 0.5f},
      {-0.5f, -1.0f, 0, 0, 1.0f},  // before the first phase
      {1.5f, -1.0f, 2, 2, 1.0f},   // after the last
      {0.2f, 5.0f, 0, 0, 1.0f},    // no phase in the window
      {0.25f, 0.0f, 0, 1, 0.5f},
  };
  for (const Case& c : cases) {
    // The starting values of -1 match no expected result, so an output that is left unset fails
    // the case.
    int32_t earlier = -1;
    int32_t later = -1;
    float factor = -1.0f;
    level.FindAnimationPhases(c.t, c.window, earlier, later, factor);
    EXPECT_EQ(earlier, c.earlier) << c.t << " " << c.window;
    EXPECT_EQ(later, c.later) << c.t << " " << c.window;
    EXPECT_NEAR(factor, c.factor, 1e-5f) << c.t << " " << c.window;
  }
}

TEST(KeyframeTest, KeyframesMoveOnlyTheContextsPositionsAndOnePhaseMovesNothing) {
  Fixture f;
  AnimationContext context;
  // A single phase leaves nothing to blend, so the context does not even copy the positions.
  f.level.AddPhase(Phase(0.0f, 0.0f));
  f.level.AnimateKeyframes(context, 0.5f, -1.0f);
  EXPECT_FALSE(context.positionsCopied);
  EXPECT_FALSE(context.boundsStale);

  f.level.AddPhase(Phase(1.0f, 4.0f));
  context.InitConvexComponents(f.level, f.components.Get(), true);
  f.level.AnimateKeyframes(context, 0.25f, -1.0f);
  ASSERT_TRUE(context.positionsCopied);
  // A quarter of the way from x = 0 to x = 4 gives 1; y is 3 in both phases and stays so.
  EXPECT_FLOAT_EQ(context.positions[2].x, 1.0f);
  EXPECT_FLOAT_EQ(context.positions[3].y, 3.0f);
  EXPECT_FALSE(context.planesValid);
  EXPECT_TRUE(context.boundsStale);
  EXPECT_FLOAT_EQ(f.level.Data()->positions[2].x, 1.0f);
  // This vertex shows that the shared level was left alone: its z is 1 there but 0 in both phases.
  // The x of vertex 2 is 1 in either place.
  EXPECT_FLOAT_EQ(f.level.Data()->positions[1].z, 1.0f);
}

}  // namespace animation_context_test
