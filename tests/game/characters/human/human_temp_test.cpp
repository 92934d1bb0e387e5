// The human character on the animation graph: its agent on the sample's
// player graph and figure mesh, the proxy attachments, the controller over
// the survivor's geometry box, the level's bones from the graph's pose or
// the physics skeleton, the aim, the saved animation state and the frame
// step's heading; and a type without a graph, whose characters pose
// nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "game/characters/animphys/anim_phys_human_commands.h"
#include "game/characters/human/human_commands.h"
#include "game/characters/human/human_temp.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "modelanim/skeletal/animated_model_view.h"
#include "modelanim/skeletal/animation_blend.h"
#include "src/system/byte_buffer.h"
#include "src/system/streams.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/src/physics/support/character_scene.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

namespace human_temp_test {
namespace {

// Spliced into the body of GraphHuman alone; GraphlessHuman goes without it, and that is the
// difference the tests of characters without a pose rest on.
constexpr const char* kGraphBinding = R"(
    class ZRNAnimSys { graphName = "player.agr"; startNode = "Player"; defaultInstance = "Anims/human/player.asi";
                       meshObject = "meshes/figure.xob"; };
)";

// The right hand twice (the first pairing wins), a proxy bone the model
// lacks and a graph bone the animation system lacks.
constexpr const char* kAttachments = R"(
    class VornPlayer { class P3DAttachments {
      P3DProxies[] = {"righthand", "lefthand", "righthand", "nosuchproxy", "head"};
      BoneNames[] = {"righthand", "lefthand", "head", "lefthand", "nosuchbone"};
    };
    class CommandLookAt { HeadDirFilterTimeout = 0.5; HeadDirFilterSpeed = 2; }; };
)";

// The scene lives longer than the types, whose agent types hold its
// resources.
struct HumanTempScene {
  // Members are destroyed from the last to the first, so the agent type goes before the scene it
  // was loaded from, and the log goes last.
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType warm;
};

// A main command that says it turned the character itself.
class TurningCommand final : public gamelib::AnimPhysCommand {
 public:
  explicit TurningCommand(gamelib::AnimPhysAgent* agent) : AnimPhysCommand(agent) {}
  void OnActivate(AnimPhysCommand*) override {}
  bool PreAnimUpdate(const gamelib::AnimPhysPreAnimInfo&) override { return true; }
  void PrePhysUpdate(const gamelib::AnimPhysPrePhysContext&) override {}
  bool PostPhysUpdate(gamelib::AnimPhysPostPhysContext& context) override {
    // Only the flag is raised, and the rotation itself is left alone, so a test can tell whether
    // the step respected the flag: the character must still face its starting way. Or-ing keeps
    // bits already set in the result.
    context.result |= HumanTemp::kStepKeepsGraphRotation;
    return true;
  }
};

class FixedHeading final : public HumanInputHeading {
 public:
  // The heading is fixed for the object's life, so each step that asks gets the same angle, in
  // radians.
  explicit FixedHeading(float heading) : heading_(heading) {}
  float AccumulatedHeading() const override { return heading_; }

 private:
  float heading_;
};

// Bases are built in the order listed and destroyed in reverse, so the scene is ready before the
// type fixture and outlasts it. Swapping the two would break the lifetime rule stated at
// HumanTempScene.
class HumanTempTest : protected HumanTempScene, public man_type_test::ManTypeTest {
 protected:
  HumanTempTest() {
    // The clips are loaded once and waited for; the types share them.
    EXPECT_TRUE(scene.LoadPlayerType(warm));
    model_ = EnterSurvivorModel("test\\graph_survivor");
    // Both classes name the model entered just above and the same simulation. GraphHuman adds the
    // graph binding and the VornPlayer settings, which are pasted in as text, so each constant
    // must be complete class body syntax.
    UseMen(std::string("class GraphHuman: ManBase { simulation = \"humantemp\"; model = \"test\\graph_survivor\";") +
           kGraphBinding + kAttachments +
           "}; class GraphlessHuman: ManBase { simulation = \"humantemp\"; model = \"test\\graph_survivor\"; };");
  }

  // The cast is unchecked: the name must be one of the two classes set up in the constructor.
  HumanType& Kind(const char* name) { return *static_cast<HumanType*>(BoundType(name)); }
  // Builds the character directly instead of through the type's CreateObject, which has its own
  // test. The Ref holds it for the length of the test.
  Ref<HumanTemp> Make(const char* name = "GraphHuman") {
    return Ref<HumanTemp>(new HumanTemp(Kind(name), true, CreationRecord{}));
  }
  // Model bones and graph bones are numbered apart. An index from here must not be handed to a
  // call that wants one from GraphBone, even when the names are equal.
  int32_t ModelBone(const char* name) const { return model_->FindSkeletonBone(InternedString(name).GetRString()); }
  static int32_t GraphBone(const char* name) { return zrn::CurrentAnimationSystem()->FindBoneIndex(name); }
  // The first level with skinning data.
  int32_t SkinnedLevel() const {
    for (int32_t level = 0; level < model_->levelCount; ++level)
      if (model_->AnimatedView().LevelBones(level) != nullptr) return level;
    // A model without a skinned level gives -1, so a test should check the result before using it
    // as a level.
    return -1;
  }

  LODShape* model_ = nullptr;
};

// The nine rotation elements are compared one by one and the position by the length of the
// difference, so the tolerance is per element for the first and a distance for the second.
bool SameMatrix(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 9; ++i)
    if (std::fabs(a.orientation.m[i] - b.orientation.m[i]) > tolerance) return false;
  return (a.position - b.position).Size() <= tolerance;
}

// Of the five pairings in kAttachments, "nosuchproxy" fails on the model side and "nosuchbone" on
// the graph side. That leaves righthand to righthand, lefthand to lefthand and righthand to head.
// The last one stays in the list, though the lookup of righthand never gets to it.
TEST_F(HumanTempTest, TheCharacterOwnsAnAgentBoundToTheFigureAndPairsOnlyResolvedProxies) {
  Ref<HumanTemp> human = Make();
  ASSERT_NE(human->Agent(), nullptr);
  ASSERT_NE(human->Agent()->Binder(), nullptr) << "bound to the type's mesh object";
  EXPECT_EQ(human->Agent()->Owner(), human.Get());
  const std::vector<HumanBoneAttachments::Pair>& pairs = human->BoneAttachments().Pairs();
  ASSERT_EQ(pairs.size(), 3u) << "the unknown proxy and the unknown graph bone are dropped";
  EXPECT_EQ(pairs[0].modelBone, ModelBone("righthand"));
  EXPECT_EQ(pairs[0].graphBone, GraphBone("righthand"));
  EXPECT_EQ(human->BoneAttachments().GraphBoneOf(ModelBone("righthand")), GraphBone("righthand"))
      << "the first pairing of a model bone wins";
  EXPECT_EQ(human->BoneAttachments().GraphBoneOf(ModelBone("lefthand")), GraphBone("lefthand"));
}

// Goes through the type's own factory, unlike Make, and checks by dynamic_cast that the object it
// returns is a HumanTemp with an agent.
TEST_F(HumanTempTest, TheTypeMakesCharactersOnTheGraphWithoutTheScriptsToo) {
  Ref<Object> made(Kind("GraphHuman").CreateObject(true, CreationRecord{}));
  const auto* const human = dynamic_cast<const HumanTemp*>(made.Get());
  ASSERT_NE(human, nullptr);
  EXPECT_NE(human->Agent(), nullptr);
}

// Every call that needs an agent must fail quietly here: false or zero is returned and output
// arguments keep their values. Two characters are made before the log is searched, because one
// could not tell a message per type from a message per character.
TEST_F(HumanTempTest, ATypeWithoutAGraphMakesCharactersThatPoseNothingAndSaySoOnce) {
  Ref<HumanTemp> first = Make("GraphlessHuman");
  Ref<HumanTemp> second = Make("GraphlessHuman");
  EXPECT_EQ(first->Agent(), nullptr);
  size_t said = 0;
  for (const std::string& text : recorder_.Texts(vorn::test::Slot::LstF))
    said += text.find("HumanTemp: GraphlessHuman has no animation graph, its characters have no pose") != std::string::npos;
  EXPECT_EQ(said, 1u) << "once for the type, not once per character";

  AutoArray<Matrix4> matrices;
  EXPECT_FALSE(first->AnimateBones(matrices, *model_, SkinnedLevel()));
  // A placement that is neither zero nor the identity, so that a reset of the matrix would be
  // noticed as well as a computed pose.
  Matrix4 untouched = zrn::test::Placed(1.0f, 2.0f, 3.0f, 0.4f);
  const Matrix4 before = untouched;
  first->GetBoneTransform(0, untouched, ModelBone("righthand"));
  EXPECT_TRUE(SameMatrix(untouched, before));
  EXPECT_FALSE(first->GetGraphBoneTransform(GraphBone("head"), HumanTemp::BoneSpace::kWorld, untouched));
  zrn::ByteBuffer bytes;
  zrn::CMemoryOutputStream out(&bytes);
  EXPECT_FALSE(first->WriteAnimState(out));
  zrn::CBufferInputStream in(bytes.Data(), bytes.Length());
  EXPECT_FALSE(first->ReadAnimState(in, nullptr));
  EXPECT_FALSE(first->CreateCharacterController());
  // No flags come back, since there is no agent whose commands could raise them.
  EXPECT_EQ(first->StepCommands(0.1f, false), 0u);
}

TEST_F(HumanTempTest, TheControllerStandsOnTheGeometryBoxRaisedToItsFloorWithTheShapesMass) {
  zrn::test::CharacterScene physics;
  Ref<HumanTemp> human = Make();
  // The character is placed before its controller is made, and the agent is later expected at the
  // same x of 2, so creation has to carry the position over.
  human->SetTransform(zrn::test::Placed(2.0f, 0.0f, 3.0f));
  ASSERT_TRUE(human->CreateCharacterController(*physics.world, nullptr));
  const gamelib::AnimPhysShapes* const shapes = human->Agent()->Shapes();
  ASSERT_NE(shapes, nullptr);
  EXPECT_FLOAT_EQ(shapes->minimumY, 0.4f) << "the box's floor sits 0.4 above the feet";
  const Shape* const geometry = model_->LevelShape(model_->geometryLevel);
  ASSERT_NE(geometry, nullptr);
  // The expected capsules are worked out from the model's geometry level through the same two
  // functions, HumanControllerBox and MakeAnimPhysShapes. The test therefore checks which box is
  // fed in, not the arithmetic on it.
  const gamelib::AnimPhysBox expected = HumanControllerBox(geometry->BoxMinimum(), geometry->BoxMaximum());
  const gamelib::AnimPhysShapes made = gamelib::MakeAnimPhysShapes(expected);
  EXPECT_EQ(shapes->capsules, made.capsules);
  // The agent and the character must share one controller object; two of them would let their
  // positions drift apart.
  EXPECT_EQ(human->Agent()->Controller(), human->GetPhysicsController());
  EXPECT_NEAR(human->Agent()->Position().x, 2.0f, 1e-5f);
}

TEST_F(HumanTempTest, TheLevelsBonesFollowTheGraphPoseByName) {
  Ref<HumanTemp> human = Make();
  const int32_t level = SkinnedLevel();
  // SkinnedLevel may answer -1, which must not reach LevelBones.
  ASSERT_GE(level, 0);
  const SkeletalLevelBones* const bones = model_->AnimatedView().LevelBones(level);
  AutoArray<Matrix4> matrices;
  ASSERT_TRUE(human->AnimateBones(matrices, *model_, level));
  // One matrix is produced per entry of the level's bone list, not per skeleton bone.
  ASSERT_EQ(matrices.Size(), bones->BoneListSize());
  // The binder's skinning transform of each model bone's mesh bone.
  gamelib::AnimPhysAgentAnimBinderP3D& binder = *human->Agent()->Binder();
  const int32_t head = ModelBone("head");
  // A skeleton bone is found in the matrices through its entries in the level's list, so its
  // skeleton index must not be used to index the matrices directly.
  const AutoArray<int32_t>* const headSlots = bones->EntriesOfBone(head);
  ASSERT_NE(headSlots, nullptr);
  ASSERT_GT(headSlots->Size(), 0);
  EXPECT_TRUE(SameMatrix(matrices[(*headSlots)[0]], kIdentityMatrix4, 1e-4f)) << "the bind pose skins to the identity";

  // A step of the graph walking forward moves the legs off the bind pose.
  gamelib::AnimPhysCommandHumanMove move(human->Agent());
  human->Agent()->SetMainCommand(&move);
  move.SetSpeedAndDirection(2.0f, 0.0f);
  // Five steps of 0.1 advance the walk by 0.5 in all, enough to move the leg visibly off the bind
  // pose. They are not full steps, so no player heading is asked for, and this character has no
  // input controller set.
  for (int i = 0; i < 5; ++i) human->StepCommands(0.1f, false);
  ASSERT_TRUE(human->AnimateBones(matrices, *model_, level));
  const int32_t leg = ModelBone("leftupleg");
  const AutoArray<int32_t>* const legSlots = bones->EntriesOfBone(leg);
  ASSERT_NE(legSlots, nullptr);
  ASSERT_GT(legSlots->Size(), 0);
  // The two sides reach the same leg by different routes: the matrix by model bone and level
  // entry, the expected value by graph bone and then mesh bone. Only the bone's name joins them.
  const int32_t meshLeg = binder.MappedBone(GraphBone("leftupleg"));
  ASSERT_GE(meshLeg, 0);
  EXPECT_TRUE(SameMatrix(matrices[(*legSlots)[0]], binder.SkinningTransform(meshLeg), 1e-5f));
  EXPECT_FALSE(SameMatrix(matrices[(*legSlots)[0]], kIdentityMatrix4, 1e-4f)) << "the walk bends the leg";
}

TEST_F(HumanTempTest, ThePhysicsSkeletonTakesThePlaceOfTheGraphBoneByBone) {
  Ref<HumanTemp> human = Make();
  const int32_t level = SkinnedLevel();
  const SkeletalLevelBones* const bones = model_->AnimatedView().LevelBones(level);
  const int32_t head = ModelBone("head");
  // The placement differs from the identity in both position and rotation, so a slot that took it
  // cannot be mistaken for one that did not.
  const Matrix4 headBody = zrn::test::Placed(0.0f, 1.7f, 0.2f, 0.3f);
  // The two arrays run in parallel: entry i of the indices names the skeleton bone that matrix i
  // belongs to, and ragdollBoneCount tells how many entries are valid in both.
  human->ragdollBoneMatrices = std::make_unique<Matrix4[]>(1);
  human->ragdollBoneMatrices[0] = headBody;
  human->ragdollBoneIndices = std::make_unique<int32_t[]>(1);
  human->ragdollBoneIndices[0] = head;
  human->ragdollBoneCount = 1;
  // The flag is raised only once the arrays and the count are filled, since AnimateBones goes by
  // them when it is set.
  human->ragdollActive = true;
  AutoArray<Matrix4> matrices;
  ASSERT_TRUE(human->AnimateBones(matrices, *model_, level));
  // All slots are checked, because the head may own several. Those of the head take the body's
  // matrix as it is, and those of bones without a body must be the identity.
  for (int32_t slot = 0; slot < matrices.Size(); ++slot) {
    const bool ofHead = bones->SkeletonBoneOfEntry(slot) == head;
    EXPECT_TRUE(SameMatrix(matrices[slot], ofHead ? headBody : kIdentityMatrix4)) << slot;
  }
  human->ragdollActive = false;
}

TEST_F(HumanTempTest, AnAttachedModelBoneAnswersItsGraphBoneAndAnyOtherLeavesTheOutputAlone) {
  Ref<HumanTemp> human = Make();
  // The call carries a transform given in the bind pose, so its result depends on what goes in.
  // Both matrices therefore start from the same placement, one sent straight to the agent by graph
  // bone, the other through the character by model bone.
  Matrix4 expected = zrn::test::Placed(0.1f, 0.2f, 0.3f);
  ASSERT_TRUE(human->Agent()->GetBoneTransform(GraphBone("righthand"), expected));
  Matrix4 attached = zrn::test::Placed(0.1f, 0.2f, 0.3f);
  human->GetBoneTransform(0, attached, ModelBone("righthand"));
  EXPECT_TRUE(SameMatrix(attached, expected));
  struct Case {
    const char* name;
    int32_t bone;
  };
  // The two ways to miss: a real model bone that kAttachments does not list, and an index that is
  // no bone at all.
  const Case cases[] = {{"a bone without an attachment", ModelBone("spine")}, {"a negative bone", -1}};
  for (const Case& c : cases) {
    Matrix4 out = zrn::test::Placed(4.0f, 5.0f, 6.0f, 1.0f);
    const Matrix4 before = out;
    human->GetBoneTransform(0, out, c.bone);
    EXPECT_TRUE(SameMatrix(out, before)) << c.name;
  }
}

// The same bone is asked for in three spaces. The order of the product matters: the character's
// placement stands on the left, so the model transform is applied first and then moved into the
// world.
TEST_F(HumanTempTest, TheGraphBonesWorldTransformIsTheModelTransformCarriedByTheCharacter) {
  Ref<HumanTemp> human = Make();
  const Matrix4 placed = zrn::test::Placed(10.0f, 2.0f, -5.0f, 0.7f);
  human->SetTransform(placed);
  const int32_t head = GraphBone("head");
  Matrix4 local;
  Matrix4 model;
  Matrix4 world;
  ASSERT_TRUE(human->GetGraphBoneTransform(head, HumanTemp::BoneSpace::kLocal, local));
  ASSERT_TRUE(human->GetGraphBoneTransform(head, HumanTemp::BoneSpace::kModel, model));
  ASSERT_TRUE(human->GetGraphBoneTransform(head, HumanTemp::BoneSpace::kWorld, world));
  EXPECT_GT(model.position.y, 1.0f) << "the head stands high in the model";
  EXPECT_LT(local.position.Size(), model.position.Size()) << "relative to the neck";
  EXPECT_TRUE(SameMatrix(world, placed * model, 1e-4f));
  Matrix4 untouched = placed;
  EXPECT_FALSE(human->GetGraphBoneTransform(-1, HumanTemp::BoneSpace::kModel, untouched));
  // Indices are refused at both ends, below zero and a thousand past a named bone, and the output
  // keeps its value in both cases.
  EXPECT_FALSE(human->GetGraphBoneTransform(GraphBone("EntityPosition") + 1000, HumanTemp::BoneSpace::kModel, untouched));
  EXPECT_TRUE(SameMatrix(untouched, placed));
}

TEST_F(HumanTempTest, TheAimWithoutAWeaponIsTheLookTurnedIntoTheWorld) {
  Ref<HumanTemp> human = Make();
  // With the character turned a quarter, an aim left in the character's own space would point
  // along z and fail the first check.
  human->SetTransform(zrn::test::Placed(0.0f, 0.0f, 0.0f, std::numbers::pi_v<float> / 2.0f));
  Matrix3 facing;
  facing.SetRotationY(std::numbers::pi_v<float> / 2.0f);
  const Vector3 forward = facing * Vector3(0.0f, 0.0f, 1.0f);
  Vector3 aim;
  ASSERT_TRUE(human->GetAimDirection(aim));
  EXPECT_NEAR((aim - forward).Size(), 0.0f, 1e-5f) << "no look: the character's facing";

  human->lookXRot = 0.5f;
  ASSERT_TRUE(human->GetAimDirection(aim));
  // Only the size of the vertical part is tested, so the test does not fix which sign of the pitch
  // looks up. For 0.5 it is about 0.479, and the level part along the facing is about 0.878, which
  // keeps the aim at length one.
  EXPECT_NEAR(std::fabs(aim.y), std::sin(0.5f), 1e-5f) << "the pitch lifts or lowers the aim by its angle";
  EXPECT_NEAR(aim.x * forward.x + aim.z * forward.z, std::cos(0.5f), 1e-5f) << "still over the facing";

  human->lookXRot = 0.0f;
  human->lookYRot = std::numbers::pi_v<float> / 2.0f;
  ASSERT_TRUE(human->GetAimDirection(aim));
  // The level dot product of two square directions is zero. It says nothing about left or right,
  // so the side of the turn is left open.
  EXPECT_NEAR(aim.x * forward.x + aim.z * forward.z, 0.0f, 1e-5f) << "a quarter turn of look is square to the facing";
  EXPECT_NEAR(aim.Size(), 1.0f, 1e-5f);

  human->SetDamageRaw(1.0f);
  // Values no unit direction can have, so a write by the refused call would show.
  Vector3 untouched(7.0f, 8.0f, 9.0f);
  EXPECT_FALSE(human->GetAimDirection(untouched));
  EXPECT_EQ(untouched.x, 7.0f) << "a dead character aims nowhere";
}

TEST_F(HumanTempTest, TheAnimStateWrittenThenReadPutsTheCharacterBack) {
  Ref<HumanTemp> human = Make();
  gamelib::AnimPhysCommandHumanMove move(human->Agent());
  human->Agent()->SetMainCommand(&move);
  const Matrix4 saved = zrn::test::Placed(30.0f, 4.0f, 12.0f, 1.1f);
  // The agent and the character each hold a transform, so both are moved. Moving only one would
  // leave them apart when the state is written.
  human->Agent()->SetTransform(saved);
  human->ApplyAgentTransform(saved);
  zrn::ByteBuffer bytes;
  {
    // The inner scope ends the output stream before its buffer is read.
    zrn::CMemoryOutputStream out(&bytes);
    ASSERT_TRUE(human->WriteAnimState(out));
  }
  const Matrix4 elsewhere = zrn::test::Placed(-8.0f, 1.0f, 2.0f, -0.3f);
  human->Agent()->SetTransform(elsewhere);
  human->ApplyAgentTransform(elsewhere);
  {
    // A cut stream is refused and the character stays.
    zrn::CBufferInputStream in(bytes.Data(), bytes.Length() - 1);
    EXPECT_FALSE(human->ReadAnimState(in, nullptr));
    EXPECT_TRUE(SameMatrix(human->GetTransform(), elsewhere, 1e-5f));
  }
  // A new stream starts again from the first byte; the refused one has already been partly
  // consumed.
  zrn::CBufferInputStream in(bytes.Data(), bytes.Length());
  ASSERT_TRUE(human->ReadAnimState(in, nullptr));
  EXPECT_TRUE(SameMatrix(human->GetTransform(), saved, 1e-5f));
  // The camera point has to be brought along with the restored transform, otherwise the camera
  // would stay at the place the character left.
  EXPECT_NEAR((human->ManState().pilotPointPosition - HumanCameraPoint(saved)).Size(), 0.0f, 1e-5f);
}

// The heading of 0.8 is taken only in a full step and only if no command raised
// kStepKeepsGraphRotation. In the other two cases the start rotation of -0.2 must survive, in the
// character and in its agent.
TEST_F(HumanTempTest, AFullStepTakesThePlayersHeadingUnlessACommandTurnedTheCharacter) {
  const FixedHeading heading(0.8f);
  struct Case {
    const char* name;
    bool full;
    bool commandTurns;
    bool takesHeading;
  };
  const Case cases[] = {
      {"a full step", true, false, true},
      {"a step that is not full", false, false, false},
      {"a full step whose command turned the character", true, true, false},
  };
  for (const Case& c : cases) {
    Ref<HumanTemp> human = Make();
    // The character keeps a plain pointer to the input, which is declared outside the loop and so
    // outlives each character made in it.
    human->inputController = &heading;
    const Matrix4 start = zrn::test::Placed(5.0f, 0.0f, 5.0f, -0.2f);
    human->SetTransform(start);
    // The agent is set to the same start, so that an agreement of the two after the step comes
    // from the step and not from a default pose.
    human->Agent()->SetTransform(start);
    TurningCommand turning(human->Agent());
    if (c.commandTurns) human->Agent()->SetMainCommand(&turning);
    const uint32_t flags = human->StepCommands(0.1f, c.full);
    // The flag returned reports what the command did, and it is compared without regard to whether
    // the step was full.
    EXPECT_EQ((flags & HumanTemp::kStepKeepsGraphRotation) != 0, c.commandTurns) << c.name;
    Matrix3 expected;
    expected.SetRotationY(c.takesHeading ? 0.8f : -0.2f);
    const Vector3 facing = human->GetTransform().orientation.Direction();
    EXPECT_NEAR((facing - expected.Direction()).Size(), 0.0f, 1e-4f) << c.name;
    Matrix4 agentTransform;
    human->Agent()->GetTransform(agentTransform);
    EXPECT_NEAR((agentTransform.orientation.Direction() - expected.Direction()).Size(), 0.0f, 1e-4f)
        << c.name << ": the agent keeps the rotation the character took";
    // The aim point is compared with the transform after the step, so it must be worked out once
    // the heading has been taken. Computed earlier, it would lie behind the old facing in the
    // first case.
    EXPECT_NEAR((human->ManState().aimPointPosition - HumanCameraPoint(human->GetTransform())).Size(), 0.0f, 1e-4f)
        << c.name;
  }
}

TEST_F(HumanTempTest, TheLookAtCommandIsOfBothLookAtKindsWithItsTypesLimits) {
  const FixedHeading heading(0.0f);
  Ref<HumanTemp> human = Make();
  // Set before Create, because the command takes over the input controller the character has at
  // that moment.
  human->inputController = &heading;
  const std::unique_ptr<HumanCommandLookAt> look = HumanCommandLookAt::Create(*human);
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(&look->Owner(), human.Get());
  EXPECT_EQ(look->InputController(), &heading) << "the input the character had when the command was made";
  EXPECT_EQ(look->GetCommandType(), kHumanCommandLookAt);
  struct Case {
    uint8_t type;
    bool exactly;
    bool kind;
  };
  // An exact match and a match of kind are different questions: 11 is the command's own type and
  // passes both, 10 passes only as a kind, and 1 and 20 pass neither.
  const Case cases[] = {{11, true, true}, {10, false, true}, {1, false, false}, {20, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(look->IsCommandType(c.type), c.exactly) << int{c.type};
    EXPECT_EQ(look->IsCommandKindOf(c.type), c.kind) << int{c.type};
  }
  // The 0.5 and the 2 are those written in kAttachments; both the type's limits and the current
  // ones must start from that class.
  EXPECT_FLOAT_EQ(look->Limits().headDirFilterTimeout, 0.5f) << "the type's CommandLookAt";
  EXPECT_FLOAT_EQ(look->CurrentLimits().headDirFilterSpeed, 2.0f);

  // Without a graph there is nothing to look with.
  Ref<HumanTemp> graphless = Make("GraphlessHuman");
  EXPECT_EQ(HumanCommandLookAt::Create(*graphless), nullptr);
}

}  // namespace
}  // namespace human_temp_test
