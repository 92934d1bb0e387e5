// A character type read from its class: perception, step noises and noise
// templates, camera pairs, the posture tables, the sound sets, the newer
// engine's bone slots, path costs, breath sounds and action maps, and the
// object the type makes.

#include "game/characters/man/man_type.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/name_hash_crc.h"
#include "game/characters/man/character_factory.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace man_type_test {
namespace {

// Pi divided by 180, to turn the configured degrees into the radians the type keeps. For example,
// minHeadTurnAI = -70 is expected as about -1.2217.
constexpr float kRadian = 0.017453292f;

// Compares component by component with the small rounding tolerance of EXPECT_FLOAT_EQ, so a
// failure names the axis that differs.
void ExpectVector(const Vector3& actual, const Vector3& expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.z, expected.z);
}

TEST_F(ManTypeTest, TheSoldierSimulationMakesACharacterTypeWithItsConfiguredValues) {
  UseMen(R"(
    class Plain: ManBase {};
    class Tuned: ManBase {
      visionSizeStand = 0.8; alertDropSpeed = 5;
      class NoiseStepStand { type = "shot"; };
      extCameraPositionRaised[] = {1, 2, 3, 4, 5, 6};
      class audibility { PRONE = 0.5; crawl = 0.1; };
      class visibility { stand = 0.25; };
    };)");
  const ManType* const plain = Man("Plain");
  ASSERT_NE(plain, nullptr);
  // ManBase and Plain set none of the vision keys, so these are the reader's defaults.
  EXPECT_FLOAT_EQ(plain->vision.visionSizeStand, 1.0f);
  EXPECT_FLOAT_EQ(plain->vision.visionFogMaxMult, 0.1f);
  EXPECT_FALSE(plain->noiseStepStand.shot);
  // Without a noise class for a posture the step strength comes from a default of its own: 30
  // standing, 15 crouching and 5 prone.
  EXPECT_FLOAT_EQ(plain->noiseStepStand.strength, 30.0f);
  EXPECT_FLOAT_EQ(plain->noiseStepCrouch.strength, 15.0f);
  EXPECT_FLOAT_EQ(plain->noiseStepProne.strength, 5.0f);
  EXPECT_FLOAT_EQ(plain->maxGunTurn, 90.0f * kRadian);
  EXPECT_FLOAT_EQ(plain->minHeadTurnAI, -70.0f * kRadian);
  EXPECT_FLOAT_EQ(plain->headLimits.maxAngleY, 90.0f) << "the Y limits stay in degrees";
  EXPECT_FLOAT_EQ(plain->headLimits.maxAngleZ, 30.0f * kRadian);
  EXPECT_FLOAT_EQ(plain->extCameraSpeedBoundMax, 5.0f);
  EXPECT_EQ(plain->identityTypes.Size(), 2) << "without repeats";
  EXPECT_TRUE(plain->isMan);
  EXPECT_FALSE(plain->melee) << "no Melee class";
  // Plain gives one position of three numbers and no raised one, so each pair falls back to it.
  // The counterpart is then the position mirrored in x: 0.3 becomes -0.3 and the other two
  // components stay.
  for (const CameraPositionPair& pair : plain->extCameraPositions) {
    ExpectVector(pair.position, Vector3(0.3f, 1.6f, -2.0f));
    ExpectVector(pair.counterpart, Vector3(-0.3f, 1.6f, -2.0f));
  }
  // With no audibility class each posture keeps the factor 1.
  EXPECT_EQ(plain->audibility, (std::array<float, kPostureCount>{1, 1, 1, 1}));

  const ManType* const tuned = Man("Tuned");
  EXPECT_FLOAT_EQ(tuned->vision.visionSizeStand, 0.8f);
  EXPECT_FLOAT_EQ(tuned->vision.alertDropSpeed, 5.0f);
  EXPECT_TRUE(tuned->noiseStepStand.shot);
  // NoiseStepStand is present but sets just its type. Strength then becomes 100, not the 30 that
  // Plain gets from having no class at all.
  EXPECT_FLOAT_EQ(tuned->noiseStepStand.strength, 100.0f) << "a present class reads its own defaults";
  EXPECT_FLOAT_EQ(tuned->noiseStepStand.continuousRange, 100.0f);
  // Six numbers fill the whole pair: 1, 2, 3 are the position and 4, 5, 6 the counterpart, with no
  // mirroring.
  ExpectVector(tuned->extCameraPositions[1].counterpart, Vector3(4, 5, 6));
  // The raised weapon's pair falls back to the raised one.
  ExpectVector(tuned->extCameraPositions[2].position, Vector3(1, 2, 3));
  // The last pair does not follow the raised position; it still falls back to extCameraPosition.
  ExpectVector(tuned->extCameraPositions[3].position, Vector3(0.3f, 1.6f, -2.0f));
  // PRONE reaches the third slot, so posture names are matched without case. "crawl" names no
  // posture, and its 0.1 appears nowhere in the table.
  EXPECT_EQ(tuned->audibility, (std::array<float, kPostureCount>{1, 1, 0.5f, 1}));
  EXPECT_EQ(tuned->visibility, (std::array<float, kPostureCount>{0.25f, 1, 1, 1}));
}

TEST_F(ManTypeTest, NoiseTemplatesKeepTheFirstOfOneNameHash) {
  // The test rests on this collision. If the hash function changes, a new colliding pair has to be
  // found, because with distinct hashes the check for the first entry would prove nothing.
  ASSERT_EQ(CalcNameHash("noise8288946"), CalcNameHash("noise14004400")) << "the two names must collide";
  UseMen(R"(
    class Noisy: ManBase {
      class NoiseTemplates {
        class noise8288946 { strength = 7; };
        class noise14004400 { strength = 9; };
        class quiet { continuousRange = 3; type = "step"; };
        notAClass = 1;
      };
    };)");
  const ManType* const noisy = Man("Noisy");
  // Three classes and one plain number give two entries: the colliding pair shares one, "quiet"
  // has the other, and the member that is no class is skipped.
  ASSERT_EQ(noisy->noiseTemplates.size(), 2u);
  // The value 7 belongs to the class written first; the later one with 9 does not replace it.
  EXPECT_FLOAT_EQ(noisy->noiseTemplates.at(CalcNameHash("noise8288946")).strength, 7.0f);
  const AINoiseParams& quiet = noisy->noiseTemplates.at(CalcNameHash("quiet"));
  EXPECT_FLOAT_EQ(quiet.strength, 100.0f);
  EXPECT_FLOAT_EQ(quiet.continuousRange, 3.0f);
  EXPECT_FALSE(quiet.shot);
}

TEST_F(ManTypeTest, SoundSetsBreathRowsAndHitDamageGroupsAreReadAsConfigured) {
  UseMen(R"(
    class Loud: ManBase {
      hitSounds[] = {"hit1", 0.25, "hit2", 0.75};
      hit1[] = {"sounds\hit1", 1, 1, 50}; hit2[] = {"sounds\hit2", 0.5, 1};
      class SoundBreath {
        calm[] = {{{{"sounds\calm", 1, 1}, 0.5}, {{"sounds\calm2", 1, 1}, 0.5}}, {{{"sounds\tired", 1, 1}, 1}}};
        none = 0;
        bad[] = {{7}};
      };
      class HitDamage {
        class Body {
          probabilities[] = {{{"sounds\body", 1, 1}, 1}, 3};
          groups[] = {{"Head", {"sounds\head", 1, 1, 40, 0.1, 0.2, 0.3, 0.4}}, {"HEAD", {"short", 1, 1}},
                      {"Legs", {"sounds\legs", 1, 1, 40, 1, 2, 3, 4}}};
        };
        notAClass = 1;
      };
    };)");
  const ManType* const loud = Man("Loud");
  // The array alternates member names and probabilities, so its four items make two sounds, each
  // read from the member it names.
  ASSERT_EQ(loud->hitSounds.Size(), 2);
  // The configured path has no extension, and the reader completes it with ".wss".
  EXPECT_STREQ(loud->hitSounds[0].pars.name.CStr(), "sounds\\hit1.wss");
  EXPECT_FLOAT_EQ(loud->hitSounds[1].probability, 0.75f);

  // Each member of SoundBreath takes a row in the order written, even "none", which is a number.
  // Rows are picked by index, so dropping it would shift "bad" from row 2 to row 1.
  ASSERT_EQ(loud->breathSounds.Size(), 3);
  ASSERT_EQ(loud->breathSounds[0].Size(), 2);
  EXPECT_EQ(loud->breathSounds[1].Size(), 0) << "a member that is no array is an empty row";
  ASSERT_EQ(loud->breathSounds[2].Size(), 1);
  ASSERT_EQ(loud->breathSounds[2][0].Size(), 1);
  EXPECT_TRUE(loud->breathSounds[2][0][0].pars.name.IsEmpty()) << "an item that is no pair is an empty entry";
  // x picks the list, the draw the entry.
  EXPECT_STREQ(loud->ChooseBreathSound(0, 0.0f, 0.3f).name.CStr(), "sounds\\calm.wss");
  // The first entry covers draws up to its probability of 0.5, so 0.3 stays on it and 0.7 passes
  // on to the second.
  EXPECT_STREQ(loud->ChooseBreathSound(0, 0.0f, 0.7f).name.CStr(), "sounds\\calm2.wss");
  // At x = 1 the last of the row's two lists is used. Its single entry has probability 1, so the
  // draw of 0.7 falls within it.
  EXPECT_STREQ(loud->ChooseBreathSound(0, 1.0f, 0.7f).name.CStr(), "sounds\\tired.wss");
  EXPECT_STREQ(loud->ChooseBreathSound(0, 7.0f, 0.0f).name.CStr(), "sounds\\tired.wss") << "x is clamped";
  EXPECT_TRUE(loud->ChooseBreathSound(1, 0.5f, 0.0f).name.IsEmpty()) << "an empty row gives the engine sound";
  // A negative row index is accepted and gives the same empty sound as an empty row.
  EXPECT_TRUE(loud->ChooseBreathSound(-1, 0.5f, 0.0f).name.IsEmpty());

  ASSERT_EQ(loud->hitDamageSounds.Size(), 2);
  const HitDamageSounds& body = loud->hitDamageSounds[0];
  ASSERT_EQ(body.probabilities.Size(), 1) << "an item that is no pair is skipped";
  EXPECT_STREQ(body.probabilities[0].pars.name.CStr(), "sounds\\body.wss");
  ASSERT_EQ(body.groups.Size(), 2) << "groups by name without case";
  EXPECT_STREQ(body.groups[0].name.CStr(), "Head");
  // "HEAD" joins the group "Head", which keeps its first spelling. Its parameters array has three
  // items and no values after them, so the group still holds the one entry it had.
  ASSERT_EQ(body.groups[0].entries.Size(), 1) << "a short parameters array adds no entry";
  // The four values follow the first four items of the array, so values[3] is the eighth item,
  // 0.4.
  EXPECT_FLOAT_EQ(body.groups[0].entries[0].values[3], 0.4f);
  EXPECT_FLOAT_EQ(body.groups[1].entries[0].values[0], 1.0f);
  // A member that is no class keeps its place here as an entry without groups, while
  // NoiseTemplates drops such a member.
  EXPECT_EQ(loud->hitDamageSounds[1].groups.Size(), 0);
}

// A mesh of three bones: slots 4, 9 and 2; bone 1's chain runs 9, 10, 11
// and bone 2's loops back on itself.
class FakeMesh final : public CharacterMeshObject {
 public:
  int32_t BoneCount() const override { return 3; }
  // The index is not checked, so callers must keep it within 0 to BoneCount() - 1.
  int32_t BoneSlot(int32_t bone) const override { return std::array<int32_t, 3>{4, 9, 2}[bone]; }
  // Returns the slot after the given one, or -1 at the end of a chain. Bone 0 ends at once with
  // its single slot, bone 1 runs 9, 10, 11, and bone 2 alternates between 2 and 3 without end,
  // which the reader has to detect itself.
  int32_t NextChainSlot(int32_t bone, int32_t slot) const override {
    if (bone == 1) return slot < 11 ? slot + 1 : -1;
    if (bone == 2) return slot == 2 ? 3 : 2;
    return -1;
  }
  BonePose BindPose(int32_t bone) const override {
    BonePose pose;
    // The height differs for each bone, so a test can tell from a slot's pose which bone it came
    // from.
    pose.translation[1] = static_cast<float>(bone + 1);
    return pose;
  }
};

// Installs itself for its lifetime and puts the previous resources back when it goes, so a test
// needs it alive while it binds types with an AnimSystem class. The types themselves are released
// later, in the fixture's destructor, and keep their own references.
class FakeAnimResources final : public CharacterAnimResources {
 public:
  FakeAnimResources() : previous_(InstallCharacterAnimResources(this)) {}
  ~FakeAnimResources() override { InstallCharacterAnimResources(previous_); }
  Ref<CharacterMeshObject> FindMeshObject(const RString& name) override {
    return name == "mesh\\man.xob" ? Ref<CharacterMeshObject>(new FakeMesh) : Ref<CharacterMeshObject>();
  }
  // Answers any name with a new graph and ignores the mesh, which may be null when a class
  // configures a graph alone.
  Ref<CharacterAnimGraph> FindAnimGraph(const RString& name, const CharacterMeshObject* posed) override {
    return new CharacterAnimGraph;
  }

 private:
  CharacterAnimResources* previous_;
};

TEST_F(ManTypeTest, AnimationSystemBonesMapTheirSlotChainsAndALoopIsCut) {
  FakeAnimResources resources;
  UseMen(R"(
    class Plain: ManBase {};
    class GraphOnly: ManBase { class AnimSystem { meshObject = ""; animGraph = "graphs\man.ag"; }; };
    class Meshed: ManBase {
      class AnimSystem {
        meshObject = "mesh\man.xob"; animGraph = "graphs\man.ag";
        class AnimEventSounds { class Step { sounds[] = {"step1", "step2"}; volume = 0.5; }; };
      };
    };)");
  const ManType* const plain = Man("Plain");
  EXPECT_FALSE(plain->meshObject);
  EXPECT_FALSE(plain->animGraph);
  EXPECT_EQ(plain->meshBoneCount, 0);
  // Without a mesh each slot still gets a usable pose: the identity quaternion (0, 0, 0, 1) and no
  // translation.
  for (const BonePose& pose : plain->slotBindPose) {
    EXPECT_EQ(std::vector<float>(pose.rotation, pose.rotation + 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(pose.translation, pose.translation + 3), (std::vector<float>{0, 0, 0}));
  }
  const ManType* const graphOnly = Man("GraphOnly");
  // An empty meshObject does not stop the graph from being looked up; the two are independent.
  EXPECT_TRUE(graphOnly->animGraph);
  EXPECT_EQ(graphOnly->meshBoneCount, 0);

  const ManType* const meshed = Man("Meshed");
  EXPECT_EQ(meshed->meshBoneCount, 3);
  EXPECT_EQ(meshed->meshBoneSlot[1], 9);
  EXPECT_EQ(meshed->slotMeshBone[4], 0);
  for (const int32_t slot : {9, 10, 11}) EXPECT_EQ(meshed->slotMeshBone[slot], 1) << slot;
  // The walk for bone 2 visits slots 2 and 3, meets 2 again and stops there. The slots already
  // visited stay mapped to the bone, and the log names the slot where the loop closed.
  EXPECT_EQ(meshed->slotMeshBone[2], 2);
  EXPECT_EQ(meshed->slotMeshBone[3], 2);
  // Slot 12 lies just past the chain of bone 1 and belongs to no bone, which is marked by -1.
  EXPECT_EQ(meshed->slotMeshBone[12], -1);
  // Slot 9 is the first slot of bone 1, whose fake bind pose has a height of 1 + 1 = 2.
  EXPECT_FLOAT_EQ(meshed->slotBindPose[9].translation[1], 2.0f);
  EXPECT_TRUE(Logged("the slot chain of mesh bone 2 loops at slot 2"));
  const AnimEventSound& step = meshed->animEventSounds.at(CalcNameHash("Step"));
  EXPECT_EQ(step.sounds.Size(), 2);
  EXPECT_FLOAT_EQ(step.volume, 0.5f);
  // The class sets sounds and volume but no distance, so 20 is the default.
  EXPECT_FLOAT_EQ(step.distance, 20.0f);
}

TEST_F(ManTypeTest, PathCostsFollowTheFieldFlags) {
  UseMen("class Walker: ManBase {};");
  const ManType* const walker = Man("Walker");
  // A row holds the three arguments of GetBaseCost in their order and then the expected cost. Some
  // rows differ from another in one argument, such as the pair with 0x2 << 11, where the factor
  // 1.1 applies just when withGradient is set.
  struct Case {
    int32_t flags;
    bool special;
    bool withGradient;
    float cost;
  } cases[] = {
      {0x10 | 0x2, true, true, 10.0f},
      {0x10 | 0x3 | 0x4 | (7 << 11), true, true, 10.0f},
      {0x0, false, false, 0.1388889f},
      {0x4, false, false, 1.388889f},
      {0x2 << 11, false, true, 0.1388889f * 1.1f},
      {0x2 << 11, false, false, 0.1388889f},
      {0x10 | 0x1 | (1 << 5), true, false, 0.1388889f + 0.5f},
      {0x10 | 0x2 | (1 << 5), false, false, 0.1388889f},
  };
  for (const Case& c : cases) {
    // The flags are printed in hexadecimal so that a failing row can be matched with the table.
    EXPECT_FLOAT_EQ(walker->GetBaseCost(c.flags, c.special, c.withGradient), c.cost) << std::hex << c.flags;
  }
  // The cost is a base of 0.1388889 times a penalty of 1e30, about 1.38889e29. A lower bound
  // slightly beneath that avoids comparing such a large product exactly.
  EXPECT_GE(walker->GetBaseCost(7 << 11, false, true), 1.388e29f);
  EXPECT_FLOAT_EQ(walker->GetMinCost(), 2.0f);
  // Pairs of a gradient and its expected penalty. Level ground leaves a cost unchanged at 1, and
  // the steep -0.95 gives 1e30, large enough that a path search would take almost any other way.
  const std::pair<float, float> penalties[] = {{-0.5f, 2.0f}, {0.0f, 1.0f}, {0.1f, 1.1f}, {-0.2f, 1.2f},
                                               {0.3f, 1.5f}, {0.7f, 3.0f},  {-0.95f, 1e30f}};
  for (const auto& [gradient, penalty] : penalties) {
    EXPECT_FLOAT_EQ(walker->GetGradientPenalty(gradient), penalty) << gradient;
  }
}

// Records which type asked and makes no object, so the test can check that the request reached the
// factory without building a character.
class CountingFactory final : public CharacterFactory {
 public:
  Object* CreateCharacter(ManType& type, bool, const CreationRecord&) override {
    asked = &type;
    return nullptr;
  }
  ManType* asked = nullptr;
};

TEST_F(ManTypeTest, ObjectsComeFromTheCharacterFactoryAndWithoutOneNothingIsMade) {
  UseMen("class Maker: ManBase {};");
  ManType* const maker = const_cast<ManType*>(Man("Maker"));
  // Asked twice on purpose: a message logged on each call would then be counted twice and break
  // the limit at the end.
  EXPECT_EQ(maker->CreateObject(false, CreationRecord{}), nullptr);
  EXPECT_EQ(maker->CreateObject(false, CreationRecord{}), nullptr);
  CountingFactory factory;
  CharacterFactory* const previous = InstallCharacterFactory(&factory);
  maker->CreateObject(false, CreationRecord{});
  // The factory is a local object, so the previous one must be back in place before the test
  // returns; otherwise the installed pointer would outlive it.
  InstallCharacterFactory(previous);
  EXPECT_EQ(factory.asked, maker);
  EXPECT_LE(LoggedCount("ManType::CreateObject: nothing behind this step yet"), 1) << "said once at most";
}

}  // namespace
}  // namespace man_type_test
