// A character's skeleton pose: the legacy moves with the adjustments on
// their masks, a delivered graph pose mapped to the model by bone names,
// the ragdoll copy, ragdoll bodies writing back, and the script's writes
// into the graph's variables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/compiled/anim_graph_instance.h"
#include "animation/compiled/anim_pose_program.h"
#include "animation/compiled/anim_system.h"
#include "core/name_hash_crc.h"
#include "game/characters/man/character_anim_system.h"
#include "models/lod_shape.h"
#include "modelanim/skeletal/animated_model_view.h"
#include "resources/counted_ref.h"
#include "animation/compiled/anim_expr_eval.h"
#include "tests/game/characters/animation/man_animation_fixture.h"
#include "tests/game/characters/heads/head_type_fixture.h"
#include "tools/anim_builder/anim_builder.h"

namespace man_type_test {
namespace {

// A mesh of named bones with identity bind poses, but for a lifted one.
class NamedBonesMesh final : public CharacterMeshObject {
 public:
  // The position of a name in the list is its bone index, which BoneSlot, BindPose and BoneName
  // all use.
  explicit NamedBonesMesh(std::vector<std::string> names) : names_(std::move(names)) {}
  int32_t BoneCount() const override { return static_cast<int32_t>(names_.size()); }
  int32_t BoneSlot(int32_t bone) const override { return bone; }
  // -1 ends the chain at once, so each bone has exactly one slot, the one with its own number.
  int32_t NextChainSlot(int32_t, int32_t) const override { return -1; }
  BonePose BindPose(int32_t bone) const override {
    BonePose pose;
    // With liftedBone at its default of -1 no bone matches, and every bind pose stays as BonePose
    // builds it.
    if (bone == liftedBone) pose.translation[1] = 1.0f;
    return pose;
  }
  RString BoneName(int32_t bone) const override { return RString(names_[bone].c_str()); }
  int32_t liftedBone = -1;

 private:
  std::vector<std::string> names_;
};

class ManPoseTest : public ManAnimationTest {
 protected:
  // The level's slots of a skeleton bone.
  std::vector<int32_t> SlotsOf(const char* bone, int32_t level = 0) {
    // One bone may fill several slots of a level, so the tests loop over the result. It is empty
    // when the level has no bone list or does not use the bone.
    const SkeletalLevelBones* const bones = model_->AnimatedView().LevelBones(level);
    std::vector<int32_t> slots;
    if (bones == nullptr) return slots;
    const AutoArray<int32_t>* const entries = bones->EntriesOfBone(Bone(bone));
    if (entries != nullptr) slots.assign(entries->begin(), entries->end());
    return slots;
  }
  // The torso is the only bone of every weight set of the current move.
  void WeighTheTorsoOnly() {
    const MoveInfoMan* const move = man_->ResolvedMove(man_->ManState().movesState.primary.move);
    ASSERT_NE(move, nullptr);
    // The selections are changed in the move's own blend, so this affects whoever plays the move.
    // A weight of 1 lets an adjustment through in full, which keeps the expected positions simple.
    move->aimingBlend->selections.Clear();
    move->aimingBlend->selections.Add(BlendAnimInfo{Bone("spine2"), 1.0f});
  }
};

TEST_F(ManPoseTest, TheMovesPoseTakesTheAdjustmentsWhoseFlagsAreClearOnTheirMasks) {
  UseSurvivor();
  WeighTheTorsoOnly();
  const std::vector<int32_t> torso = SlotsOf("spine2");
  const std::vector<int32_t> hips = SlotsOf("pelvis");
  ASSERT_FALSE(torso.empty());
  ASSERT_FALSE(hips.empty());
  ManVisualState& state = man_->ManState();
  // Aim and tilt shift along different axes, so the result shows which were applied: y = 0.5 comes
  // from the legs and z = 2 from the aim.
  state.aimAdjustments.SetAim(TranslationBy(Vector3(0.0f, 0.0f, 2.0f)));
  state.legsTransform = TranslationBy(Vector3(0.0f, 0.5f, 0.0f));

  struct Case {
    bool aimIdentity;
    Vector3 torso;
  };
  // The ground tilt (the legs) applies whatever the flags.
  const Case cases[] = {{true, Vector3(0.0f, 0.5f, 0.0f)}, {false, Vector3(0.0f, 0.5f, 2.0f)}};
  for (const Case& c : cases) {
    // True marks the aim as having no effect, so its stored shift is skipped and the torso ends at
    // (0, 0.5, 0). False adds it, giving (0, 0.5, 2).
    state.aimAdjustments.SetAimIdentity(c.aimIdentity);
    AutoArray<Matrix4> matrices;
    ASSERT_TRUE(man_->AnimateBones(matrices, *model_, 0));
    for (const int32_t slot : torso) ExpectNearPoint(matrices[slot].position, c.torso, "torso");
    for (const int32_t slot : hips) EXPECT_EQ(matrices[slot], kIdentityMatrix4) << "outside every mask";
  }
}

TEST_F(ManPoseTest, TheFacesGrimaceTurnsTheEyeBonesOnceTheFaceShowsOne) {
  UseSurvivor();
  head_type_test::HeadTypeFixture heads;
  HeadSkeletonBones bones;
  // The names are collected in the order of the model's skeleton, so a bone index found through
  // them fits the model as well.
  for (int32_t bone = 0; bone < model_->skeleton->BoneCount(); ++bone) {
    bones.emplace_back(model_->skeleton->GetBoneName(bone).CStr());
  }
  man_->headType = heads.Load("Looking", R"(class Neutral { type = "eyes"; eyeMaxAngle = 1; eyelidUpStartAngle = 0;
      eyelidUpMaxAngle = 1; eyelidDownStartAngle = 0; eyelidDownMaxAngle = 1; };)", bones);
  // The survivor has no eye bones: its left hand stands in for the left eye.
  const std::vector<int32_t> eye = SlotsOf("lefthand");
  ASSERT_FALSE(eye.empty());
  // Entry 1 is the left eye. Pointing it at a bone with slots in this model makes the eye's turn
  // visible in the matrices.
  man_->head.bones[1] = Bone("lefthand");
  man_->headYRotWanted = 0.4f;
  AutoArray<Matrix4> matrices;
  ASSERT_TRUE(man_->AnimateBones(matrices, *model_, 0));
  // The wanted yaw is already set, so the unchanged hand shows that a head type and a yaw are not
  // enough without a current grimace.
  for (const int32_t slot : eye) EXPECT_EQ(matrices[slot], kIdentityMatrix4) << "the face shows no grimace yet";

  man_->head.SetDefaultGrimace(0);
  // Three steps of 0.6 s, 1.8 s in all, bring the default grimace in. The assertion after it makes
  // sure the second pose is really taken with grimace 0 current.
  for (int32_t step = 0; step < 3; ++step) man_->head.face.Simulate(0.6f, 0, false);
  ASSERT_EQ(man_->head.face.CurrentGrimace(), 0);
  ASSERT_TRUE(man_->AnimateBones(matrices, *model_, 0));
  // The head's wanted yaw turns the forward axis about the vertical.
  Matrix3 yawed;
  yawed.SetRotationY(0.4f);
  const Vector3 look = yawed.Direction();
  for (const int32_t slot : eye) {
    ExpectNearPoint(matrices[slot].orientation.Direction(), look, "the eye looks where the character looks");
  }
  // The head type comes from the local heads fixture, so the character lets go of it before that
  // fixture is destroyed.
  man_->headType = nullptr;
}

TEST_F(ManPoseTest, ALevelWithoutSlotsHasNoPose) {
  UseSurvivor();
  AnimatedModelView& view = model_->AnimatedView();
  // -1 stands for "none found" and also keeps the loop going; it ends at the first level without
  // bones. The assertion below stops the test if the model has no such level.
  int32_t bare = -1;
  for (int32_t level = 0; level < view.LevelCount() && bare < 0; ++level) {
    const SkeletalLevelBones* const bones = view.LevelBones(level);
    if (bones == nullptr || bones->BoneListSize() == 0) bare = level;
  }
  ASSERT_GE(bare, 0);
  AutoArray<Matrix4> matrices;
  // Filled beforehand, so the size of 0 afterwards shows that a refused call empties the caller's
  // array and leaves no old pose in it.
  matrices.Add(kIdentityMatrix4);
  EXPECT_FALSE(man_->AnimateBones(matrices, *model_, bare));
  EXPECT_EQ(matrices.Size(), 0);
}

// A ready pose replaces the moves' pose. The aim is switched on with a shift of 2 along z, yet the
// expected positions have z = 0, so the adjustments must have been left out.
TEST_F(ManPoseTest, ADeliveredPoseIsMappedByBoneNameWithoutAdjustments) {
  UseSurvivor();
  WeighTheTorsoOnly();
  const Ref<NamedBonesMesh> mesh(new NamedBonesMesh({"Pelvis", "Spine2"}));
  mesh->liftedBone = 1;
  type_->meshObject = mesh;
  // Clears the type's map from slots to mesh bones, so no entry made for another mesh can be used
  // with this one.
  type_->slotMeshBone.fill(-1);
  ManVisualState& state = man_->ManState();
  state.aimAdjustments.SetAimIdentity(false);
  state.aimAdjustments.SetAim(TranslationBy(Vector3(0.0f, 0.0f, 2.0f)));
  // The count and the ready format together announce the pose. Entries 0 and 1 follow the mesh's
  // bone order, pelvis and then torso.
  state.poseBoneCount = 2;
  state.poseFormat = ManVisualState::kPoseReady;
  state.poseBones[0].position[0] = 0.25f;
  state.poseBones[1].position[1] = 3.0f;

  AutoArray<Matrix4> matrices;
  ASSERT_TRUE(man_->AnimateBones(matrices, *model_, 0));
  // The mesh is taken off the type as soon as the matrices are computed, since the checks below
  // need only those.
  type_->meshObject = nullptr;
  for (const int32_t slot : SlotsOf("pelvis")) ExpectNearPoint(matrices[slot].position, Vector3(0.25f, 0, 0), "pelvis");
  // The pose times the inverse bind pose: lifted by 3, bound at 1.
  for (const int32_t slot : SlotsOf("spine2")) ExpectNearPoint(matrices[slot].position, Vector3(0, 2.0f, 0), "torso");
  for (const int32_t slot : SlotsOf("head")) EXPECT_EQ(matrices[slot], kIdentityMatrix4) << "a bone the mesh lacks";
}

TEST_F(ManPoseTest, TheRagdollGivesEverySlotABodysMatrixAndBodiesWriteBack) {
  UseSurvivor();
  man_->ragdollActive = true;
  // Must match the length of both arrays below. Entry i of the indices names the skeleton bone
  // that matrix i moves.
  man_->ragdollBoneCount = 2;
  man_->ragdollBoneMatrices.reset(
      new Matrix4[2]{TranslationBy(Vector3(1.0f, 0.0f, 0.0f)), TranslationBy(Vector3(2.0f, 0.0f, 0.0f))});
  man_->ragdollBoneIndices.reset(new int32_t[2]{Bone("pelvis"), Bone("head")});

  AutoArray<Matrix4> matrices;
  ASSERT_TRUE(man_->AnimateBones(matrices, *model_, 0));
  ASSERT_GT(matrices.Size(), 0);
  for (const int32_t slot : SlotsOf("head")) EXPECT_EQ(matrices[slot].position.x, 2.0f) << "its own body";
  // The test skeleton has no parents: the torso has no body up its chain.
  for (const int32_t slot : SlotsOf("spine2")) EXPECT_EQ(matrices[slot].position.x, 1.0f) << "body 0";
  // The two bodies sit at x = 1 and x = 2, so a slot left at identity, with x = 0, would show up
  // here.
  for (int32_t slot = 0; slot < matrices.Size(); ++slot) {
    const float x = matrices[slot].position.x;
    EXPECT_TRUE(x == 1.0f || x == 2.0f) << slot;
  }

  man_->SetRagdollBoneMatrix(TranslationBy(Vector3(5.0f, 0.0f, 0.0f)), Bone("head"));
  EXPECT_EQ(man_->ragdollBoneMatrices[1].position.x, 5.0f);
  // Writing is stricter than reading: the torso takes body 0's matrix when the pose is built, but
  // a write for the torso finds no body of its own and changes nothing.
  man_->SetRagdollBoneMatrix(TranslationBy(Vector3(9.0f, 0.0f, 0.0f)), Bone("spine2"));
  EXPECT_EQ(man_->ragdollBoneMatrices[0].position.x, 1.0f) << "no body of that bone";
  EXPECT_EQ(man_->ragdollBoneMatrices[1].position.x, 5.0f);
}

// A rootless graph with a float, an int and a bool variable.
zrn::CountedRef<zrn::AnimSystem> PoseTestGraphSystem() {
  std::string error;
  // The graph text is built into its binary form in memory. An empty result means the build
  // failed, and error then holds the reason.
  const std::string bytes = anim_builder::BuildAnimation(
      R"({"format": "ag", "version": 43,
          "variables": [{"name": "speed", "type": "float", "id": 1}, {"name": "stance", "type": "int", "id": 2},
                        {"name": "armed", "type": "bool", "id": 3}],
          "bones": ["pelvis"], "root": {"kind": 6, "id": 10, "nodeId": 11}})",
      "", error);
  EXPECT_FALSE(bytes.empty()) << error;
  auto system = zrn::CountedRef<zrn::AnimSystem>::Adopt(new zrn::AnimSystem());
  EXPECT_TRUE(system->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr));
  return system;
}

class PoseTestGraph final : public CharacterAnimGraph {
 public:
  explicit PoseTestGraph(const zrn::AnimSystem& system) : system_(system) {}
  const zrn::AnimSystem* System() const override { return &system_; }

 private:
  // Only a reference, so the system must outlive every graph made from it.
  const zrn::AnimSystem& system_;
};

TEST_F(ManPoseTest, ScriptsWriteTheGraphsVariablesByNameAndACharacterWithoutAGraphIgnoresThem) {
  UseSurvivor();
  AnimVariableValue speed;
  speed.kind = AnimVariableValue::Kind::Float;
  speed.floatValue = 2.5f;
  // This character was made while the type had no graph, so it has no instance to write to, and
  // the call answers false.
  EXPECT_FALSE(man_->SetAnimVariable("speed", speed)) << "no graph";

  const auto system = PoseTestGraphSystem();
  // The graph is on the type only while graphMan is constructed, which is when a character gets
  // its instance. Taking it off again leaves the type as the other tests expect it.
  type_->animGraph = new PoseTestGraph(*system);
  Ref<TestMan> graphMan(new TestMan(*type_));
  type_->animGraph = nullptr;
  ASSERT_NE(graphMan->animGraphInstance, nullptr);
  zrn::AnimGraphInstance& instance = *graphMan->animGraphInstance;

  AnimVariableValue stance;
  stance.kind = AnimVariableValue::Kind::Int;
  stance.intValue = 3;
  AnimVariableValue armed;
  armed.kind = AnimVariableValue::Kind::Bool;
  armed.boolValue = true;
  EXPECT_TRUE(graphMan->SetAnimVariable("speed", speed));
  EXPECT_TRUE(graphMan->SetAnimVariable("stance", stance));
  EXPECT_TRUE(graphMan->SetAnimVariable("armed", armed));
  // A valid value is passed, so the refusal can only come from the unknown name.
  EXPECT_FALSE(graphMan->SetAnimVariable("nothing", speed));
  // Variables are found by the hash of their name. A negative result means there is none, so the
  // index is checked before the first read.
  const auto valueOf = [&](const char* name) { return instance.Values().FindVariable(CalcNameHash(name)); };
  ASSERT_GE(valueOf("speed"), 0);
  EXPECT_FLOAT_EQ(zrn::AnimReadFloat(instance, valueOf("speed")), 2.5f);
  EXPECT_EQ(zrn::AnimReadInt(instance, valueOf("stance")), 3);
  EXPECT_TRUE(zrn::AnimReadBool(instance, valueOf("armed")));
  // Ends the character while the system it was built on still exists. The instance reference and
  // valueOf must not be used after this.
  graphMan.Free();
}

}  // namespace
}  // namespace man_type_test
