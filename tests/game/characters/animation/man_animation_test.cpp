// What a character answers for its animated model: the geometry level's
// collision shape and enable flags, one bone's transform on each of its
// paths, the order of the adjustments on bones and on points, the ragdoll
// bodies of bones and points, the bounding sphere and the body's turn.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/math/matrix3.h"
#include "game/characters/man/man.h"
#include "models/animation_context.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "modelanim/skeletal/animated_model_view.h"
#include "modelanim/skeletal/skeleton.h"
#include "modelanim/skeletal/skeleton_pivots.h"
#include "tests/game/characters/animation/man_animation_fixture.h"

namespace man_type_test {
namespace {

// The sphere is set outright from the state's position and the scale, not grown from what is
// passed in. A scale of 0.5 gives radius 1, and 3 gives radius 6.
TEST_F(ManAnimationTest, TheBoundingSphereIsTheOriginAndTwiceTheScaleWhateverTheModel) {
  UseSurvivor();
  Matrix4 frame = kIdentityMatrix4;
  frame.position = Vector3(3.0f, 4.0f, 5.0f);
  man_->ManState().SetTransform(frame);
  for (const float scale : {1.0f, 0.5f, 3.0f}) {
    // The centre starts in the wrong place and the radius above the largest expected answer, 6, so
    // a call that merely extended the given sphere would leave 100 and fail.
    Vector3 centre(9.0f, 9.0f, 9.0f);
    float radius = 100.0f;
    man_->ExtendBoundingSphere(0, centre, radius, man_->ManState(), scale);
    EXPECT_EQ(centre, frame.position) << scale;
    EXPECT_FLOAT_EQ(radius, 2.0f * scale);
  }
}

// On the geometry level, Animate takes its components from the move being played. The flags on the
// character decide whether the move's safe shape replaces the normal one, and Animate writes back
// whether it did.
TEST_F(ManAnimationTest, TheGeometryLevelFollowsTheCurrentMovesCollisionShape) {
  UseSurvivor();
  const int32_t geometry = model_->geometryLevel;
  ASSERT_GE(geometry, 0);
  const ConvexComponents* const components = model_->GetConvexComponents(geometry);
  ASSERT_NE(components, nullptr);
  ASSERT_GT(components->Size(), 0);

  {
    Play(nullptr);
    AnimationContext context;
    man_->Animate(context, geometry, false, nullptr);
    // The flag array has the components' size even when the move has no record, so indexing it per
    // component stays within range. Each flag is then false.
    ASSERT_EQ(context.componentEnabled.Size(), components->Size()) << "a move without record";
    for (int32_t i = 0; i < components->Size(); ++i) EXPECT_FALSE(context.ComponentEnabled(i)) << i;
  }

  struct Case {
    const char* move;
    bool enabled;
    bool activeBefore;
    bool activeAfter;
  };
  // Each row gives the move, whether safe shapes are allowed, and the active flag before and
  // after. The active flag survives in the second row alone, where the move has a safe shape, it
  // is allowed, and it was already active. Animate can drop the flag but does not raise it, as the
  // fourth row shows.
  const Case cases[] = {
      {"Stand", true, true, false},     // no safe shape: the normal one, and the flag goes
      {"Guarded", true, true, true},    // the safe shape stays in use
      {"Guarded", false, true, false},  // safe shapes not allowed
      {"Guarded", true, false, false},
      {"Bare", true, true, false},  // no shape at all
  };
  for (const Case& c : cases) {
    Play(c.move);
    // Both flags are set after Play, just before Animate, so each row starts from its own values
    // and not from what the row before left.
    man_->safeCollisionEnabled = c.enabled;
    man_->safeCollisionActive = c.activeBefore;
    // A new context for each row keeps geometryChanged and componentsCopiedOff from carrying over.
    // Both must be set for "Bare" too, which has no shape at all.
    AnimationContext context;
    man_->Animate(context, geometry, false, nullptr);
    EXPECT_EQ(man_->safeCollisionActive, c.activeAfter) << c.move << " " << c.enabled << c.activeBefore;
    EXPECT_TRUE(context.geometryChanged) << c.move;
    EXPECT_TRUE(context.componentsCopiedOff) << c.move;
  }
}

TEST_F(ManAnimationTest, TheMainComponentsTurnWithTheLegs) {
  UseSurvivor();
  const int32_t geometry = model_->geometryLevel;
  const ConvexComponents* const components = model_->GetConvexComponents(geometry);
  ASSERT_NE(components, nullptr);
  ASSERT_GT(components->Size(), 0);
  ASSERT_EQ(type_->mainComponentIndex.Size(), 1) << "component 1";
  // This is an index into the level's component list, not the component's own number. The dropped
  // component is likewise looked up by its number, 2, to get its index.
  const int32_t main = type_->mainComponentIndex[0];
  const int32_t dropped = components->FindComponent(2);
  ASSERT_GE(dropped, 0);
  // A half turn lands in the same place whichever way the engine turns, so the expected points
  // don't depend on the sign of the angle.
  man_->ManState().legsTransform = TurnAboutY(static_cast<float>(M_PI));
  AnimationContext context;
  man_->Animate(context, geometry, false, nullptr);
  EXPECT_TRUE(context.ComponentEnabled(main));
  EXPECT_FALSE(context.ComponentEnabled(dropped)) << "the move's shape leaves it out";
  const IndexSelection& vertices = (*components)[main]->vertices;
  ASSERT_GT(vertices.Size(), 0);
  // The expected places come from the shape's rest positions. The shape and the context are
  // indexed by the same vertex numbers, so each point can be compared with its own start.
  const Shape* const shape = model_->LevelShape(geometry);
  const AutoArray<Vector3>& rest = shape->Data()->positions;
  for (int32_t i = 0; i < vertices.Size(); ++i) {
    const Vector3& before = rest[vertices[i]];
    // A half turn about the vertical negates x and z and keeps y: a rest point (0.1, 1.2, 0.3)
    // must come out at (-0.1, 1.2, -0.3).
    ExpectNearPoint(context.positions[vertices[i]], Vector3(-before.x, before.y, -before.z), "half turn");
  }
}

TEST_F(ManAnimationTest, BoneMinusOneLeavesTheTransformOnEveryPath) {
  UseSurvivor();
  const Matrix4 given = TranslationBy(Vector3(1.0f, 2.0f, 3.0f));
  ManVisualState& state = man_->ManState();
  // The aim and the ragdoll body below both hold a visible shift, so if either path treated -1 as
  // a bone the result would leave (1, 2, 3).
  state.aimAdjustments.SetAimIdentity(false);
  state.aimAdjustments.SetAim(TranslationBy(Vector3(5.0f, 0.0f, 0.0f)));
  for (const bool ragdoll : {false, true}) {
    man_->ragdollActive = ragdoll;
    // The count must match the length of both arrays, which run in parallel: entry i gives the
    // matrix of body i and the skeleton bone it belongs to.
    man_->ragdollBoneCount = 1;
    man_->ragdollBoneMatrices.reset(new Matrix4[1]{TranslationBy(Vector3(7.0f, 7.0f, 7.0f))});
    man_->ragdollBoneIndices.reset(new int32_t[1]{0});
    Matrix4 transform = given;
    man_->AnimateBoneMatrix(transform, state, 0, -1);
    // The comparison is exact because the transform has to be left alone, not recomputed to nearly
    // the same value.
    EXPECT_EQ(transform, given) << "ragdoll " << ragdoll;
  }
}

// The two adjustments are a quarter turn and a shift, which don't commute, so the result tells
// which one was applied first.
TEST_F(ManAnimationTest, ABoneTakesAimBeforeAimBodyAndAPointAimBodyBeforeAim) {
  UseSurvivor();
  const int32_t torso = Bone("spine2");
  ASSERT_GE(torso, 0);
  // Every weight set of the move weighs the torso fully.
  const MoveInfoMan* const move = man_->ResolvedMove(man_->ManState().movesState.primary.move);
  ASSERT_NE(move, nullptr);
  ASSERT_TRUE(move->aimingBlend);
  // The set is reached through the move, so changing it here changes what the character reads.
  // With the torso as its one entry at weight 1, the adjustments apply in full and need no
  // blending in the expected values.
  move->aimingBlend->selections.Clear();
  move->aimingBlend->selections.Add(BlendAnimInfo{torso, 1.0f});
  // The body adjustment uses the same set object, so the edit above weighs the torso for it as
  // well. With separate sets the shift would not be weighed by that edit.
  ASSERT_EQ(move->aimingBodyBlend.Get(), move->aimingBlend.Get()) << "one shared set";

  ManVisualState& state = man_->ManState();
  state.aimAdjustments.SetAimIdentity(false);
  state.aimAdjustments.SetAim(TurnAboutY(static_cast<float>(M_PI) / 2.0f));
  state.aimAdjustments.SetAimBody(TranslationBy(Vector3(1.0f, 0.0f, 0.0f)));

  Matrix4 bone = kIdentityMatrix4;
  man_->AnimateBoneMatrix(bone, state, 0, torso);
  // The bone starts at the origin, which the turn leaves in place, and the shift then takes it to
  // (1, 0, 0). In the other order the shifted bone would be swung onto the z axis.
  ExpectNearPoint(bone.position, Vector3(1.0f, 0.0f, 0.0f), "aim, then the body's");

  // A point of the torso on the first level.
  AnimatedModelView& view = model_->AnimatedView();
  const SkeletalLevelBones* const bones = view.LevelBones(0);
  ASSERT_NE(bones, nullptr);
  int32_t point = -1;
  // The loop takes the first point bound to one bone alone, the torso. The entry in pairs[0]
  // numbers a bone of the level, not of the skeleton, so it has to be mapped before it is
  // compared.
  for (int32_t p = 0; p < view.PointCount(0) && point < 0; ++p) {
    const VertexBoneWeights* const weights = view.PointWeights(0, p);
    if (weights != nullptr && weights->count == 1 && bones->SkeletonBoneOfEntry(weights->pairs[0]) == torso &&
        weights->pairs[1] == 255)
      point = p;
  }
  ASSERT_GE(point, 0);
  const Vector3 rest = view.PointPosition(0, point);
  const Vector3 moved = rest + Vector3(1.0f, 0.0f, 0.0f);
  const Vector3 expected = state.aimAdjustments.Aim().TransformPoint(moved);
  ExpectNearPoint(man_->AdjustPoint(state, rest, 0, point), expected, "the body's aim, then aim");
  // AnimatePoint goes through the moves before adjusting and must reach the same place, so the
  // move played here leaves this point at rest.
  ExpectNearPoint(man_->AnimatePoint(0, point), expected, "through the moves");

  // With the flag set the point stays at rest although both matrices are still stored: the flag
  // leaves out the body's shift along with the aim.
  state.aimAdjustments.SetAimIdentity(true);
  ExpectNearPoint(man_->AdjustPoint(state, rest, 0, point), rest, "an identity-flagged aim");
}

TEST_F(ManAnimationTest, AnAxisPointlessTypeLeavesItsPointsButNotItsBones) {
  UseSurvivor();
  const int32_t torso = Bone("spine2");
  const MoveInfoMan* const move = man_->ResolvedMove(man_->ManState().movesState.primary.move);
  move->aimingBlend->selections.Clear();
  move->aimingBlend->selections.Add(BlendAnimInfo{torso, 1.0f});
  ManVisualState& state = man_->ManState();
  state.aimAdjustments.SetAimIdentity(false);
  state.aimAdjustments.SetAim(TranslationBy(Vector3(0.0f, 2.0f, 0.0f)));
  // The index is kept and put back before the checks, so the type is whole again whatever they
  // find. At -1 the points lose their adjustment while the bone still takes the shift of 2
  // upwards.
  const int32_t axis = type_->aimingAxisPointIndex;
  type_->aimingAxisPointIndex = -1;
  Matrix4 bone = kIdentityMatrix4;
  man_->AnimateBoneMatrix(bone, state, 0, torso);
  const Vector3 point(0.1f, 1.2f, 0.0f);
  const Vector3 adjusted = man_->AdjustPoint(state, point, 0, -1);
  type_->aimingAxisPointIndex = axis;
  EXPECT_EQ(bone.position, Vector3(0.0f, 2.0f, 0.0f)) << "the bone takes its aim without an axis point";
  EXPECT_EQ(adjusted, point);
}

// A chain root → spine → arm, with pivots at known rest positions.
class ChainPivots final : public SkeletonPivotModels {
 public:
  // The object installs itself for as long as it lives and restores the one before it on
  // destruction, so it must outlive the loading that asks it for pivots.
  ChainPivots() : previous_(InstallSkeletonPivotModels(this)) {}
  ~ChainPivots() override { InstallSkeletonPivotModels(previous_); }
  std::unique_ptr<SkeletonPivotModel> Load(const char*) override { return std::make_unique<Points>(); }

 private:
  class Points final : public SkeletonPivotModel {
   public:
    bool HasMemoryLevel() const override { return true; }
    bool FindPoint(const char* bone, Vector3& at) const override {
      const std::string name(bone);
      // "root" and "loose" both get the default vector, so the offset between them is zero.
      // Between "spine" and "arm" it is (0.5, 0.5, 0).
      at = name == "spine" ? Vector3(0.0f, 1.0f, 0.0f) : name == "arm" ? Vector3(0.5f, 1.5f, 0.0f) : Vector3();
      return true;
    }
  };
  SkeletonPivotModels* previous_;
};

TEST_F(ManAnimationTest, ARagdollBoneWithoutABodyTakesItsAncestorsShiftedByTheRestPositions) {
  UseSurvivor();
  // Declared before LoadParameters runs, so that the chain's pivots come from these fixed points.
  ChainPivots pivots;
  Ref<SkeletonSource> source = new SkeletonSource(RString("chain"));
  source->bones.Add(SkeletonBone{InternedString("root"), InternedString("")});
  source->bones.Add(SkeletonBone{InternedString("spine"), InternedString("root")});
  source->bones.Add(SkeletonBone{InternedString("arm"), InternedString("spine")});
  // A second bone without a parent, so it lies on no chain of the others. It owns body 0, which
  // makes the fallback to body 0 distinguishable from finding an ancestor.
  source->bones.Add(SkeletonBone{InternedString("loose"), InternedString("")});
  source->BuildHierarchy();
  source->LoadParameters();
  const Ref<Skeleton> chain = new Skeleton(InternedString("chain"), source);
  ASSERT_EQ(chain->Pivots().Size(), 4);
  // The model's own skeleton is held here while the chain stands in for it, and goes back at the
  // end.
  const Ref<Skeleton> own = model_->skeleton;
  model_->skeleton = chain;

  man_->ragdollActive = true;
  man_->ragdollBoneCount = 2;
  man_->ragdollBoneMatrices.reset(
      new Matrix4[2]{TranslationBy(Vector3(20.0f, 0.0f, 0.0f)), TranslationBy(Vector3(10.0f, 0.0f, 0.0f))});
  man_->ragdollBoneIndices.reset(new int32_t[2]{3, 1});  // "loose" has body 0, "spine" body 1
  struct Case {
    int32_t bone;
    int32_t body;
    Vector3 position;
  };
  // For the arm: the spine's body at (10, 0, 0) plus the arm's rest (0.5, 1.5, 0) minus the
  // spine's (0, 1, 0) gives (10.5, 0.5, 0).
  const Case cases[] = {
      {1, 1, Vector3(10.0f, 0.0f, 0.0f)},  // its own body
      {2, 1, Vector3(10.5f, 0.5f, 0.0f)},  // the spine's, moved by arm - spine
      {0, 0, Vector3(20.0f, 0.0f, 0.0f)},  // no body up its chain: body 0, moved by root - loose
  };
  for (const Case& c : cases) {
    EXPECT_EQ(man_->FindRagdollBone(c.bone), c.body) << c.bone;
    // The ragdoll's matrix replaces the incoming transform. Had the two been combined, the 99s
    // would show in the result.
    Matrix4 transform = TranslationBy(Vector3(99.0f, 99.0f, 99.0f));
    man_->AnimateBoneMatrix(transform, man_->ManState(), 0, c.bone);
    ExpectNearPoint(transform.position, c.position, "bone " + std::to_string(c.bone));
  }
  model_->skeleton = own;
}

TEST_F(ManAnimationTest, ARagdollPointFollowsItsDominantBonesBodyAndOneWithoutBonesIsAdjusted) {
  UseSurvivor();
  const int32_t head = Bone("head");
  ASSERT_GE(head, 0);
  AnimatedModelView& view = model_->AnimatedView();
  const SkeletalLevelBones* const bones = view.LevelBones(0);
  ASSERT_NE(bones, nullptr);
  int32_t headPoint = -1;
  for (int32_t p = 0; p < view.PointCount(0) && headPoint < 0; ++p) {
    const VertexBoneWeights* const weights = view.PointWeights(0, p);
    // One weight is enough here, unlike the search for a torso point: the first entry decides
    // which body the point follows, whatever bones come after it.
    if (weights != nullptr && weights->count > 0 && bones->SkeletonBoneOfEntry(weights->pairs[0]) == head) headPoint = p;
  }
  ASSERT_GE(headPoint, 0);
  man_->ragdollActive = true;
  man_->ragdollBoneCount = 2;
  // The pelvis's body has no shift, so a point that followed it by mistake would stay at rest and
  // be told apart from one following the head's, which moves down by 1.
  man_->ragdollBoneMatrices.reset(
      new Matrix4[2]{TranslationBy(Vector3(0.0f, 0.0f, 0.0f)), TranslationBy(Vector3(0.0f, -1.0f, 0.0f))});
  man_->ragdollBoneIndices.reset(new int32_t[2]{Bone("pelvis"), head});
  const Vector3 rest = view.PointPosition(0, headPoint);
  ExpectNearPoint(man_->AnimatePoint(0, headPoint), rest + Vector3(0.0f, -1.0f, 0.0f), "the head's body");

  // The geometry level's points have no bones: they keep their rest place,
  // adjusted (here by the legs' turn, which no set weighs: unchanged).
  const int32_t geometry = model_->geometryLevel;
  ASSERT_GT(view.PointCount(geometry), 0);
  ExpectNearPoint(man_->AnimatePoint(geometry, 0), view.PointPosition(geometry, 0), "no bones");
  // An index of -1 is answered with the default vector instead of being looked up.
  ExpectNearPoint(man_->AnimatePoint(geometry, -1), Vector3(), "no point");
}

TEST_F(ManAnimationTest, TurningTheBodyTurnsItsForwardAboutTheVertical) {
  UseSurvivor();
  ManVisualState& state = man_->ManState();
  man_->TurnBody(state, static_cast<float>(M_PI) / 2.0f);
  // The engine's turn about the vertical: forward goes to -x.
  ExpectNearPoint(state.Orientation().Direction(), Vector3(-1.0f, 0.0f, 0.0f), "a quarter turn");
  ExpectNearPoint(state.Orientation().Up(), Vector3(0.0f, 1.0f, 0.0f), "upright");
  const Matrix3 before = state.Orientation();
  // A turn of a millionth of a radian is dropped, so the orientation must be exactly the matrix
  // copied before the call, without even a rounding change.
  man_->TurnBody(state, 0.000001f);
  EXPECT_EQ(state.Orientation(), before) << "too small a turn";
}

}  // namespace
}  // namespace man_type_test
