// Binding an animated part to each level: the bone, the axis found from
// two points, a begin and an end point or a selection's centre, where the
// axis is looked for, and the lines written when a model lacks it.

#include "modelanim/parts/animation_part.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/modelanim/parts/parts_model_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace parts_test {
namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A level 0 with the "door" selection (bone 0) and a memory level 1.
struct LevelsModel {
  // The door points average to (2, 0, 0), which the centre tests rely on. The memory level is
  // added second, so tests name it by the plain index 1. Level 0's resolution of 1.0 is the
  // "house:1.000" in the reported lines.
  LevelsModel() : model({"door"}) {
    model.AddLevel(1.0f);
    model.AddSelection(0, "door", {Vector3(1, 0, 0), Vector3(3, 0, 0)});
    model.memoryLevel = model.AddLevel(1e15f);
  }
  PartsModel model;
};

struct Bound {
  int32_t bone;
  Vector3 center;
  Vector3 axis;
};

// The part lives only for this call, so the bound values are copied out, and the definition is
// moved into it. Each call starts from a fresh part, so nothing bound earlier carries over between
// checks.
Bound BindWith(std::unique_ptr<AnimationDef> definition, PartsModel& model, int32_t level = 0) {
  AnimationAxisPart part;
  part.SetDefinition(std::move(definition));
  part.InitLevel(model, level);
  return {part.GetBone(level), part.Center(level), part.Axis(level)};
}

// Distances from the first point are 1, 3 and 2, so (0, 3, 0) is chosen although it is not the
// last point. The rotation scales the axis to length 1; the translation keeps the 3. The upper
// case name finds the same selection.
TEST(AnimationAxisTwoPoints, TheFarthestPointFromTheFirstGivesTheAxis) {
  LevelsModel m;
  m.model.AddSelection(1, "axis", {Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 3, 0), Vector3(0, -2, 0)});
  const Bound rotation = BindWith(std::make_unique<AnimationRotationAxisDef>("door", "axis", true), m.model);
  EXPECT_EQ(rotation.bone, 0);
  EXPECT_TRUE(Near(rotation.center, Vector3(0, 0, 0)));
  EXPECT_TRUE(Near(rotation.axis, Vector3(0, 1, 0)));
  const Bound translation = BindWith(std::make_unique<AnimationTranslationAxisDef>("door", "AXIS", true), m.model);
  EXPECT_TRUE(Near(translation.axis, Vector3(0, 3, 0))) << "not normalised";
  EXPECT_TRUE(Near(translation.center, kZeroVector3));
}

// With one point, the second is taken 0.001 further along x, from (2, 2, 2) to (2.001, 2, 2). The
// rotation scales that step to (1, 0, 0), and the translation keeps it as it is.
TEST(AnimationAxisTwoPoints, OnePointIsReportedAndStepsAThousandthAside) {
  LevelsModel m;
  m.model.AddSelection(1, "axis", {Vector3(2, 2, 2)});
  const vorn::test::ReportLogOpen open;
  RecordingFrameFunctions log;
  const Bound rotation = BindWith(std::make_unique<AnimationRotationAxisDef>("door", "axis", true), m.model);
  EXPECT_TRUE(log.Contains(Slot::LstF, "Axis has less than two points, in model house:1.000, sel axis"));
  EXPECT_TRUE(Near(rotation.axis, Vector3(1, 0, 0)));
  EXPECT_TRUE(Near(rotation.center, Vector3(2, 2, 2)));
  const Bound translation = BindWith(std::make_unique<AnimationTranslationAxisDef>("door", "axis", true), m.model);
  // The narrow tolerance matters: a zero axis lies 0.001 away from the expected one and must not
  // pass.
  EXPECT_TRUE(Near(translation.axis, Vector3(0.001f, 0, 0), 1e-7f));
}

// A rotation needs a direction even when none can be found, so it falls back to x, while a
// translation falls back to zero and moves nothing. Coincident points are enough in number but
// give no direction, so they get a different line, and the rotation still keeps their position as
// its centre.
TEST(AnimationAxisTwoPoints, MissingEmptyOrCoincidentAxesFallBackWithOneLine) {
  const struct {
    const char* what;
    std::vector<Vector3> points;  // none: no selection at all
    bool present;
    Vector3 center;
    Vector3 translationAxis;
    const char* line;
  } cases[] = {
      {"absent", {}, false, kZeroVector3, kZeroVector3, "Missing axis in model house:1.000, axis axis"},
      {"without points", {}, true, kZeroVector3, kZeroVector3, "Missing axis in model house:1.000, axis axis"},
      {"coincident", {Vector3(1, 1, 1), Vector3(1, 1, 1)}, true, Vector3(1, 1, 1), kZeroVector3,
       "Error: level 1.000000 of model house doesn't have axis door properly defined"},
  };
  for (const auto& c : cases) {
    LevelsModel m;
    if (c.present) m.model.AddSelection(1, "axis", c.points);
    const vorn::test::ReportLogOpen open;
  RecordingFrameFunctions log;
    const Bound rotation = BindWith(std::make_unique<AnimationRotationAxisDef>("door", "axis", true), m.model);
    EXPECT_TRUE(Near(rotation.axis, Vector3(1, 0, 0))) << c.what;
    EXPECT_TRUE(Near(rotation.center, c.center)) << c.what;
    // Counted before the translation is bound, as that may write to the same log.
    EXPECT_EQ(log.Texts(Slot::LstF).size(), 1u) << c.what;
    EXPECT_TRUE(log.Contains(Slot::LstF, c.line)) << c.what;
    const Bound translation = BindWith(std::make_unique<AnimationTranslationAxisDef>("door", "axis", true), m.model);
    EXPECT_TRUE(Near(translation.axis, c.translationAxis)) << c.what;
  }
}

TEST(AnimationAxisLookup, MemoryFlagDecidesWhereAxesAreLookedFor) {
  // Memory set, no memory level: two-point and centre axes come from the
  // level itself, begin-end axes find no points.
  {
    PartsModel model({"door"});
    model.AddLevel(1.0f);
    model.AddSelection(0, "door", {Vector3(1, 0, 0)});
    model.AddSelection(0, "axis", {Vector3(0, 0, 0), Vector3(0, 0, 2)});
    model.AddSelection(0, "b", {Vector3(0, 0, 0)});
    model.AddSelection(0, "e", {Vector3(0, 5, 0)});
    EXPECT_TRUE(Near(BindWith(std::make_unique<AnimationRotationAxisDef>("door", "axis", true), model).axis,
                     Vector3(0, 0, 1)));
    // The centre is the mean of the two axis points, (0 + 2) / 2 = 1 along z.
    EXPECT_TRUE(Near(BindWith(std::make_unique<AnimationRotationAxisAlignedAxisDef>("door", "axis", true), model).center,
                     Vector3(0, 0, 1)));
    // The begin and end points are in the level, but with the flag set and no memory level they
    // are not looked for there. The rotation takes forward and the translation zero, until
    // clearing the flag below gives the 5 along y.
    const Bound orientedRotation =
        BindWith(std::make_unique<AnimationRotationOrientedAxisDef>("door", "b", "e", true), model);
    EXPECT_TRUE(Near(orientedRotation.center, kZeroVector3));
    EXPECT_TRUE(Near(orientedRotation.axis, Vector3(0, 0, 1))) << "forward";
    EXPECT_TRUE(Near(BindWith(std::make_unique<AnimationTranslationOrientedAxisDef>("door", "b", "e", true), model).axis,
                     kZeroVector3));
    EXPECT_TRUE(Near(BindWith(std::make_unique<AnimationTranslationOrientedAxisDef>("door", "b", "e", false), model).axis,
                     Vector3(0, 5, 0)));
  }
  // Memory clear: an axis only in the memory level is still found there,
  // begin and end come from the level itself only.
  {
    LevelsModel m;
    m.model.AddSelection(1, "axis", {Vector3(0, 0, 0), Vector3(2, 0, 0)});
    m.model.AddSelection(1, "b", {Vector3(0, 0, 0)});
    m.model.AddSelection(1, "e", {Vector3(0, 5, 0)});
    // The flag is clear and level 0 has no "axis", so the lookup goes on to the memory level; the
    // 2 along x is then scaled to 1.
    EXPECT_TRUE(Near(BindWith(std::make_unique<AnimationRotationAxisDef>("door", "axis", false), m.model).axis,
                     Vector3(1, 0, 0)));
    // Begin and end points have no such second place, so the same model gives zero here and the 5
    // along y once the flag is set.
    EXPECT_TRUE(Near(BindWith(std::make_unique<AnimationTranslationOrientedAxisDef>("door", "b", "e", false), m.model)
                         .axis,
                     kZeroVector3));
    EXPECT_TRUE(Near(BindWith(std::make_unique<AnimationTranslationOrientedAxisDef>("door", "b", "e", true), m.model)
                         .axis,
                     Vector3(0, 5, 0)));
    const Bound oriented = BindWith(std::make_unique<AnimationRotationOrientedAxisDef>("door", "b", "e", true), m.model);
    EXPECT_TRUE(Near(oriented.axis, Vector3(0, 1, 0)));
  }
}

// An implicit axis takes the middle of the moved selection, (1 + 3) / 2 = 2 along x. A name that
// is not found and a selection without points are reported with different lines.
TEST(AnimationAxisCentre, ImplicitAndNamedCentresAndTheirLines) {
  LevelsModel m;
  m.model.AddSelection(1, "hinge", {Vector3(0, 0, 0), Vector3(0, 2, 0)});
  m.model.AddSelection(1, "empty", {});
  const vorn::test::ReportLogOpen open;
  RecordingFrameFunctions log;
  const Bound implicit = BindWith(std::make_unique<AnimationRotationAxisAlignedAxisDef>("door", "", true), m.model);
  EXPECT_TRUE(Near(implicit.center, Vector3(2, 0, 0))) << "the mean of its own selection";
  EXPECT_TRUE(Near(implicit.axis, Vector3(1, 0, 0)));
  EXPECT_TRUE(log.Calls().empty());
  EXPECT_TRUE(Near(BindWith(std::make_unique<AnimationRotationAxisAlignedAxisDef>("door", "hinge", true), m.model).center,
                   Vector3(0, 1, 0)));
  const Bound missing = BindWith(std::make_unique<AnimationRotationAxisAlignedAxisDef>("door", "nope", true), m.model);
  EXPECT_TRUE(Near(missing.axis, Vector3(0, 1, 0)));
  EXPECT_TRUE(log.Contains(Slot::LstF, "Missing axis in model house:1.000, sel door, axis nope"));
  const Bound empty = BindWith(std::make_unique<AnimationRotationAxisAlignedAxisDef>("door", "empty", true), m.model);
  EXPECT_TRUE(Near(empty.center, kZeroVector3));
  EXPECT_TRUE(log.Contains(Slot::LstF, "Axis has no point in model house:1.000, sel empty"));

  // Drops the rotations' lines, so that the last check sees the translations' calls alone.
  log.Clear();
  EXPECT_TRUE(Near(BindWith(std::make_unique<AnimationTranslationAxisAlignedAxisDef>("door", "hinge", true), m.model)
                       .center,
                   Vector3(0, 1, 0)));
  EXPECT_TRUE(Near(BindWith(std::make_unique<AnimationTranslationAxisAlignedAxisDef>("door", "", true), m.model).center,
                   Vector3(2, 0, 0)));
  EXPECT_TRUE(log.Calls().empty()) << "centre binding for translation writes nothing";
}

// One part is bound to two levels in turn, and the second binding must leave the first one's
// centre alone: (2, 0, 0) stays, while the new level gives (4 + 6) / 2 = 5 along y.
TEST(AnimationAxisCentre, AnImplicitAxisFollowsEachLevelsOwnSelection) {
  LevelsModel m;
  const int32_t second = m.model.AddLevel(2.0f);
  m.model.AddSelection(second, "door", {Vector3(0, 4, 0), Vector3(0, 6, 0)});
  AnimationAxisPart part;
  part.SetDefinition(std::make_unique<AnimationRotationAxisAlignedAxisDef>("door", "", true));
  part.InitLevel(m.model, 0);
  part.InitLevel(m.model, second);
  EXPECT_TRUE(Near(part.Center(0), Vector3(2, 0, 0)));
  EXPECT_TRUE(Near(part.Center(second), Vector3(0, 5, 0)));
}

// A bone index is kept only if the axis was found too: the same bare level gives 0 with "axis" and
// -1 with "nope". "window" is no bone of the model, so it gives -1 although the axis is there.
TEST(AnimationBoneBinding, OnlySkeletonAnimatedModelsBindAndABoneNeedsItsAxis) {
  LevelsModel m;
  m.model.AddSelection(1, "axis", {Vector3(0, 0, 0), Vector3(0, 1, 0)});
  // A level without the selection still binds by the bone's name, when the
  // axis is there.
  const int32_t bare = m.model.AddLevel(3.0f);
  EXPECT_EQ(BindWith(std::make_unique<AnimationRotationAxisDef>("door", "axis", true), m.model, bare).bone, 0);
  EXPECT_EQ(BindWith(std::make_unique<AnimationRotationAxisDef>("door", "nope", true), m.model, bare).bone, -1);
  EXPECT_EQ(BindWith(std::make_unique<AnimationRotationAxisDef>("window", "axis", true), m.model, 0).bone, -1);

  // Without skeleton animation nothing is bound, and the axis stays at forward although the model
  // has one.
  m.model.skeletonAnimated = false;
  const Bound unbound = BindWith(std::make_unique<AnimationRotationAxisDef>("door", "axis", true), m.model);
  EXPECT_EQ(unbound.bone, -1);
  EXPECT_TRUE(Near(unbound.axis, Vector3(0, 0, 1))) << "forward";

  Animation plain;
  plain.SetNames("DOOR", "");
  // The flag was cleared above and has to be set again, or this binding would give -1 as well.
  m.model.skeletonAnimated = true;
  plain.BindBone(m.model, bare);
  EXPECT_EQ(plain.GetBone(bare), 0) << "names are kept lower case";
}

}  // namespace
}  // namespace parts_test
