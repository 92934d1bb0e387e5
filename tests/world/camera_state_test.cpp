/*
 * Drives the choice of camera type and its transitions frame by frame, with a fake camera entity
 * giving the answers. A test puts a state on one type, writes the wanted type into it and calls
 * SelectCameraType, which moves the shown type and the progress of a blend or cut. The state
 * carries everything from one frame to the next, so the number and order of calls matter. Other
 * tests query a state in mid-transition or change it by leaving the optics and by the view key.
 */
#include <gtest/gtest.h>

#include <vector>

#include "world/camera_state.h"

namespace camera_state_test {
namespace {

using T = WorldCameraType;

// A camera entity with a brain and a person, whose camera answers are set
// by the test and whose notifications are counted.
struct FakeView : CameraViewSubject {
  // The defaults describe an entity with a brain and an inside view that allows blending and does
  // not block or force anything. A test changes just the answers it is about.
  bool brain = true;
  bool entityAI = true;
  bool person = true;
  bool insideModel = false;
  bool internalView = true;
  bool blocked = false;
  bool forcesGunner = false;
  // With both blending and cutting refused a change settles within one call. Tests about which
  // type is chosen switch blending off for that reason.
  bool canBlend = true;
  bool canCut = false;
  // Transition progress per second: at 4 a whole transition takes a quarter of a second.
  float speed = 4.0f;
  bool zoom = true;
  bool opticsRefused = false;
  int cuts = 0;
  std::vector<T> preloads;

  bool HasBrain() const override { return brain; }
  bool HasEntityAI() const override { return entityAI; }
  bool HasPerson() const override { return person; }
  bool HasInsideViewModel() const override { return insideModel; }
  bool HasInternalView() const override { return internalView; }
  bool IsViewChangeBlocked() const override { return blocked; }
  // Answers the same for every type, so optics are forced for both the inside and the outside view
  // or for neither. OneSided below overrides this to force them for one view.
  bool ForcesGunnerView(T) const override { return forcesGunner; }
  bool CanBlendCameraTypes(T, T) const override { return canBlend; }
  bool CanCutCameraTypes(T, T) const override { return canCut; }
  float CameraTypeTransitionSpeed(T, T) const override { return speed; }
  void OnCameraTypeCut() override { ++cuts; }
  void PreloadView(T type) override { preloads.push_back(type); }
  bool HasZoom() const override { return zoom; }
  void SetOpticsRefused(bool refused) override { opticsRefused = refused; }
};

// Gives a state at rest on one type. Tests then assign state.type alone, which asks for a new type
// while cur still holds the one on show.
CameraTypeState Settled(T type, bool external = false) {
  CameraTypeState state;
  state.SetType(type);
  state.external = external;
  return state;
}

// A step of 1/16 s at 4 per second moves a transition by exactly 0.25.
constexpr float kStep = 0.0625f;

TEST(CameraTypeSelection, WithoutBrainEveryFrameSettlesOnTheOutsidePreference) {
  struct Case {
    T asked;
    bool external;
    T expected;
  };
  // The type asked for has no influence here; the external flag alone picks between kExternal and
  // kInternal, even when the gunner or group view is wanted.
  const Case cases[] = {{T::kGunner, true, T::kExternal},
                        {T::kGunner, false, T::kInternal},
                        {T::kGroup, false, T::kInternal},
                        {T::kInternal, true, T::kExternal}};
  FakeView noBrain;
  noBrain.brain = false;
  for (const Case& c : cases) {
    // A missing subject and a subject without a brain have to lead to the same result.
    for (CameraViewSubject* subject : {static_cast<CameraViewSubject*>(nullptr),
                                       static_cast<CameraViewSubject*>(&noBrain)}) {
      CameraTypeState state = Settled(T::kInternal, c.external);
      state.type = c.asked;
      // Sets up a blend at 0.3 towards the gunner's view. After the call old and cur agree and
      // both progress values are 1, so nothing of it goes on.
      state.cur = T::kGunner;  // a transition that was running is dropped
      state.blend = 0.3f;
      SelectCameraType(state, {}, subject, kStep);
      EXPECT_EQ(state.type, c.expected);
      EXPECT_EQ(state.cur, c.expected);
      EXPECT_EQ(state.old, c.expected);
      EXPECT_EQ(state.blend, 1.0f);
      EXPECT_EQ(state.cut, 1.0f);
    }
  }
}

// Both the type and the stored preference are rewritten. If the external flag stayed set, later
// choices based on it would lead outside again.
TEST(CameraTypeSelection, ThirdPersonViewOffTurnsOutsideIntoInside) {
  FakeView view;
  CameraTypeState state = Settled(T::kExternal, true);
  SelectCameraType(state, {.thirdPersonView = false}, &view, kStep);
  EXPECT_EQ(state.type, T::kInternal);
  EXPECT_FALSE(state.external);
  EXPECT_EQ(state.cur, T::kInternal);
}

// The wish for the gunner's view survives in type while cur falls back to the preferred view, so
// what is asked for and what is shown may differ for as long as the inside view is missing.
TEST(CameraTypeSelection, GunnerWithoutInsideViewShowsTheOtherViewAndRefusesOptics) {
  for (const bool external : {false, true}) {
    FakeView view;
    view.internalView = false;
    view.canBlend = false;  // settle at once
    CameraTypeState state = Settled(T::kInternal, external);
    state.type = T::kGunner;
    SelectCameraType(state, {}, &view, kStep);
    EXPECT_EQ(state.type, T::kGunner);
    EXPECT_EQ(state.cur, external ? T::kExternal : T::kInternal);
    EXPECT_TRUE(view.opticsRefused);
  }
  FakeView optics;
  optics.canBlend = false;
  // Starts out refused, so the check further down shows that the selection actively takes the
  // refusal back once optics can be shown.
  optics.opticsRefused = true;
  CameraTypeState state = Settled(T::kInternal);
  state.type = T::kGunner;
  SelectCameraType(state, {}, &optics, kStep);
  EXPECT_EQ(state.cur, T::kGunner);
  EXPECT_FALSE(optics.opticsRefused);
}

TEST(CameraTypeSelection, InsideViewIsNotOfferedWhileAnEffectRunsOrTheViewIsBlocked) {
  // Here the entity has an inside view but blocks the change, so the gunner's view asked for does
  // not appear and the inside preference is shown.
  FakeView blocked;
  blocked.blocked = true;
  blocked.canBlend = false;
  CameraTypeState state = Settled(T::kInternal);
  state.type = T::kGunner;
  SelectCameraType(state, {}, &blocked, kStep);
  EXPECT_EQ(state.cur, T::kInternal);

  FakeView forced;
  forced.forcesGunner = true;
  forced.canBlend = false;
  // The same state goes through both calls. While the effect runs the forced optics are held back;
  // on the next call without it they are shown.
  CameraTypeState asked = Settled(T::kExternal, true);
  SelectCameraType(asked, {.thirdPersonView = true, .cameraEffectRuns = true}, &forced, kStep);
  EXPECT_EQ(asked.cur, T::kExternal);
  SelectCameraType(asked, {}, &forced, kStep);
  EXPECT_EQ(asked.cur, T::kGunner);
  // Forcing changes what is shown but not what was asked for, so the outside view is still on
  // record.
  EXPECT_EQ(asked.type, T::kExternal);
}

// The call that notices the new type starts the blend at 0 without advancing it. Four further
// calls add 1/16 s * 4 = 0.25 each, and at 1 old takes over the value of cur.
TEST(CameraTypeTransition, BlendCompletesAfterOneOverSpeedAndReversesFromTheRest) {
  FakeView view;
  CameraTypeState state = Settled(T::kInternal);
  state.type = T::kExternal;
  SelectCameraType(state, {}, &view, kStep);  // starts at 0
  EXPECT_EQ(state.cur, T::kExternal);
  EXPECT_EQ(state.old, T::kInternal);
  EXPECT_EQ(state.blend, 0.0f);
  const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (const float blend : expected) {
    SelectCameraType(state, {}, &view, kStep);
    EXPECT_EQ(state.blend, blend);
  }
  EXPECT_EQ(state.old, T::kExternal);  // 4 frames of 1/16 s = 1/4 s = 1/speed
  // Five calls were made, counting the one that started the blend, and three of them ask the
  // entity to preload.
  EXPECT_EQ(view.preloads.size(), 3u);

  CameraTypeState back = Settled(T::kInternal);
  back.type = T::kExternal;
  // Four calls bring the blend to 0.75, since the first one starts it at 0.
  for (int frame = 0; frame < 4; ++frame) SelectCameraType(back, {}, &view, kStep);
  ASSERT_EQ(back.blend, 0.75f);
  back.type = T::kInternal;
  // Turning back swaps old and cur and continues from 1 - 0.75 = 0.25. The outside view had a
  // share of 0.75 before and keeps it as the old type, so the picture does not jump. This call
  // does not advance the blend as well, or it would read 0.5.
  SelectCameraType(back, {}, &view, kStep);
  EXPECT_EQ(back.cur, T::kInternal);
  EXPECT_EQ(back.old, T::kExternal);
  EXPECT_EQ(back.blend, 0.25f);
}

// A cut keeps its own progress value, apart from blend. The old type is shown below 0.5 and the
// new one from exactly 0.5 on, and the entity is told once, in the frame that reaches the middle.
TEST(CameraTypeTransition, CutChangesSidesAtHalfWithOneMidpointCall) {
  FakeView view;
  view.canBlend = false;
  view.canCut = true;
  CameraTypeState state = Settled(T::kInternal);
  state.type = T::kExternal;
  SelectCameraType(state, {}, &view, kStep);
  EXPECT_EQ(state.cut, 0.0f);
  EXPECT_EQ(CameraTypeGunnerFirst(state), T::kInternal);
  struct Frame {
    float cut;
    T shown;
    int cuts;
  };
  // The count stays at 1 through 0.75 and 1.0, so a repeated notification in the second half would
  // be caught.
  const Frame frames[] = {{0.25f, T::kInternal, 0}, {0.5f, T::kExternal, 1}, {0.75f, T::kExternal, 1},
                          {1.0f, T::kExternal, 1}};
  for (const Frame& frame : frames) {
    SelectCameraType(state, {}, &view, kStep);
    EXPECT_EQ(state.cut, frame.cut);
    EXPECT_EQ(CameraTypeGunnerFirst(state), frame.shown) << frame.cut;
    EXPECT_EQ(view.cuts, frame.cuts) << frame.cut;
  }
  EXPECT_FALSE(state.TransitionRuns());
}

TEST(CameraTypeTransition, WithoutBlendOrCutTheTypeChangesAtOnce) {
  FakeView view;
  view.canBlend = false;
  CameraTypeState state = Settled(T::kInternal);
  state.type = T::kExternal;
  SelectCameraType(state, {}, &view, kStep);
  EXPECT_EQ(state.cur, T::kExternal);
  EXPECT_FALSE(state.TransitionRuns());
  EXPECT_EQ(state.blend, 1.0f);
}

// The three queries answer differently for the same blend. From inside to gunner at 0.3 the first
// already says kGunner while the others say kInternal; at 0.9 the third has changed as well. From
// outside to inside at 0.4 no gunner view is involved, so the first still gives the old type
// because the blend is below half.
TEST(CameraTypeShown, DuringATransitionEachQueryPrefersItsType) {
  struct Case {
    T old;
    T cur;
    float blend;
    T gunnerFirst;
    T internalFirst;
    T seenInside;
  };
  const Case cases[] = {
      {T::kInternal, T::kGunner, 0.0f, T::kInternal, T::kInternal, T::kInternal},
      {T::kInternal, T::kGunner, 0.3f, T::kGunner, T::kInternal, T::kInternal},
      {T::kInternal, T::kGunner, 0.9f, T::kGunner, T::kInternal, T::kGunner},
      {T::kExternal, T::kGunner, 0.5f, T::kGunner, T::kGunner, T::kExternal},
      {T::kExternal, T::kInternal, 0.4f, T::kExternal, T::kInternal, T::kInternal},
      {T::kInternal, T::kExternal, 0.6f, T::kExternal, T::kInternal, T::kExternal},
      {T::kInternal, T::kExternal, 0.2f, T::kInternal, T::kInternal, T::kInternal},
      {T::kGroup, T::kExternal, 1.0f, T::kExternal, T::kExternal, T::kExternal},
  };
  for (const Case& c : cases) {
    CameraTypeState state;
    state.old = c.old;
    state.cur = c.cur;
    state.blend = c.blend;
    EXPECT_EQ(CameraTypeGunnerFirst(state), c.gunnerFirst) << c.blend;
    EXPECT_EQ(CameraTypeInternalFirst(state), c.internalFirst) << c.blend;
    EXPECT_EQ(CameraTypeSeenInside(state), c.seenInside) << c.blend;
  }
  EXPECT_TRUE(IsInsideCameraType(T::kGunner));
  EXPECT_FALSE(IsInsideCameraType(T::kGroup));
}

// Leaving the optics picks the view from the external flag, unless that view would force the
// optics again and the other would not. Then the other view is taken and the flag follows it.
TEST(CameraTypeChanges, LeavingTheOpticsHonoursAForcedGunnerView) {
  struct Case {
    bool external;
    bool forced;
    T type;
    bool externalAfter;
  };
  // Optics forced for both types, or for neither, leave the preference as it is.
  const Case cases[] = {{true, false, T::kExternal, true},
                        {false, false, T::kInternal, false},
                        {true, true, T::kExternal, true},
                        {false, true, T::kInternal, false}};
  for (const Case& c : cases) {
    FakeView view;
    view.forcesGunner = c.forced;
    CameraTypeState state = Settled(T::kGunner, c.external);
    LeaveGunnerView(state, &view);
    EXPECT_EQ(state.type, c.type);
    EXPECT_EQ(state.external, c.externalAfter);
  }
  struct OneSided : FakeView {
    T forcedType = T::kExternal;
    bool ForcesGunnerView(T type) const override { return type == forcedType; }
  };
  // Optics are forced outside only, so a state that prefers outside has to end inside. The second
  // object below mirrors this.
  OneSided outside;
  CameraTypeState state = Settled(T::kGunner, true);
  LeaveGunnerView(state, &outside);
  EXPECT_EQ(state.type, T::kInternal);
  EXPECT_FALSE(state.external);
  OneSided inside;
  inside.forcedType = T::kInternal;
  state = Settled(T::kGunner, false);
  LeaveGunnerView(state, &inside);
  EXPECT_EQ(state.type, T::kExternal);
  EXPECT_TRUE(state.external);
  // Without an entity the call must cope with a null pointer; a state that is already inside stays
  // there.
  state = Settled(T::kInternal, false);
  LeaveGunnerView(state, nullptr);
  EXPECT_EQ(state.type, T::kInternal);
}

// The key toggles between inside and outside and flips the preference with the type. The way back
// from kExternal asks for the entity to be notified, the switch from kGroup does not, and from the
// gunner's view the key does nothing.
TEST(CameraTypeChanges, ViewKeySwitchesOnlyFromTheViewItPrefers) {
  CameraTypeState state = Settled(T::kInternal, false);
  CameraViewToggle toggle = ToggleCameraView(state);
  EXPECT_TRUE(toggle.switched);
  EXPECT_EQ(state.type, T::kExternal);
  EXPECT_TRUE(state.external);
  toggle = ToggleCameraView(state);
  EXPECT_TRUE(toggle.notifyEntity);
  EXPECT_EQ(state.type, T::kInternal);
  state = Settled(T::kGroup, true);
  toggle = ToggleCameraView(state);
  EXPECT_TRUE(toggle.switched);
  EXPECT_FALSE(toggle.notifyEntity);
  state = Settled(T::kGunner, false);
  EXPECT_FALSE(ToggleCameraView(state).switched);
  EXPECT_EQ(state.type, T::kGunner);
}

TEST(CameraTypeChanges, NamesAndPreloadDistance) {
  // Starts as a type that neither name stands for, so a successful lookup has to write the result.
  WorldCameraType type = T::kGroup;
  EXPECT_TRUE(CameraTypeFromName("cargo", type));
  EXPECT_EQ(type, T::kInternal);
  EXPECT_TRUE(CameraTypeFromName("Gunner", type));
  EXPECT_EQ(type, T::kGunner);
  EXPECT_FALSE(CameraTypeFromName("SIDE", type));
  EXPECT_FALSE(CameraTypeFromName(nullptr, type));
  // The argument is a squared distance. Exactly 400 m does not preload yet; 400.01 m does.
  EXPECT_FALSE(SwitchPreloadsAround(400.0f * 400.0f));
  EXPECT_TRUE(SwitchPreloadsAround(400.01f * 400.01f));
}

}  // namespace
}  // namespace camera_state_test
