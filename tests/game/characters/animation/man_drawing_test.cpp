// A character's drawing, post-process effects and hit feedback: what a
// recording engine is asked to draw (and the null engine draws nothing),
// a seated character's head and weapons during its draw, the animated
// bounds of a level, the effects' parameter blocks by kind, the last-hit
// record, broken legs and the debug line.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/null_engine/engine_dummy.h"
#include "entities/proxy_types.h"
#include "game/characters/animation/man_camera_world.h"
#include "models/animation_context.h"
#include "models/animation_sections.h"
#include "models/lod_shape.h"
#include "objects/object_damage.h"
#include "objects/object_drawing.h"
#include "tests/game/characters/animation/man_view_fixture.h"
#include "tests/support/fixed_answer_engine.h"

namespace man_view_test {
namespace {

// Stands in for the engine and notes what it is asked to do. With a watched character it also
// samples that character's flags inside the draw call, because Draw puts them back before
// returning.
class DrawingRecorder final : public vorn::test::FixedAnswerEngine {
 public:
  void DrawLevel(const EngineLevelDraw& draw) override {
    levels.push_back(draw.level);
    if (watched == nullptr) return;
    headShownDuringDraw.push_back(watched->showHead);
    weaponShownDuringDraw.push_back(watched->weaponShown);
  }
  int32_t CreatePostEffect(int32_t type, int32_t priority) override {
    created.push_back(type);
    // The handle carries the effect's type, so an expected handle names it: 101 is type 1 and 110
    // is type 10.
    return 100 + type;
  }
  void SetPostEffectParameters(int32_t handle, const float* values, int32_t count) override {
    // The values are copied, as the caller's array need not outlive the call.
    parameters.emplace_back(handle, std::vector<float>(values, values + count));
  }
  void EnablePostEffect(int32_t handle, bool on) override { enabled.emplace_back(handle, on); }

  // Not owned: the character watched has to stay alive through the draws. When null, the levels
  // alone are recorded.
  const Man* watched = nullptr;
  std::vector<int32_t> levels;
  std::vector<bool> headShownDuringDraw;
  std::vector<bool> weaponShownDuringDraw;
  std::vector<int32_t> created;
  std::vector<std::pair<int32_t, std::vector<float>>> parameters;
  std::vector<std::pair<int32_t, bool>> enabled;
};

// Makes the engine the process's for the test.
class EngineScope {
 public:
  // Declare the scope after its engine. Locals are destroyed in reverse order, so the previous
  // engine is back in place before this one is gone.
  explicit EngineScope(Engine* engine) : previous_(InstallDrawingEngine(engine)) {}
  ~EngineScope() { InstallDrawingEngine(previous_); }
  // A copy would restore the previous engine a second time, possibly over one installed since.
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;

 private:
  Engine* previous_;
};

// Installs itself as the camera world while it lives and puts the previous one back afterwards.
// The effect's position is ignored, and its kind is kept.
class FeedbackRecorder final : public ManCameraWorld {
 public:
  FeedbackRecorder() : previous_(InstallManCameraWorld(this)) {}
  ~FeedbackRecorder() override { InstallManCameraWorld(previous_); }
  void AddCameraEffect(int32_t kind, const Vector3&) override { effects.push_back(kind); }
  void HitFeedback(float first, float second) override { feedback.emplace_back(first, second); }
  std::vector<int32_t> effects;
  std::vector<std::pair<float, float>> feedback;

 private:
  ManCameraWorld* previous_;
};

// A character in a seat that hides the weapons.
class SeatedMan final : public Man {
 public:
  explicit SeatedMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  // The seat's answer is the one thing changed, so hidden weapons in a draw come from here.
  bool SeatHidesWeapons() const override { return true; }
};

using ManDrawingTest = ManViewTest;

TEST_F(ManDrawingTest, ACharacterDrawsItsLevelOnARecordingEngineAndNothingOnTheNullOne) {
  Ref<TestMan> man = MakeMan();
  DrawingRecorder recorder;
  ObjectDrawContext context;
  context.transform = kIdentityMatrix4;
  man->Draw(recorder, 0, context);
  // Comparing the whole list also shows that one call to Draw reaches the engine once.
  EXPECT_EQ(recorder.levels, std::vector<int32_t>{0});
  man->Draw(recorder, kNoDrawLevel, context);
  EXPECT_EQ(recorder.levels.size(), 1u) << "level 127 draws nothing";

  EngineDummy nullEngine;
  man->Draw(nullEngine, 0, context);
  EXPECT_TRUE(man->showHead);
  EXPECT_TRUE(man->weaponShown);
}

// Three draws of the same character differ in the camera alone: none, then on the character, then
// on it while switching to type 2. The head is hidden in the second draw only, the weapons in each
// of them.
TEST_F(ManDrawingTest, ASeatedCharacterHidesItsHeadFromItsOwnEyesAndItsWeaponsAsTheSeatSays) {
  Ref<TestMan> vehicle = MakeMan();
  Ref<SeatedMan> seated(new SeatedMan(*static_cast<ManType*>(BoundType("Viewer"))));
  // The character needs a parent to count as seated. The link is cleared at the end, before either
  // of the two is released.
  seated->SetHierarchyParent(vehicle.Get());
  ASSERT_NE(seated->HierParent(), nullptr);
  DrawingRecorder recorder;
  recorder.watched = seated.Get();
  ObjectDrawContext context;

  seated->Draw(recorder, 0, context);
  world_.camera = seated.Get();
  seated->Draw(recorder, 0, context);
  world_.cameraSwitch.newType = 2;
  seated->Draw(recorder, 0, context);
  EXPECT_EQ(recorder.headShownDuringDraw, (std::vector<bool>{true, false, true}))
      << "hidden only while the inside camera is on it";
  EXPECT_EQ(recorder.weaponShownDuringDraw, (std::vector<bool>{false, false, false}));
  // Hiding lasts for the draw itself; what the recorder saw inside it must not remain on the
  // character afterwards.
  EXPECT_TRUE(seated->showHead) << "shown again after the draw";
  EXPECT_TRUE(seated->weaponShown);
  // The world holds a plain pointer to a local character, so it is cleared before that character
  // goes.
  world_.camera = nullptr;
  seated->SetHierarchyParent(nullptr);
}

TEST_F(ManDrawingTest, ALevelsAnimatedBoundsGrowAboutItsCentre) {
  Ref<TestMan> man = MakeMan();
  const LODShape* const model = man->GetShape();
  ASSERT_NE(model, nullptr);
  const Shape* const shape = model->LevelShape(0);
  ASSERT_NE(shape, nullptr);
  AnimationContext context;
  man->AnimateLevel(context, 0, false, nullptr);
  // Checked first, since the box and radius below mean nothing unless the call has set them.
  ASSERT_TRUE(context.boundsSet);
  const Vector3 centre = shape->SphereCenter();
  // Each side is scaled by its distance from the sphere's centre: 2 along x, 1.2 along y, 3 along
  // z. With a centre at y = 0.5 and a top at 1.5, the animated top is 0.5 + 1.2 × 1 = 1.7.
  EXPECT_NEAR(context.boxMaximum.x - centre.x, 2.0f * (shape->BoxMaximum().x - centre.x), 1e-4f);
  EXPECT_NEAR(context.boxMaximum.y - centre.y, 1.2f * (shape->BoxMaximum().y - centre.y), 1e-4f);
  EXPECT_NEAR(context.boxMinimum.z - centre.z, 3.0f * (shape->BoxMinimum().z - centre.z), 1e-4f);
  EXPECT_NEAR(context.radius, 3.0f * shape->SphereRadius(), 1e-4f);
}

TEST_F(ManDrawingTest, TheHeadSelectionIsHiddenInALevelWhileTheHeadIsNotShown) {
  Ref<TestMan> man = MakeMan("Headed");
  const LODShape* const model = man->GetShape();
  ASSERT_NE(model, nullptr);
  const AnimationSection& head = man->Type().headHideSection;
  // Counts the hidden sections after animating level 0. The context is new each time, so sections
  // hidden in one call can't be counted in the next.
  const auto hiddenSections = [&](bool shown) {
    man->SetHeadShown(shown);
    AnimationContext context;
    man->AnimateLevel(context, 0, false, nullptr);
    int32_t hidden = 0;
    for (const ShapeSection& section : context.sections)
      hidden += (section.special & kHiddenSectionFlag) != 0;
    return hidden;
  };
  // Without a head selection in this level nothing could be hidden, so its presence is settled
  // before the counts are compared.
  ASSERT_GE(head.GetSelectionIndex(0), 0);
  EXPECT_GT(hiddenSections(false), 0);
  EXPECT_EQ(hiddenSections(true), 0);
}

Man::PostProcessEntry Entry(const char* name, std::vector<float> values) {
  Man::PostProcessEntry entry;
  entry.name = name;
  // The count keeps the number of values given, while the copy below stops at the array's
  // capacity. With more values than fit, the count is larger than what was stored.
  entry.count = static_cast<int32_t>(values.size());
  for (size_t i = 0; i < values.size() && i < entry.parameters.size(); ++i)
    entry.parameters[i] = values[i];
  return entry;
}

// Gives 1, 2, 3 and so on, so that each value shows its original position after the effect has
// rearranged or cut the block.
std::vector<float> Counting(int32_t count) {
  std::vector<float> values;
  for (int32_t i = 0; i < count; ++i) values.push_back(static_cast<float>(i + 1));
  return values;
}

TEST_F(ManDrawingTest, EachEffectKindTakesItsOwnParameterCountAndTheRestAreSkipped) {
  struct Case {
    const char* name;
    Man::PostProcessEntry entry;
    int32_t handle;  // -1: not applied
    std::vector<float> parameters;
  };
  // Colour corrections turn 15 values into 17 by sending the 7th and the 11th twice. Film grain
  // adds a sixth value, 1 for 0.005 and 0 for 0.5. Colour grading is enabled without sending
  // parameters. The lower-case name in the second row is recognised, and the third row fails on
  // its count of three.
  const Case cases[] = {
      {"radial blur, first four", Entry("RadialBlur", Counting(6)), 101, {1, 2, 3, 4}},
      {"chromatic aberration, two", Entry("chromaberration", {0.5f, 0.25f}), 102, {0.5f, 0.25f}},
      {"chromatic aberration, three", Entry("ChromAberration", Counting(3)), -1, {}},
      {"wet distortion, all of them", Entry("WetDistortion", Counting(7)), 103, Counting(7)},
      {"colour corrections, fifteen",
       Entry("ColorCorrections", Counting(15)),
       104,
       {1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 11, 12, 13, 14, 15}},
      {"colour corrections, fourteen", Entry("ColorCorrections", Counting(14)), -1, {}},
      {"film grain, fine", Entry("FilmGrain", {1, 2, 3, 4, 0.005f}), 107, {1, 2, 3, 4, 0.005f, 1}},
      {"film grain, coarse", Entry("FilmGrain", {1, 2, 3, 4, 0.5f}), 107, {1, 2, 3, 4, 0.5f, 0}},
      {"colour grading, three", Entry("ColorGrading", Counting(3)), 110, {}},
      {"colour grading, two", Entry("ColorGrading", Counting(2)), -1, {}},
      {"dynamic blur is ignored", Entry("DynamicBlur", Counting(2)), -1, {}},
      {"rain is ignored", Entry("Rain", Counting(2)), -1, {}},
  };
  for (const Case& c : cases) {
    // Recorder, scope and character are made anew for each case, in this order, so the character's
    // reference is dropped while the recorder is still installed, and no calls carry over.
    DrawingRecorder recorder;
    const EngineScope scope(&recorder);
    Ref<TestMan> man = MakeMan();
    ASSERT_TRUE(man->AddPostProcessEntry(c.entry));
    man->ApplyPostProcessEffects(man->ppeHndls);
    // A skipped entry still takes a place in the list, holding -1, so handles and entries keep the
    // same order.
    ASSERT_EQ(man->ppeHndls.Size(), 1) << c.name;
    EXPECT_EQ(man->ppeHndls[0], c.handle) << c.name;
    if (c.handle < 0) {
      EXPECT_TRUE(recorder.enabled.empty()) << c.name << ": nothing enabled";
      EXPECT_TRUE(recorder.parameters.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(recorder.enabled, (std::vector<std::pair<int32_t, bool>>{{c.handle, true}}))
        << c.name;
    // No parameters expected means that the engine gets no parameter call at all, not a call with
    // an empty block.
    if (c.parameters.empty()) {
      EXPECT_TRUE(recorder.parameters.empty()) << c.name;
    } else {
      ASSERT_EQ(recorder.parameters.size(), 1u) << c.name;
      EXPECT_EQ(recorder.parameters[0].second, c.parameters) << c.name;
    }
  }
}

TEST_F(ManDrawingTest, AnUnknownEffectIsReportedAndClearingTurnsTheCharactersEffectsOff) {
  DrawingRecorder recorder;
  const EngineScope scope(&recorder);
  Ref<TestMan> man = MakeMan();
  man->AddPostProcessEntry(Entry("Sparkles", {1}));
  man->AddPostProcessEntry(Entry("RadialBlur", {0.1f}));
  man->ApplyPostProcessEffects(man->ppeHndls);
  EXPECT_TRUE(Logged("Unrecognized post process type"));
  ASSERT_EQ(man->ppeHndls.Size(), 2);
  // The unknown entry keeps its place with -1 and doesn't stop the blur after it from being made.
  EXPECT_EQ(man->ppeHndls[0], -1);
  EXPECT_EQ(man->ppeHndls[1], 101);
  // Forgets the switching on, so that what is recorded next comes from the clearing alone.
  recorder.enabled.clear();
  man->ClearPostProcessEffects();
  EXPECT_EQ(man->ppeHndls.Size(), 0);
  // One call for two handles: the -1 of the unknown effect is passed over and never reaches the
  // engine.
  EXPECT_EQ(recorder.enabled, (std::vector<std::pair<int32_t, bool>>{{101, false}}))
      << "the blur made, now off";

  // Two more than the limit are offered; the surplus is refused and the list stays at its maximum.
  for (int32_t i = 0; i < Man::kMaxPostProcessEntries + 2; ++i)
    man->AddPostProcessEntry(Entry("RadialBlur", {1}));
  EXPECT_EQ(man->postProcessEntries.Size(), Man::kMaxPostProcessEntries);
}

TEST_F(ManDrawingTest, ACharacterLeavingTheSimulationTurnsItsEffectsOff) {
  DrawingRecorder recorder;
  const EngineScope scope(&recorder);
  Ref<TestMan> man = MakeMan();
  man->AddPostProcessEntry(Entry("RadialBlur", {0.1f}));
  man->ApplyPostProcessEffects(man->ppeHndls);
  ASSERT_EQ(man->ppeHndls.Size(), 1);
  recorder.enabled.clear();
  // Leaving has to switch the effects off in the engine as well as empty the list, or the blur
  // would outlast its character.
  man->ReleaseLinks();
  EXPECT_EQ(man->ppeHndls.Size(), 0);
  EXPECT_EQ(recorder.enabled, (std::vector<std::pair<int32_t, bool>>{{101, false}}));
}

TEST_F(ManDrawingTest, TheNullEngineMakesNoEffectSoEveryHandleIsNone) {
  EngineDummy nullEngine;
  const EngineScope scope(&nullEngine);
  Ref<TestMan> man = MakeMan();
  man->AddPostProcessEntry(Entry("RadialBlur", {1, 2}));
  man->AddPostProcessEntry(Entry("ColorCorrections", Counting(15)));
  man->ApplyPostProcessEffects(man->ppeHndls);
  ASSERT_EQ(man->ppeHndls.Size(), 2);
  // An effect that could not be made is stored as -1, the same as a skipped one. Clearing a list
  // of such handles must work too.
  EXPECT_EQ(man->ppeHndls[0], -1);
  EXPECT_EQ(man->ppeHndls[1], -1);
  man->ClearPostProcessEffects();
}

TEST_F(ManDrawingTest, OnlyAHitAboveTheThresholdIsRecordedAndTheDamageAlwaysFollows) {
  Ref<TestMan> man = MakeMan();
  world_.gameTime = Time(50000);
  DoDamageResult result;
  man->DoDamage(result, Vector3(0.0f, 1.0f, 0.0f), 0.55f, 0.0f, nullptr, false);
  // The comparison with the threshold is strict: 0.55 itself leaves the hit record at its initial
  // values, though damage is still dealt.
  EXPECT_EQ(man->lastHitTime, Man::kTimeLongPast) << "exactly 0.55 is not felt";
  EXPECT_EQ(man->lastHitAmount, 0.0f);
  EXPECT_GT(result.damage, 0.0f) << "but it still hurts";

  // A direction is planted so that the reset shows: the recorded hit must replace it with zero
  // when the camera is not on this character.
  man->lastHitDirection = Vector3(1.0f, 0.0f, 0.0f);
  DoDamageResult second;
  man->DoDamage(second, Vector3(0.0f, 1.0f, 0.0f), 0.7f, 0.0f, nullptr, false);
  EXPECT_EQ(man->lastHitTime, Time(50000));
  EXPECT_FLOAT_EQ(man->lastHitAmount, 0.7f);
  EXPECT_EQ(man->lastHitDirection, Vector3()) << "no camera follows it on the server";

  // The lighter hit of 0.6 comes 500 after the 0.7 and is passed over, then comes again 1200 after
  // it and is recorded. The time between is still counted from the 0.7, since the ignored hit did
  // not move lastHitTime.
  world_.gameTime = Time(50500);
  man->DoDamage(second, Vector3(0.0f, 1.0f, 0.0f), 0.6f, 0.0f, nullptr, false);
  EXPECT_EQ(man->lastHitTime, Time(50000)) << "a lighter hit within a second is not recorded";
  world_.gameTime = Time(51200);
  man->DoDamage(second, Vector3(0.0f, 1.0f, 0.0f), 0.6f, 0.0f, nullptr, false);
  EXPECT_EQ(man->lastHitTime, Time(51200));
  EXPECT_FLOAT_EQ(man->lastHitAmount, 0.6f);
}

TEST_F(ManDrawingTest, TheCharacterTheCameraFollowsGetsTheCameraEffectAndADirection) {
  FeedbackRecorder feedback;
  Ref<TestMan> man = MakeMan();
  // Being followed by the camera is what separates this from the hit before: the same kind of call
  // now gives an effect, feedback and a direction.
  world_.camera = man.Get();
  DoDamageResult result;
  man->DoDamage(result, Vector3(0.0f, 1.0f, 2.0f), 0.8f, 0.0f, nullptr, false);
  EXPECT_EQ(feedback.effects, std::vector<int32_t>{3});
  // The second value of the feedback is the strength of the hit, 0.8.
  EXPECT_EQ(feedback.feedback, (std::vector<std::pair<float, float>>{{1.0f, 0.8f}}));
  // The stored direction has unit length, although the position passed in does not.
  EXPECT_NEAR(man->lastHitDirection.Size(), 1.0f, 1e-5f);
  world_.camera = nullptr;
}

TEST_F(ManDrawingTest, BrokenLegsAreNinetyOneHundredthsAndTheDebugLineGivesTheWalkingSpeed) {
  Ref<TestMan> man = MakeMan();
  const int32_t legs = man->Type().hitLegsIndex;
  ASSERT_GE(legs, 0);
  man->BreakLegs();
  // The value is set just short of 1, and that already makes the legs unusable.
  EXPECT_NEAR(man->GetHitValue(legs), 0.91f, 1e-6f);
  EXPECT_FALSE(man->AreLegsUsable());

  Ref<TestMan> plain = MakeMan("Blind");
  plain->BreakLegs();  // a type without legs' hit point: nothing to break

  man->walkSpeedWanted = 2.5f;
  // The wanted speed is shown times 3.6, from metres per second to kilometres per hour: 2.5 gives
  // 9.0, with one decimal and a trailing space.
  EXPECT_EQ(std::string(man->GetDebugText().CStr()), "spdw 9.0 ");
}

TEST_F(ManDrawingTest, TheHandsProxyShowsTheHeldItemOnlyWhileTheWeaponIsShown) {
  Ref<TestMan> man = MakeMan();
  Ref<TestMan> item = MakeMan("Blind");
  man->SetEntityInHands(item.Get());
  // Kind 0 with the hands slot is the one pairing here that yields the item; the calls below
  // change the kind, the slot or the weapon's visibility in turn.
  EXPECT_EQ(man->ProxiedItem(0, kHandsSlot), item.Get());
  EXPECT_EQ(man->ProxiedItem(1, kHandsSlot), nullptr) << "kind 1 shows nothing";
  EXPECT_EQ(man->ProxiedItem(3, kHandsSlot), nullptr) << "the head is no item";
  EXPECT_EQ(man->ProxiedItem(0, -1), nullptr) << "no slot";
  EXPECT_EQ(man->ProxiedItem(0, 5), nullptr) << "an empty slot";
  man->SetWeaponShown(false);
  EXPECT_EQ(man->ProxiedItem(0, kHandsSlot), nullptr);
  man->SetWeaponShown(true);
  // The hands are emptied before the item and its holder go out of scope.
  man->SetEntityInHands(nullptr);
}

TEST_F(ManDrawingTest, FarFromTheCameraTheBodySinksIntoTheGrassNoLongerDrawn) {
  struct Case {
    const char* name;
    Man::CoverGrassView view;
    float wanted;
  };
  // Near 50 m, the grass drawn out to 100 m: the fade runs from 50 to 100 m.
  const Case cases[] = {
      {"at the fade's end, tall grass", {true, 100.0f, 50.0f, 100.0f, 120.0f, 0.8f}, 0.35f},
      {"halfway, grass of 0.25 m", {true, 75.0f, 50.0f, 100.0f, 120.0f, 0.25f}, 0.0875f},
      {"no grass", {true, 200.0f, 50.0f, 100.0f, 120.0f, -1.0f}, 0.0f},
      {"past the near distance where no grass is drawn at all",
       {true, 60.0f, 50.0f, 40.0f, 70.0f, 0.5f},
       0.35f},
  };
  for (const Case& c : cases) {
    Ref<TestMan> man = MakeMan();
    man->UpdateCoverGrass(c.view);
    EXPECT_NEAR(man->coverGrassHeightWanted, c.wanted, 1e-5f) << c.name;
  }
  Ref<TestMan> man = MakeMan();
  man->coverGrassHeight = 0.2f;
  // The sinking shows in the drawing transform alone; the position in the visual state stays where
  // it was.
  EXPECT_NEAR(man->GetDrawingTransform().position.y,
              man->GetVisualState().Transform().position.y - 0.2f, 1e-6f);
  man->UpdateCoverGrass({true, 10.0f, 50.0f, 100.0f, 120.0f, 0.8f});
  // Coming within the near distance clears the current height at once, not just the wanted one.
  EXPECT_EQ(man->coverGrassHeight, 0.0f) << "near the camera it stands on top";
  // Set again because the call above has zeroed it; otherwise the empty view below would have
  // nothing to clear.
  man->coverGrassHeight = 0.2f;
  man->UpdateCoverGrass({});
  EXPECT_EQ(man->coverGrassHeight, 0.0f) << "and without a camera";
}

TEST_F(ManDrawingTest, TheCameraMovesFasterBetweenTheInsideKindsWithoutOptics) {
  Ref<TestMan> man = MakeMan();
  // Between kinds 1 and 0 the speed is one and a half times the 3.0 that the other two pairs get.
  EXPECT_FLOAT_EQ(man->CameraTypeTransitionSpeed(man.Get(), 1, 0), 4.5f);
  EXPECT_FLOAT_EQ(man->CameraTypeTransitionSpeed(man.Get(), 2, 0), 3.0f);
  EXPECT_FLOAT_EQ(man->CameraTypeTransitionSpeed(man.Get(), 0, 3), 3.0f);
}

}  // namespace
}  // namespace man_view_test
