// The character object: its defaults, its construction draws and steps,
// and the voice list it leaves on destruction.

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/anim_block_stream.h"
#include "animation/anim_core.h"
#include "animation/compiled/anim_graph_instance.h"
#include "animation/compiled/anim_pose_program.h"
#include "animation/compiled/anim_system.h"
#include "resources/counted_ref.h"
#include "exprscript/game_value.h"
#include "exprscript/game_var_space.h"
#include "game/characters/man/man_animation_graph.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/anim_builder/anim_builder.h"

namespace man_type_test {
namespace {

using man_test::MakeTestMan;
using man_test::TestMan;
using vorn::test::Slot;

// Gives the character tests two shortcuts: the bound type of a class by name, and a script
// variable of a character as a number. The cast to ManType is unchecked, so the name has to be
// that of a character class. A missing variable fails the test but does not stop it.
class ManObjectTest : public ManTypeTest {
 protected:
  ManType& Type(const char* className) { return *static_cast<ManType*>(BoundType(className)); }
  float VariableOf(const TestMan& man, const char* name) {
    GameValue value;
    EXPECT_TRUE(man.Variables().VarGet(name, value)) << name;
    return value.GetScalar();
  }
};

// Pins the values a character has before anything happened to it. Many are markers outside the
// useful range, such as -1 for an index or the largest time for an event that has not occurred, so
// changing one alters what the first comparison with it yields.
TEST_F(ManObjectTest, AFreshCharacterHasTheListedDefaults) {
  UseMen("class Plain: ManBase {};");
  Ref<TestMan> man = MakeTestMan(Type("Plain"));
  EXPECT_EQ(man->whenScreamed, Man::kTimeNever);
  EXPECT_EQ(man->whenScreamed.Milliseconds(), 2147483647);
  // One above the smallest 32-bit number, so it can be negated without overflow, unlike the
  // smallest itself.
  EXPECT_EQ(man->vegetationContactTime.Milliseconds(), -2147483647);
  EXPECT_EQ(man->lastHitTime, Man::kTimeLongPast);
  EXPECT_EQ(man->stuckSince, Man::kTimeNever);
  EXPECT_TRUE(man->wasNVGStateSet);
  EXPECT_FLOAT_EQ(man->customRecoilCoefficient, 1.0f);
  EXPECT_FLOAT_EQ(man->metabolismFactor, 1.0f);
  EXPECT_FLOAT_EQ(man->breathReserve, 1.0f);
  EXPECT_EQ(man->unitPosCommanded, 3);
  EXPECT_EQ(man->unitPosScripted, 3);
  EXPECT_EQ(man->unitPosFSM, 3);
  EXPECT_EQ(man->ladderIndex, -1);
  EXPECT_EQ(man->closeRangePhase, 2);
  EXPECT_FLOAT_EQ(man->throwForce, -1.0f);
  EXPECT_FLOAT_EQ(man->potentialCheckResult, 1000000.0f);
  // The height is far below any ground, so the starting point cannot be taken for a real contact.
  EXPECT_EQ(man->contactPoint, Vector3(0.0f, -1000000.0f, 0.0f));
  EXPECT_EQ(man->pendingNetMove, -1);
  EXPECT_EQ(man->netMove, -1);
  EXPECT_EQ(man->moveWanted, -1);
  EXPECT_FLOAT_EQ(man->focusDistance, -1.0f);
  EXPECT_TRUE(man->safeCollisionEnabled && man->bowInputLatch && man->simulationAwake && man->weaponShown &&
              man->showHead);
  EXPECT_EQ(man->meleeWeaponLevel, -1);
  EXPECT_EQ(man->meleeProxyIndex, -1);
  EXPECT_EQ(man->movesLayer.DefaultUpDegree(), 10);
  EXPECT_EQ(man->gesturesLayer.DefaultUpDegree(), -1);
  EXPECT_EQ(man->touchedObject.Locks(), 1) << "the null touch link starts locked";
}

// Covers what construction has to work out, as opposed to plain defaults: values taken from the
// config, the script variables, and copies of the visual state's legs transform and position that
// must match it from the start.
TEST_F(ManObjectTest, ConstructionSetsKindPeriodsVariablesChannelAndVisualState) {
  UseMen("class Plain: ManBase {};", "class RadioChannels { class DirectSpeakingChannel { noise = 0.5; }; };");
  Ref<TestMan> man = MakeTestMan(Type("Plain"));
  EXPECT_EQ(static_cast<int>(man->GetObjectKind()), 5);
  EXPECT_FLOAT_EQ(man->SimulationPrecision(), 0.2f);
  EXPECT_FLOAT_EQ(man->SimulationPrecisionAI(), 0.2f);
  EXPECT_FLOAT_EQ(man->GetVisualStateDelay(), 0.2f);
  EXPECT_FLOAT_EQ(VariableOf(*man, "randomvalue"), 5.0f);
  EXPECT_FLOAT_EQ(VariableOf(*man, "morale"), 5.0f);
  EXPECT_EQ(man->directSpeakingChannel.kind, 5);
  // The channel holds on to its config class, so an entry such as the noise can be read from it
  // later.
  EXPECT_TRUE(man->directSpeakingChannel.config.GetEntry("noise").IsValid());
  // AsManState gives null for a state of another kind, so this confirms the type of state that the
  // ManState calls below depend on.
  EXPECT_NE(AsManState(&man->GetVisualState()), nullptr);
  EXPECT_EQ(man->legsTransformSaved, man->ManState().legsTransform);
  EXPECT_EQ(man->lastReceivedPosition, man->ManState().Position());
  EXPECT_EQ(man->animGraphInstance, nullptr) << "a type without a graph gets no instance";
  // Scripts and world queries find characters by their network kind.
  for (const NetworkObjectKind kind : {NetworkObjectKind::Man, NetworkObjectKind::Person,
                                       NetworkObjectKind::EntityAIFull, NetworkObjectKind::Entity})
    EXPECT_TRUE(man->IsKindOf(kind)) << static_cast<int>(kind);
  EXPECT_FALSE(man->IsKindOf(NetworkObjectKind::Transport));
}

// The config class is optional. When it is absent the channel keeps its kind, 5, and an empty
// config, and nothing about it may be logged.
TEST_F(ManObjectTest, WithoutRadioChannelsACharacterIsMadeWithoutAnErrorAndKeepsTheDefaults) {
  UseMen("class Plain: ManBase {};");
  ManType& type = Type("Plain");
  // Taken after the type is bound, so messages from loading the config are left out and only those
  // from making the character are searched.
  const size_t before = recorder_.Calls().size();
  Ref<TestMan> man = MakeTestMan(type);
  for (size_t i = before; i < recorder_.Calls().size(); ++i)
    EXPECT_EQ(recorder_.Calls()[i].text.find("RadioChannels"), std::string::npos) << recorder_.Calls()[i].text;
  EXPECT_EQ(man->directSpeakingChannel.kind, 5);
  EXPECT_FALSE(man->directSpeakingChannel.config);
}

// The draw rounds r * count + 0.5 and then lowers the result to count - 1. For 0.375 of 4 that is
// 1.5 + 0.5 = 2. For 0.5 of 2 it is 1.5, which rounds to 2 and is lowered to 1. An empty list has
// the upper bound -1, which therefore doubles as the mark for no variant.
TEST_F(ManObjectTest, SoundVariantDrawsRoundToEvenAndAnEmptyListGivesNone) {
  struct Case {
    float r;
    int32_t count;
    int32_t expected;
  };
  const Case cases[] = {
      {0.0f, 0, -1},  {0.99f, 0, -1},  // the upper bound -1 is applied last
      {0.0f, 1, 0},   {0.99f, 1, 0},   // one entry: always 0
      {0.0f, 4, 0},                    // 0.5 rounds to the even 0
      {0.25f, 2, 1},  {0.5f, 2, 1},    // 1.5 rounds to 2, lowered to count - 1
      {0.125f, 4, 1},  {0.375f, 4, 2}, // 1.0 and 2.0 exactly
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Man::DrawSoundVariant(c.r, c.count), c.expected) << c.r << " of " << c.count;
  }
}

// With -1 as the variant, both lookups must return null instead of indexing into an empty list.
TEST_F(ManObjectTest, ACharacterWithoutSoundSetsUsesNoneOfThem) {
  UseMen("class Plain: ManBase {};");
  Ref<TestMan> man = MakeTestMan(Type("Plain"));
  EXPECT_EQ(man->soundVariant, -1);
  EXPECT_EQ(man->hitSoundVariant, -1);
  EXPECT_EQ(man->BreathSoundRow(), nullptr);
  EXPECT_EQ(man->HitSoundSet(), nullptr);
}

// Two dozen characters share one type, so anything drawn per type and not per character would
// leave a single value in each set. The factor must lie between 0.1 and 1.9 and the breath variant
// between 0 and 2, the indexes of the three rows.
TEST_F(ManObjectTest, CharactersOfOneTypeDrawIndependentValues) {
  UseMen(R"(
    class Breathing: ManBase {
      class SoundBreath { a[] = {{{{"a", 1, 1}, 1}}}; b[] = {{{{"b", 1, 1}, 1}}}; c[] = {{{{"c", 1, 1}, 1}}}; };
    };)");
  ManType& type = Type("Breathing");
  ASSERT_EQ(type.breathSounds.Size(), 3);
  std::set<float> factors;
  std::set<int32_t> variants;
  for (int i = 0; i < 24; ++i) {
    Ref<TestMan> man = MakeTestMan(type);
    EXPECT_GE(man->randomFactor, 0.1f);
    EXPECT_LE(man->randomFactor, 1.9f);
    EXPECT_GE(man->soundVariant, 0);
    EXPECT_LE(man->soundVariant, 2);
    ASSERT_NE(man->BreathSoundRow(), nullptr);
    // The two variants are drawn from separate lists: this type has breath sounds, yet the hit
    // variant stays at -1.
    EXPECT_EQ(man->hitSoundVariant, -1) << "no hit-damage sets";
    factors.insert(man->randomFactor);
    variants.insert(man->soundVariant);
  }
  // Not all 24 need to differ, which leaves room for a chance repeat of the factor.
  EXPECT_GT(factors.size(), 20u) << "each character draws its own factor";
  EXPECT_GT(variants.size(), 1u);
}

// The list runs through nodes that sit inside the characters, so a destroyed one must take its
// node out or the voice would lead into freed memory. Freeing the first must leave the second
// followed by the plain node, and freeing the second must leave the plain node as head.
TEST_F(ManObjectTest, DestroyingACharacterUnlinksItFromItsVoice) {
  UseMen("class Plain: ManBase {};");
  ManVoiceSource voice;
  ManVoiceListNode other;
  voice.Link(other);
  {
    vorn::test::RecordingFrameFunctions log;
    Ref<TestMan> first = MakeTestMan(Type("Plain"));
    Ref<TestMan> second = MakeTestMan(Type("Plain"));
    first->StartVoice(voice);
    second->StartVoice(voice);
    // This is the last reference, so the destructor and its unlinking run right here, before the
    // next check.
    first.Free();
    EXPECT_EQ(voice.Head(), &second->voiceListNode) << "the node is replaced by its successor";
    EXPECT_EQ(second->voiceListNode.next, &other);
    second.Free();
    EXPECT_EQ(voice.Head(), &other);
    EXPECT_FALSE(log.Contains(Slot::ErrF, "Item not in list"));
  }
}

// Forget drops the voice's side of the link while the character still believes it is listed. The
// destructor then fails to find its node, reports that and carries on.
TEST_F(ManObjectTest, DestroyingACharacterItsVoiceLostLogsOnceAndCompletes) {
  UseMen("class Plain: ManBase {};");
  ManVoiceSource voice;
  vorn::test::RecordingFrameFunctions log;
  Ref<TestMan> man = MakeTestMan(Type("Plain"));
  man->StartVoice(voice);
  voice.Forget();
  man.Free();
  int lines = 0;
  // Compares the whole message and counts it, so a second report or a different wording would
  // fail.
  for (const std::string& text : log.Texts(Slot::ErrF)) lines += text == "Item not in list" ? 1 : 0;
  EXPECT_EQ(lines, 1);
}

// A slot whose entity cannot be made must not stop the character from being made. The failure is
// logged with the name of the character's type, and no empty entry is kept.
TEST_F(ManObjectTest, AnEmptySlotTypeThatMakesNothingIsReportedAndSkipped) {
  UseMen("class Plain: ManBase {};");
  ManType& type = Type("Plain");
  // A character type makes nothing without a character factory.
  type.MutableInventory().emptySlotTypes = {EmptySlotType{3, Ref<EntityType>(&type)}};
  // Has to be in place before the character is made, because the message comes from its
  // construction.
  vorn::test::RecordingFrameFunctions log;
  Ref<TestMan> man = MakeTestMan(type);
  // The slot refers to the very type that owns the list. Clearing it breaks that circle, which
  // would otherwise keep the type alive by its own reference.
  type.MutableInventory().emptySlotTypes.clear();
  EXPECT_TRUE(man->EmptySlotEntities().empty());
  EXPECT_TRUE(log.Contains(Slot::ErrF, "Error: cannot create _emptySlot entity for type=Plain"));
}

// The graph reports a pose only once the visual state is marked ready. Before that it returns
// false, and the caller uses the legacy moves. Afterwards both the current and the previous list
// have one matrix per delivered bone.
TEST_F(ManObjectTest, TheAnimationGraphAnswersWithTheDeliveredPoseOnly) {
  UseMen("class Plain: ManBase {};");
  Ref<TestMan> man = MakeTestMan(Type("Plain"));
  ManAnimationGraph graph;
  AutoArray<Matrix4> current;
  AutoArray<Matrix4> previous;
  EXPECT_FALSE(graph.GetBonePoses(*man, current, previous)) << "the legacy moves animate the body";
  ManVisualState& state = man->ManState();
  state.poseBoneCount = 2;
  state.poseFormat = ManVisualState::kPoseReady;
  // The third component is z, so the half metre must appear in the last place of the bone's
  // position. Bone 0 is left as it was and has to come out unrotated.
  state.poseBones[1].position[2] = 0.5f;
  ASSERT_TRUE(graph.GetBonePoses(*man, current, previous));
  ASSERT_EQ(current.Size(), 2);
  ASSERT_EQ(previous.Size(), 2);
  EXPECT_EQ(current[1].position, Vector3(0.0f, 0.0f, 0.5f));
  EXPECT_EQ(current[0].orientation, kIdentityMatrix3);
}

// The debugger's view of graph instances made and destroyed.
class RecordingAnimDebugger final : public zrn::IAnimDebugger {
 public:
  // The two lists belong to the test and are held by reference. The core takes over the debugger
  // itself, so the test could not read records kept inside it as easily. Instances are noted by
  // address alone.
  explicit RecordingAnimDebugger(std::vector<const void*>& added, std::vector<const void*>& removed)
      : added_(added), removed_(removed) {}
  void Update() override {}
  void AddInstance(zrn::AnimGraphInstance& instance) override { added_.push_back(&instance); }
  void RemoveInstance(zrn::AnimGraphInstance& instance) override { removed_.push_back(&instance); }

 private:
  std::vector<const void*>& added_;
  std::vector<const void*>& removed_;
};

// A loaded graph with its bone tables.
class LoadedCharacterGraph final : public CharacterAnimGraph {
 public:
  // The system is held by reference and not kept alive, so whoever makes this graph must keep the
  // system as well.
  explicit LoadedCharacterGraph(const zrn::AnimSystem& system) : system_(system) {}
  const zrn::AnimSystem* System() const override { return &system_; }
  // The skeleton refers to the arrays of this object instead of copying them, so it is valid only
  // as long as the graph. Parent -1 marks the top bone, and the second bone hangs from bone 0.
  zrn::AnimPoseSkeleton PoseSkeleton() const override { return {bones, parents, {}}; }
  const int32_t bones[2] = {0, 1};
  const int32_t parents[2] = {-1, 0};

 private:
  const zrn::AnimSystem& system_;
};

// A graph without a root: its instance delivers the reference pose.
zrn::CountedRef<zrn::AnimSystem> RootlessGraphSystem() {
  std::string error;
  const std::string bytes = anim_builder::BuildAnimation(
      R"({"format": "ag", "version": 43, "variables": [{"name": "speed", "type": "float", "id": 2}],
          "bones": ["pelvis", "spine"], "root": {"kind": 6, "id": 10, "nodeId": 11}})",
      "", error);
  EXPECT_FALSE(bytes.empty()) << error;
  // Adopt takes over the reference that a new object starts with, where an ordinary assignment
  // would count one more and leak the system.
  auto system = zrn::CountedRef<zrn::AnimSystem>::Adopt(new zrn::AnimSystem());
  EXPECT_TRUE(system->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr));
  return system;
}

// Construction must do three things for a type with a graph: make an instance owned by the
// character, announce it to the debugger, and store the graph's first pose in the visual state.
// Destruction must announce the same instance as removed.
TEST_F(ManObjectTest, AGraphCharacterStartsFromItsGraphsFirstPoseAndIsShownToTheDebugger) {
  UseMen("class Plain: ManBase {};");
  ManType& type = Type("Plain");
  const auto system = RootlessGraphSystem();
  const Ref<LoadedCharacterGraph> graph(new LoadedCharacterGraph(*system));
  type.animGraph = graph;
  zrn::AnimCore core(nullptr, 0);
  ASSERT_EQ(zrn::AnimCore::Current(), &core);
  std::vector<const void*> added;
  std::vector<const void*> removed;
  // The debugger is attached before the character is made, since it is told of an instance at the
  // moment that instance is created.
  core.AttachDebugger(std::make_unique<RecordingAnimDebugger>(added, removed));

  Ref<TestMan> man = MakeTestMan(type);
  // The character has its instance by now, so the type can let the graph go. The test's own
  // reference keeps the graph alive, and with it the bone arrays that the visual state points to.
  type.animGraph = nullptr;
  ASSERT_NE(man->animGraphInstance, nullptr);
  const void* const instance = man->animGraphInstance.get();
  EXPECT_EQ(man->animGraphInstance->Owner(), man.Get());
  EXPECT_EQ(added, std::vector<const void*>{instance});

  // Builds the expected bytes independently: a second instance of the same system, updated by zero
  // seconds, must write the same pose commands that the character stored when it was made.
  zrn::AnimGraphInstance reference(*system);
  reference.Update(0.0f);
  zrn::AnimBlockWriter expected;
  reference.WritePoseCommands(expected);
  // Comparing zero bytes would succeed whatever the state held, so an empty expected pose has to
  // stop the test.
  ASSERT_GT(expected.Size(), 0u);
  const ManVisualState& state = man->ManState();
  EXPECT_EQ(std::memcmp(state.packedPose.data(), expected.Data(), expected.Size()), 0);
  // The stored pose has more room than the commands need. What follows them must be zero, so that
  // no stray bytes are read as further commands.
  for (size_t i = expected.Size(); i < state.packedPose.size(); ++i) ASSERT_EQ(state.packedPose[i], 0) << i;
  // Equal addresses, not just equal contents: the state refers to the graph's own tables.
  EXPECT_EQ(state.poseSkeleton.bones.data(), graph->bones);
  EXPECT_EQ(state.poseSkeleton.parents.data(), graph->parents);

  EXPECT_TRUE(removed.empty());
  // Dropping the last reference destroys the character and its instance. The address saved earlier
  // is compared afterwards but no longer followed.
  man = nullptr;
  EXPECT_EQ(removed, std::vector<const void*>{instance});
}

}  // namespace
}  // namespace man_type_test
