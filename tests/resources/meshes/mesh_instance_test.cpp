// Mesh instances: the kind a mesh makes, bone matrices from the poses,
// bump slots (claiming, time, end events, events, fades, root motion) and
// the animated instance's record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "resources/meshes/mesh_instance.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/base_world/entity_queries.h"
#include "src/base_world/entity.h"
#include "src/system/byte_buffer.h"
#include "src/system/serialize_adapters.h"
#include "src/system/streams.h"
#include "tests/resources/meshes/support/clip_test_support.h"
#include "tests/resources/meshes/support/mesh_test_support.h"
#include "tools/mesh_builder/mesh_builder.h"

namespace zrn {
namespace {

using mesh_test::ClipLink;
using mesh_test::NewClip;
using mesh_test::TestClip;

// Mesh bones 0 … 3 are pelvis (the root), spine, head and the root-motion
// bone; their shared indices are 10 … 13.
constexpr int32_t kPelvis = 10, kSpine = 11, kHead = 12, kLayer1 = 13;

// Links the new bone as the sibling after the head, so spine, head and Layer1 all have the pelvis
// as parent.
std::vector<mesh_builder::BoneDescription> FourBones() {
  std::vector<mesh_builder::BoneDescription> bones = mesh_test::ThreeBones();
  bones[2].next = 3;
  bones.push_back({});
  bones[3].name = "Layer1";
  return bones;
}

// Takes shared bone indices, not mesh bone indices: Shared({kSpine}) sets bit 11, while the
// spine's pose is LocalPoses()[1]. Mixing the two numberings would select other bones.
BoneMask Shared(std::initializer_list<int32_t> indices) {
  BoneMask mask;
  for (const int32_t index : indices) mask.set(static_cast<size_t>(index));
  return mask;
}

// Remembers the end events it is sent.
class ListeningEntity final : public Entity {
 public:
  // The mask subscribes the entity to the animation event. The handler copies the record, so a
  // test can look at it after the update has returned.
  ListeningEntity() { SetEventMask(EntityEvents::kAnimEvent); }
  void EOnAnimEvent(Entity*, const void* record) override {
    ends.push_back(*static_cast<const BumpAnimEndEvent*>(record));
  }
  std::vector<BumpAnimEndEvent> ends;
};

// Loads a four-bone mesh with two weights and gives it one animated instance. Tests fill slots
// with SetAnim, step time with Bump, and read the outcome back through X.
class BumpAnimTest : public ::testing::Test {
 protected:
  BumpAnimTest() {
    mesh_builder::MeshDescription description = mesh_test::BoxMesh();
    description.bones = FourBones();
    description.weightNames = {"smile", "frown"};
    EXPECT_TRUE(mesh_test::LoadInto(*mesh_, mesh_builder::WriteXob(description)));
    instance_ = std::make_unique<MeshObjectAnimatedInstance>(*mesh_);
  }

  // Takes a mesh bone index, 0 to 3. The test clips move bones along x, so this one number shows
  // which clip was sampled and at what time.
  float X(uint32_t bone) const { return instance_->LocalPoses()[bone].pose.position.x; }
  int32_t Bump(float dt, RootMotion* root = nullptr) { return mesh_->BumpAnim(&entity_, *instance_, dt, root); }

  // The link is declared before the mesh because loading the mesh resolves bone names to the
  // shared indices given here. The instance comes last and so is destroyed before the mesh it
  // refers to.
  ClipLink link_{{{"pelvis", kPelvis}, {"spine", kSpine}, {"head", kHead}, {"Layer1", kLayer1}}};
  CountedRef<MeshObject> mesh_ = mesh_test::NewMesh("meshes/figure.xob");
  ListeningEntity entity_;
  std::unique_ptr<MeshObjectAnimatedInstance> instance_;
};

TEST_F(BumpAnimTest, AMeshWithBonesMakesAnAnimatedInstanceAndOneWithoutARigidOne) {
  Entity entity;
  const std::unique_ptr<VObjectComponent> animated = mesh_->CreateComponent(entity, "");
  EXPECT_TRUE(animated->IsKindOf(&MeshObjectAnimatedInstance::kTypeInfo));
  EXPECT_TRUE(animated->IsKindOf(&MeshObjectInstance::kTypeInfo));
  EXPECT_STREQ(animated->GetClassName(), "MeshObjectAnimatedInstance");
  // The mesh description names two weights, "smile" and "frown", and the instance has a value for
  // each.
  EXPECT_EQ(static_cast<MeshObjectAnimatedInstance&>(*animated).Weights().size(), 2u);

  CountedRef<MeshObject> box = mesh_test::NewMesh();
  ASSERT_TRUE(mesh_test::LoadInto(*box, mesh_builder::WriteXob(mesh_test::BoxMesh())));
  const std::unique_ptr<VObjectComponent> rigid = box->CreateComponent(entity, "");
  EXPECT_TRUE(rigid->IsKindOf(&MeshObjectInstance::kTypeInfo));
  EXPECT_FALSE(rigid->IsKindOf(&MeshObjectAnimatedInstance::kTypeInfo));
  EXPECT_EQ(static_cast<MeshObjectInstance&>(*rigid).GetRenderTexture(), nullptr);
  EXPECT_FALSE(static_cast<MeshObjectInstance&>(*rigid).HasDecals());
  EXPECT_EQ(box->UpdateAnim(*rigid, 1, nullptr), 0) << "a rigid instance has nothing to animate";
}

TEST_F(BumpAnimTest, TheLowerSlotDrivesSharedBonesAndTheHigherOnlyTheRest) {
  CountedRef<TestClip> low = NewClip(10);
  CountedRef<TestClip> high = NewClip(10);
  for (const int32_t bone : {kPelvis, kSpine, kHead, kLayer1}) {
    low->AddTrack(bone, 1, 0);
    high->AddTrack(bone, 2, 0);
  }
  // Slot 1 is filled before slot 0, so the spine going to slot 0 shows that the slot number
  // decides and not the order of the calls.
  instance_->SetAnim(1, high.Get(), nullptr, 0, Shared({kSpine, kHead}), 1, 0);
  instance_->SetAnim(0, low.Get(), nullptr, 0, Shared({kPelvis, kSpine}), 1, 0);
  EXPECT_EQ(Bump(0), 0);
  EXPECT_EQ(X(0), 1);
  EXPECT_EQ(X(1), 1) << "both slots hold the spine: the lower one wins";
  EXPECT_EQ(X(2), 2);
  EXPECT_EQ(X(3), 0) << "a bone no slot holds goes back to its bind pose";
  EXPECT_NE(entity_.Flags() & EntityFlags::kVisualDirty, 0u);

  // Clears bit 0 alone, which disables slot 0 and leaves the others enabled.
  instance_->enabledSlots = ~1u;
  Bump(0);
  EXPECT_EQ(X(1), 2) << "with the lower slot disabled the higher one takes the spine";
}

// A clip of 10 frames runs from time 0 to 9. Played once with steps of 1, it reaches 9 on the
// ninth update without an event, and each of updates 10, 11 and 12 then sends one. Looping from
// 8.5 by 2 gives 10.5, which wraps by 9 to 1.5 and sends a single event.
TEST_F(BumpAnimTest, SlotTimesAdvanceHoldWrapAndSendTheEndEvent) {
  const struct {
    const char* name;
    uint32_t flags;
    float start;
    float speed;
    int updates;
    float time;
    size_t ends;
  } cases[] = {
      {"play once", BumpAnimSlot::kPlayOnce, 0, 1, 12, 9, 3},
      {"play once, no end event", BumpAnimSlot::kPlayOnce | BumpAnimSlot::kNoEndEvent, 0, 1, 12, 9, 0},
      {"looping past the end", 0, 8.5f, 2, 1, 1.5f, 1},
      {"looping on", 0, 8.5f, 2, 2, 3.5f, 1},
      {"paused", BumpAnimSlot::kPaused, 3, 1, 4, 3, 0},
      {"backwards", 0, 5, -1, 2, 3, 0},
  };
  CountedRef<TestClip> clip = NewClip(10);
  clip->AddTrack(kSpine, 0, 0.5f);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // All rows share one entity and one slot, so the events of the row before must go first.
    entity_.ends.clear();
    instance_->SetAnim(2, clip.Get(), nullptr, 0, Shared({kSpine}), test.speed, test.flags);
    // The start time is set after the clip, and before the first update, so that each row starts
    // from its own value whatever the previous row left in the slot.
    instance_->SetAnimTime(&entity_, 2, test.start);
    for (int i = 0; i < test.updates; ++i) Bump(1);
    EXPECT_FLOAT_EQ(instance_->FindAnimSlot(2)->time, test.time);
    // The track moves the spine 0.5 per frame, so a slot held at time 9 puts it at 4.5.
    EXPECT_FLOAT_EQ(X(1), 0.5f * test.time) << "the slot samples its current time";
    ASSERT_EQ(entity_.ends.size(), test.ends);
    for (const BumpAnimEndEvent& end : entity_.ends) {
      EXPECT_EQ(end.kind, 1);
      EXPECT_EQ(end.slot, 2);
    }
  }
}

TEST_F(BumpAnimTest, ASlotClearedAtItsEndFadesItsBonesBackToTheBindPose) {
  CountedRef<TestClip> clip = NewClip(3);
  clip->AddTrack(kSpine, 5, 0);
  // The 0.02 is the time for fading out when the slot empties. It does not fade the clip in: the
  // update of 0 that follows already shows the clip's full 5.
  instance_->SetAnim(0, clip.Get(), nullptr, 0.02f, Shared({kSpine}), 1,
                     BumpAnimSlot::kPlayOnce | BumpAnimSlot::kClearAtEnd);
  Bump(0);
  EXPECT_EQ(X(1), 5);
  // Three frames end at time 2, which these two steps reach exactly. Reaching the end does not
  // empty the slot; the next step beyond it does.
  Bump(1);
  Bump(1);
  EXPECT_NE(instance_->FindAnimSlot(0)->Clip(), nullptr);
  // The step is tiny on purpose: it is enough to pass the end, but a step of 1 would also have run
  // through the whole fade, and the spine could no longer be seen near 5.
  Bump(0.0001f);
  EXPECT_EQ(instance_->FindAnimSlot(0)->Clip(), nullptr) << "the slot reached its end and emptied itself";
  EXPECT_TRUE(instance_->FindAnimSlot(0)->boneMask.none());
  EXPECT_NEAR(X(1), 5, 1e-4f) << "the spine starts its fade from the clip's pose";
  EXPECT_NE(instance_->FadePoses(), nullptr);
  Bump(1);
  EXPECT_EQ(instance_->FadePoses(), nullptr) << "the fade ended and its poses went";
  // One more update is run after the one that ended the fade, and the pose is read after it.
  Bump(0);
  EXPECT_EQ(X(1), 0) << "the bind pose";
}

TEST_F(BumpAnimTest, AFadeBlendsTheSampledPoseTowardsTheFadePoseBySmoothstep) {
  CountedRef<TestClip> clip = NewClip(10);
  clip->AddTrack(kSpine, 1, 0);
  // BlendOutBones takes the bone's current local pose as the fade pose, so the 5 has to be written
  // before that call. The clip is set afterwards with speed 0 and keeps sampling 1.
  instance_->LocalPoses()[1].pose.position.x = 5;
  instance_->BlendOutBones(Shared({kSpine}), 0.02f);
  instance_->SetAnim(0, clip.Get(), nullptr, 0, Shared({kSpine}), 0, 0);
  Bump(0);
  EXPECT_FLOAT_EQ(X(1), 5) << "at the fade's start the pose is the fade pose";
  // These two updates bring the fade to 0.01 although they pass in just 0.0002 together, so the
  // fade does not advance by dt alone. Halfway, the pose is 0.5 × 5 + 0.5 × 1 = 3.
  Bump(0.0001f);
  Bump(0.0001f);
  // x = 0.01 / 0.02 = 0.5: w = 3x² − 2x³ = 0.5.
  EXPECT_NEAR(X(1), 3, 1e-3f);
  // Here the fade pose would be the blended 3. With a fade time of 0 the next update must give the
  // clip's 1 outright, without a division by that zero showing in the pose.
  instance_->BlendOutBones(Shared({kSpine}), 0);
  Bump(0);
  EXPECT_FLOAT_EQ(X(1), 1) << "a fade of time 0 ends at once";
}

TEST_F(BumpAnimTest, EventsFireInsideTheWindowBothEndsIncluded) {
  CountedRef<TestClip> clip = NewClip(10, 2);
  clip->AddTrack(kSpine, 0, 1);
  auto events = std::make_shared<BumpAnimEventDefinition>();
  // Names and times are parallel lists, and the clip is made with 2 events to match. The first
  // name fires as id 100 and the second as id 101.
  events->names = {"step", "land"};
  events->times = {2, 5};
  instance_->SetAnim(0, clip.Get(), events, 0, Shared({kSpine}), 1, 0);
  instance_->SetAnimTime(&entity_, 0, 2);
  Bump(1);
  ASSERT_EQ(link_.fired.size(), 1u) << "an event at the old time fires";
  EXPECT_EQ(link_.fired[0].id, 100);
  // The windows after the first are 3 to 4, 4 to 5 and 5 to 6. The first holds no event, and the
  // other two share the time 5, so id 101 fires twice.
  Bump(1);
  Bump(1);
  Bump(1);
  ASSERT_EQ(link_.fired.size(), 3u) << "the event at 5 fires ending one window and starting the next";
  EXPECT_EQ(link_.fired[1].id, 101);
  EXPECT_EQ(link_.fired[2].id, 101);

  link_.fired.clear();
  instance_->SetAnim(0, clip.Get(), events, 0, Shared({kSpine}), 1, BumpAnimSlot::kNoEvents);
  // Six steps of 1 cross an event time whether the slot starts at 0 or goes on from 6 and wraps,
  // so an empty list means that the flag held the events back.
  for (int i = 0; i < 6; ++i) Bump(1);
  EXPECT_TRUE(link_.fired.empty());
}

TEST_F(BumpAnimTest, RootMotionIsTheLayerOneTrackBetweenTheOldAndNewTimes) {
  CountedRef<TestClip> clip = NewClip(10);
  // The track moves 1 along x and turns by 10 per frame, so a window of 2 frames is expected to
  // give 2 and 20.
  clip->AddTrack(kLayer1, 0, 1, 10);
  instance_->SetAnim(0, clip.Get(), nullptr, 0, Shared({kLayer1}), 1, 0);
  const struct {
    float start;
    float dt;
  } cases[] = {{0, 2}, {8, 2}};
  // From 0 to 2 the travel is a plain difference. From 8 the time wraps to 1: the difference is 1
  // − 8 = −7, and the clip's whole travel of 9 makes it 2 again. The turn works the same way: −70
  // + 90 = 20.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.start);
    instance_->SetAnimTime(&entity_, 0, test.start);
    RootMotion root;
    Bump(test.dt, &root);
    EXPECT_NEAR(root.moves[0][0], 2, 1e-4f) << "a wrapped window adds the clip's whole travel";
    EXPECT_NEAR(root.moves[1][1], 20, 1e-3f);
    EXPECT_EQ(X(3), 0) << "the root bone itself stays put";
    EXPECT_EQ(instance_->LocalPoses()[3].pose.rotation, Quaternion{});
  }
  RootMotion root;
  // Empties the slot: no clip and an empty mask. The motion must then stay at zero even though
  // time passes.
  instance_->SetAnim(0, nullptr, nullptr, 0, BoneMask{}, 0, 0);
  Bump(1, &root);
  EXPECT_EQ(root.moves[0][0], 0) << "no slot plays the root bone";
}

TEST_F(BumpAnimTest, MatricesFollowParentsTimesPosesWithFixedAndExtraBones) {
  instance_->LocalPoses()[0].pose.position = {0, 1, 0};
  instance_->LocalPoses()[1].pose.position = {0, 2, 0};
  instance_->LocalPoses()[2].pose.position = {1, 0, 0};
  // The pelvis is at height 1 and the spine 2 above it, which gives 3. The head adds its own x of
  // 1 to the pelvis alone, not to the spine.
  instance_->UpdateMatrices();
  EXPECT_EQ(instance_->Matrices()[1].position, (Vector3{0, 3, 0}));
  EXPECT_EQ(instance_->Matrices()[2].position, (Vector3{1, 1, 0})) << "siblings share the root as parent";

  // The call comes before any use of ExtraMatrices, and the two poses needed are written again
  // after it instead of being taken over.
  instance_->AllocateBones(4, true);
  instance_->LocalPoses()[0].pose.position = {0, 1, 0};
  instance_->LocalPoses()[1].pose.position = {0, 2, 0};
  instance_->ExtraMatrices()[1].SetRotationY(1.0f);
  instance_->ExtraMatrices()[1].position = {5, 0, 0};
  // These masks are numbered by mesh bone, unlike the slot masks: bit 1 is the spine and bit 0 the
  // pelvis.
  instance_->extraMask.set(1);
  instance_->fixedMask.set(0);
  // The pelvis matrix is written by hand and its bit in fixedMask keeps the pose's height of 1 out
  // of it. The spine still builds on it: 7 along x from the parent and 2 up from its own pose.
  instance_->Matrices()[0].position = {7, 0, 0};
  instance_->UpdateMatrices();
  EXPECT_EQ(instance_->Matrices()[0].position, (Vector3{7, 0, 0})) << "a fixed bone keeps its matrix";
  EXPECT_EQ(instance_->Matrices()[1].position, (Vector3{7, 2, 0})) << "the rotation only, without full extra";
  EXPECT_EQ(instance_->Matrices()[1].orientation, instance_->ExtraMatrices()[1].orientation);
  // With this bit set, the extra matrix's position counts as well as its rotation: 7 + 5 = 12
  // along x.
  instance_->fullExtraMask.set(1);
  instance_->UpdateMatrices();
  EXPECT_EQ(instance_->Matrices()[1].position, (Vector3{12, 2, 0})) << "bone × extra";
}

TEST(MeshInstanceTest, AnInstanceWithOneBoneNeverRecomputesItsMatrix) {
  ClipLink link({{"pelvis", 10}});
  mesh_builder::MeshDescription description = mesh_test::BoxMesh();
  description.bones = mesh_test::ThreeBones();
  // Cutting the list to the pelvis leaves its child link pointing past the end, so the link is
  // cleared in the next step.
  description.bones.resize(1);
  description.bones[0].child = mesh_builder::kNone;
  CountedRef<MeshObject> mesh = mesh_test::NewMesh();
  ASSERT_TRUE(mesh_test::LoadInto(*mesh, mesh_builder::WriteXob(description)));
  MeshObjectAnimatedInstance instance(*mesh);
  // The pose is moved so that a recomputed matrix would differ from the identity the test expects.
  instance.LocalPoses()[0].pose.position = {5, 0, 0};
  instance.UpdateMatrices();
  EXPECT_EQ(instance.Matrices()[0], kIdentityMatrix4);
}

// The angle is a quarter of π. A box of half size 1 turned by it about z reaches √2, about 1.414,
// along x, so the upper bound is near 11.414 and not 11.
TEST_F(BumpAnimTest, WorldBoundsEncloseTheTurnedBox) {
  Matrix4 turned;
  turned.SetRotationZ(0.7853982f);
  turned.position = {10, 0, 0};
  const Bounds rotated = instance_->GetWorldBounds(turned, 0);
  EXPECT_NEAR(rotated.maxs[0], 10 + std::sqrt(2.0f), 1e-4f);
}

TEST(MeshInstanceFactoryTest, TheManagersMeshInstanceClassMakesAnUnboundRigidInstance) {
  // The factory is installed just while the manager is built and removed before the component is
  // asked for, so the manager must have taken it over in its constructor.
  InstallMeshInstanceFactory(&MeshInstanceFactory());
  const auto manager = std::make_unique<IResourceManager>();
  InstallMeshInstanceFactory(nullptr);
  const std::unique_ptr<EntityComponent> made = manager->CreateComponentByName("MeshObjectInstance");
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsKindOf(&MeshObjectInstance::kTypeInfo));
  auto& instance = static_cast<MeshObjectInstance&>(*made);
  EXPECT_FALSE(instance.IsKindOf(&MeshObjectAnimatedInstance::kTypeInfo));
  // With no mesh bound, the instance has to answer the questions below by itself: it takes no
  // decals and a trace does not hit.
  EXPECT_EQ(instance.Mesh(), nullptr);
  EXPECT_FALSE(instance.TakesDecals());
  MTrace trace;
  EXPECT_FALSE(instance.TraceLine(trace));
}

// ---- the record ---------------------------------------------------------------------------------

class MeshInstanceRecordTest : public BumpAnimTest {
 protected:
  // The manager is made current and holds the clip under its name, because a record stores the
  // clip's name and loading looks it up again.
  MeshInstanceRecordTest() {
    manager_.MakeCurrent();
    walk_->AddTrack(kPelvis, 0, 0.25f, 3);
    walk_->AddTrack(kSpine, 1, 0.5f);
    walk_->AddTrack(kLayer1, 0, 1, 10);
    EXPECT_TRUE(manager_.AddObject(*walk_));
  }
  // The clip leaves the manager while both still exist. Members are destroyed in reverse order, so
  // walk_ would otherwise let go of its reference first.
  ~MeshInstanceRecordTest() override { manager_.RemoveObject(*walk_); }

  // Builds the string from pointer and length, as the record is binary and may hold zero bytes.
  // Equal strings therefore mean equal records, which the tests use to compare whole instances.
  std::string Save(const MeshObjectAnimatedInstance& instance) {
    ByteBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    SerializeOutputAdapter out(stream, nullptr);
    instance.Serialize(out);
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Length());
  }
  static bool Load(MeshObjectAnimatedInstance& instance, const std::string& bytes) {
    CBufferInputStream input(bytes.data(), bytes.size());
    SerializeInputAdapter in(input);
    return instance.Deserialize(in);
  }

  IResourceManager manager_;
  CountedRef<TestClip> walk_ = NewClip(10, 1, "anims/walk.anm");
};

TEST_F(MeshInstanceRecordTest, ARecordLoadedIntoASecondInstanceGivesTheSamePosesAfterOneUpdate) {
  auto events = std::make_shared<BumpAnimEventDefinition>();
  events->names = {"step"};
  events->times = {4};
  // The two slots differ in speed, events and flags, so a field read into the wrong slot shows up.
  // After the step of 2.5 below they stand at 3.75 and 1.25.
  instance_->SetAnim(0, walk_.Get(), events, 0.1f, Shared({kPelvis, kLayer1}), 1.5f, 0);
  instance_->SetAnim(3, walk_.Get(), nullptr, 0, Shared({kSpine}), 0.5f, BumpAnimSlot::kPlayOnce);
  instance_->Weights()[1] = 0.75f;
  instance_->AllocateBones(4, true);
  instance_->extraMask.set(2);
  instance_->ExtraMatrices()[2].position = {0, 0, 3};
  // The two parts together are 0xFF, so the bits of slots 0 to 7 are all set.
  instance_->enabledSlots = 0xF7u | 0x8u;
  Bump(2.5f);
  instance_->UpdateMatrices();

  const std::string record = Save(*instance_);
  MeshObjectAnimatedInstance copy(*mesh_);
  ASSERT_TRUE(Load(copy, record));
  EXPECT_EQ(copy.Weights()[1], 0.75f);
  EXPECT_EQ(copy.FindAnimSlot(0)->Animation(), walk_.Get()) << "the name finds the clip again";
  EXPECT_EQ(copy.FindAnimSlot(1), nullptr) << "slots that did not exist are not made";
  // Saving the copy again must give the same bytes, which covers each field the record holds
  // without naming it.
  EXPECT_EQ(Save(copy), record);

  // Both instances take the same step before they are compared, since poses are sampled by an
  // update. Slot 0 goes from 3.75 to 5.25 in each.
  Bump(1);
  mesh_->BumpAnim(&entity_, copy, 1, nullptr);
  instance_->UpdateMatrices();
  copy.UpdateMatrices();
  for (uint32_t bone = 0; bone < 4; ++bone) {
    SCOPED_TRACE(bone);
    EXPECT_EQ(copy.LocalPoses()[bone].pose.position, instance_->LocalPoses()[bone].pose.position);
    EXPECT_EQ(copy.LocalPoses()[bone].pose.rotation, instance_->LocalPoses()[bone].pose.rotation);
    EXPECT_EQ(copy.Matrices()[bone], instance_->Matrices()[bone]);
  }
}

// The fields of a record of one slot, written field by field.
struct RecordFields {
  // Each default gives an acceptable record, so a case can change one field and know that this
  // field caused the refusal. The event count of 1 matches the one event walk_ was made with.
  int32_t slotCount = 1;
  int32_t slotIndex = 0;
  int32_t eventCount = 1;
  float time = 1;
  float speed = 1;
  float matrixValue = 1;
  const char* animation = "anims/walk.anm";
};

// Follows the instance's own layout by hand, so a change to what Serialize writes must be made
// here too. The first check of the test below fails when the two differ.
std::string WriteRecord(const MeshObjectAnimatedInstance& component, const RecordFields& fields) {
  ByteBuffer buffer;
  CMemoryOutputStream stream(&buffer);
  SerializeOutputAdapter out(stream, nullptr);
  // The qualified name calls the base version directly, so just the base part is written and the
  // fields after it can be chosen freely.
  component.VObjectComponent::Serialize(out);
  for (int i = 0; i < 24; ++i) out.WriteInt(0);
  for (int bone = 0; bone < 4; ++bone) {
    // With the default of 1 this is an identity matrix with no offset. A case puts a non-finite
    // number into its first element.
    SerializeMatrix matrix = {{fields.matrixValue, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    out.WriteMatrix(matrix);
  }
  out.WriteFloat(0);
  out.WriteFloat(0);
  out.WriteInt(fields.slotCount);
  // The count is written as given, but the loop treats a negative one as 0 and stops at nine, so a
  // bad count cannot make the writer run on.
  for (int32_t slot = 0; slot < std::max(fields.slotCount, 0) && slot < 9; ++slot) {
    // The chosen index applies to the first slot. The others use their own position, so nine slots
    // are numbered 0 to 8.
    out.WriteInt(slot == 0 ? fields.slotIndex : slot);
    out.WriteFloat(0);
    // The mask is eight words of 32 bits. The pelvis has shared index 10, so word 0 holds 1 << 10
    // = 1024 and the others 0.
    for (int i = 0; i < 8; ++i) out.WriteInt(i == 0 ? 1 << kPelvis : 0);
    out.WriteString(fields.animation);
    out.WriteInt(fields.eventCount);
    for (int32_t i = 0; i < fields.eventCount && i < 300; ++i) out.WriteInt(7);
    out.WriteFloat(fields.time);
    out.WriteFloat(fields.speed);
    out.WriteInt(0);
  }
  out.WriteInt(-1);
  return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Length());
}

TEST_F(MeshInstanceRecordTest, ABadRecordIsRefusedAndLeavesTheInstanceAsItWas) {
  // A sound record must load first. Otherwise every refusal below could come from a wrong layout
  // and would prove nothing.
  ASSERT_TRUE(Load(*instance_, WriteRecord(*instance_, {}))) << "the writer's own record is sound";
  EXPECT_EQ(instance_->FindAnimSlot(0)->eventIds, std::vector<int32_t>{7});
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string good = WriteRecord(*instance_, {});
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"nine slots", WriteRecord(*instance_, {.slotCount = 9})},
      {"a negative slot count", WriteRecord(*instance_, {.slotCount = -1})},
      {"slot index 8", WriteRecord(*instance_, {.slotIndex = 8})},
      {"more events than the clip has", WriteRecord(*instance_, {.eventCount = 2})},
      {"events without a clip", WriteRecord(*instance_, {.animation = ""})},
      {"a negative event count", WriteRecord(*instance_, {.eventCount = -1})},
      {"a non-finite time", WriteRecord(*instance_, {.time = inf})},
      {"a non-finite speed", WriteRecord(*instance_, {.speed = nan})},
      {"a non-finite matrix", WriteRecord(*instance_, {.matrixValue = nan})},
      {"a cut record", good.substr(0, good.size() - 2)},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    MeshObjectAnimatedInstance target(*mesh_);
    // The target gets a slot and a weight that no bad record holds, so a load that stored some
    // fields before it failed would change the saved bytes.
    target.SetAnim(5, walk_.Get(), nullptr, 0, Shared({kSpine}), 2, 0);
    target.Weights()[0] = 0.5f;
    const std::string before = Save(target);
    EXPECT_FALSE(Load(target, test.bytes));
    EXPECT_EQ(Save(target), before);
  }
}

TEST_F(MeshInstanceRecordTest, ANameThatIsNoClipLeavesTheSlotEmpty) {
  CountedRef<MeshObject> other = mesh_test::NewMesh("meshes/oth.xob");
  ASSERT_TRUE(manager_.AddObject(*other));
  instance_->SetAnim(0, walk_.Get(), nullptr, 0, Shared({kPelvis}), 1, 0);
  std::string record = Save(*instance_);
  const size_t at = record.find("anims/walk.anm");
  ASSERT_NE(at, std::string::npos);
  // Both names are 14 characters long, so the swap moves nothing else in the record and any stored
  // length stays right.
  record.replace(at, 14, "meshes/oth.xob");
  MeshObjectAnimatedInstance copy(*mesh_);
  // Loading succeeds even though the name now leads to a mesh: the wrong kind of resource costs
  // the slot its clip and does not refuse the record. The slot itself still exists.
  ASSERT_TRUE(Load(copy, record));
  EXPECT_EQ(copy.FindAnimSlot(0)->Clip(), nullptr);
  manager_.RemoveObject(*other);
}

}  // namespace
}  // namespace zrn
