// Suspension damper sources: the rest position, the binding of dampers to
// bones and of geometry vertices to dampers, the springs from the mass
// spread over the vertices, and the relaxation of free dampers.

#include "entities/animation_source_damper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/lod_shape.h"
#include "models/shape.h"
#include "modelanim/animation_holder.h"
#include "modelanim/skeletal/skeleton.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/models/level_builder.h"

namespace damper_set_test {
namespace {

// A model of mass 12 whose one level has a vertex a z position, its first
// weight pair the given skeleton bone (-1: a pair naming no entry), over
// bones "front" and "rear".
class DamperModel {
 public:
  DamperModel(const std::vector<float>& zs, const std::vector<int32_t>& bones) {
    Ref<Shape> level(new Shape);
    models_test::LevelBuilder builder(*level);
    for (const float z : zs) builder.Vertex({0.0f, 0.0f, z});
    level->subSkeletonToSkeleton.Add(0);
    level->subSkeletonToSkeleton.Add(1);
    level->Data()->boneRecords.Resize(static_cast<int32_t>(zs.size()));
    for (size_t v = 0; v < bones.size(); ++v) {
      VertexBoneRecord& record = level->Data()->boneRecords[static_cast<int32_t>(v)];
      record.count = 1;
      record.SetPair(0, bones[v] < 0 ? 255 : static_cast<uint8_t>(bones[v]), 255);
    }
    model.AddLevel(level.Get(), 1.0f);
    model.mass = 12.0f;
    Ref<SkeletonSource> source(new SkeletonSource(RString("damper_skeleton")));
    source->bones.Add(SkeletonBone{InternedString("front"), InternedString("")});
    source->bones.Add(SkeletonBone{InternedString("rear"), InternedString("")});
    model.skeleton = Ref<Skeleton>(new Skeleton(InternedString("damper_skeleton"), source));
  }
  LODShape model;
  AnimationHolder holder;
  AutoArray<Ref<AnimationSource>> sources;
};

// A damper of an animation class whose selection names its bone.
void AddNamed(DamperSet& set, const char* selection) {
  const animation_type_text::ConfigText text(std::string("class spring { selection = \"") + selection + "\"; };");
  const Ref<AnimationSourceDamper> damper = set.AddSource(*text.File().FindEntry("spring"));
  EXPECT_EQ(damper->Selection(), RString(selection));
}

TEST(DamperSet, TheRestPositionIsTheTravelLeftByTheForce) {
  DamperSet set;
  set.SetParameters(0.2f, 2.0f, 1.0f);
  EXPECT_FLOAT_EQ(set.RestPosition(), -0.1f);
  set.SetParameters(0.2f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(set.RestPosition(), 0.0f);
  set.AddSource();
  set.AddSource();
  AutoArray<float> positions;
  set.SetParameters(0.2f, 2.0f, 1.0f);
  set.InitPositions(positions);
  ASSERT_EQ(positions.Size(), 2);
  EXPECT_FLOAT_EQ(positions[1], -0.1f);
}

TEST(DamperSet, VerticesBindToTheFirstDamperOfTheirBoneAndShareTheMassWithoutMoment) {
  // Three vertices in front of the centre of mass (z 0), one behind.
  DamperModel shape({1.0f, 2.0f, 3.0f, -6.0f}, {0, 0, 1, 1});
  DamperSet set;
  set.SetParameters(0.25f, 2.0f, 1.0f);
  // "front" by name; the other by the bone of its holder animation, none.
  AddNamed(set, "FRONT");
  const Ref<AnimationSourceDamper> unnamed = set.AddSource();
  shape.sources.Add(unnamed);
  set.BindLevel(shape.model, 0, shape.holder, shape.sources);
  EXPECT_EQ(set.Damper(0).Bone(), 0);
  EXPECT_EQ(set.Damper(1).Bone(), -1);
  EXPECT_EQ(std::vector<int32_t>(set.VertexDampers().begin(), set.VertexDampers().end()),
            (std::vector<int32_t>{0, 0, -1, -1}));
  EXPECT_TRUE(set.HasVertices());
  EXPECT_FALSE(set.Damper(0).HasNoVertices());
  EXPECT_TRUE(set.Damper(1).HasNoVertices());
  // m = 3; F = 6, R = 6: no moment, no correction; the last vertex of the
  // damper writes its spring.
  const DampedSpring& spring = set.Springs()[0];
  EXPECT_FLOAT_EQ(spring.travel, 0.5f);
  EXPECT_FLOAT_EQ(spring.damping, 3.0f * 4.0f);
  EXPECT_FLOAT_EQ(spring.dampingRate, 3.0f * 0.5f / 0.5f);
  EXPECT_FLOAT_EQ(spring.force, 3.0f * 2.0f * 2.0f * 9.8066f / 0.5f);
  EXPECT_FLOAT_EQ(set.Springs()[1].force, 0.0f);
}

TEST(DamperSet, TheMassCorrectionNeedsVerticesOnBothSides) {
  struct Case {
    std::vector<float> zs;
    float weight;
  };
  // All in front: M / count each. All behind (no front vertex): the
  // correction would divide by zero, so none either.
  const Case cases[] = {{{1.0f, 2.0f, 5.0f}, 4.0f}, {{-1.0f, -2.0f, -5.0f}, 4.0f}};
  for (const Case& c : cases) {
    DamperModel shape(c.zs, {0, 0, 0});
    DamperSet set;
    set.SetParameters(0.5f, 1.0f, 1.0f);
    AddNamed(set, "front");
    set.BindLevel(shape.model, 0, shape.holder, shape.sources);
    EXPECT_FLOAT_EQ(set.Springs()[0].damping, c.weight * 4.0f) << c.zs[0];
  }
}

TEST(DamperSet, AVertexNamingNoBoneBindsToNoDamperAndTheSpringsStayZero) {
  DamperModel shape({1.0f, -1.0f}, {-1, -1});
  DamperSet set;
  set.SetParameters(0.5f, 1.0f, 1.0f);
  // A damper bound to no bone.
  set.AddSource();
  set.BindLevel(shape.model, 0, shape.holder, shape.sources);
  EXPECT_EQ(set.VertexDampers()[0], -1);
  EXPECT_FALSE(set.HasVertices());
  ASSERT_EQ(set.Springs().Size(), 1);
  EXPECT_FLOAT_EQ(set.Springs()[0].force, 0.0f);
  EXPECT_FLOAT_EQ(set.Springs()[0].travel, 0.0f);

  // Without vertices a damper does not relax; its contacts start free.
  DamperContacts contacts;
  DamperContacts::Init(contacts, set);
  ASSERT_EQ(contacts.touching.Size(), 1);
  EXPECT_FALSE(contacts.touching[0]);
  AutoArray<float> positions;
  positions.Add(0.3f);
  set.Relax(positions, contacts, 1.0f);
  EXPECT_FLOAT_EQ(positions[0], 0.3f);
}

TEST(DamperSet, AFreeDamperWithVerticesEasesOutWithinItsTravel) {
  DamperModel shape({1.0f}, {0});
  DamperSet set;
  set.SetParameters(0.2f, 1.0f, 1.0f);
  AddNamed(set, "front");
  set.BindLevel(shape.model, 0, shape.holder, shape.sources);
  DamperContacts contacts;
  DamperContacts::Init(contacts, set);
  AutoArray<float> positions;
  positions.Add(0.1f);
  set.Relax(positions, contacts, 1.0f);
  EXPECT_FLOAT_EQ(positions[0], -0.05f);
  set.Relax(positions, contacts, 10.0f);
  EXPECT_FLOAT_EQ(positions[0], -0.2f);
  contacts.touching[0] = true;
  positions[0] = 0.1f;
  set.Relax(positions, contacts, 1.0f);
  EXPECT_FLOAT_EQ(positions[0], 0.1f);
}

// Two dampers of 6 kg each (size 0.1, force 2: rest -0.05): pressed by
// its point's depth a damper moves in (or out) as far as its travel lets
// it, and its spring at the rest position holds its share of the weight.
TEST(DamperSet, APressedDamperHoldsItsWeightAtRestAndLeavesWhatLiesBeyondItsTravel) {
  DamperModel shape({0.5f, -0.5f}, {0, 1});
  DamperSet set;
  set.SetParameters(0.1f, 2.0f, 1.0f);
  AddNamed(set, "front");
  AddNamed(set, "rear");
  set.BindLevel(shape.model, 0, shape.holder, shape.sources);
  AutoArray<float> positions;
  set.InitPositions(positions);
  DamperContacts contacts;
  DamperContacts::Init(contacts, set);

  float depth = 0.0f;
  const DamperSet::Pressed atRest = set.Press(positions, contacts, 0, depth, 0.0f);
  EXPECT_TRUE(contacts.touching[0]);
  EXPECT_FALSE(contacts.touching[1]);
  EXPECT_NEAR(atRest.spring, 6.0f * 9.8066f, 1e-3f) << "its weight at rest";
  EXPECT_EQ(atRest.damping, 0.0f);

  depth = 0.03f;
  const DamperSet::Pressed sinking = set.Press(positions, contacts, 0, depth, -1.0f);
  EXPECT_FLOAT_EQ(positions[0], -0.02f);
  EXPECT_FLOAT_EQ(depth, 0.0f) << "all taken by the damper";
  EXPECT_GT(sinking.spring, atRest.spring);
  EXPECT_LT(sinking.damping, 0.0f) << "friction along the sinking point's motion";
  const DamperSet::Pressed rising = set.Press(positions, contacts, 0, depth, 1.0f);
  EXPECT_GT(rising.damping, 0.0f) << "and along the rising one's";

  depth = 0.5f;
  set.Press(positions, contacts, 0, depth, 0.0f);
  EXPECT_FLOAT_EQ(positions[0], 0.1f) << "no farther than its travel";
  EXPECT_NEAR(depth, 0.38f, 1e-6f) << "the rest is the rigid contact's";

  depth = -0.15f;
  set.Press(positions, contacts, 0, depth, 0.0f);
  EXPECT_FLOAT_EQ(positions[0], -0.05f) << "the wheel follows the ground down";
  depth = -0.5f;
  const DamperSet::Pressed out = set.Press(positions, contacts, 0, depth, 0.0f);
  EXPECT_FLOAT_EQ(positions[0], -0.1f) << "no farther out than its travel";
  EXPECT_EQ(depth, 0.0f);
  EXPECT_EQ(out.spring, 0.0f) << "fully out it holds nothing";

  positions[0] = 0.1f;
  depth = std::nanf("");
  const DamperSet::Pressed unknown = set.Press(positions, contacts, 0, depth, std::nanf(""));
  EXPECT_FLOAT_EQ(positions[0], 0.1f) << "no number presses nothing";
  EXPECT_TRUE(std::isfinite(unknown.damping));
  depth = 0.02f;
  EXPECT_EQ(set.Press(positions, contacts, 5, depth, -1.0f).spring, 0.0f) << "a damper the set lacks";
  EXPECT_FLOAT_EQ(depth, 0.02f);
}

}  // namespace
}  // namespace damper_set_test
