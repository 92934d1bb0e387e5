/*
 * Decides each frame which camera type is shown and moves the view there by a gradual blend, a
 * timed cut or at once, as the subject allows. The wanted type is kept apart from the pair old and
 * cur, between which blend runs from 0 to 1; equal old and cur mean that no transition runs.
 * SelectCameraType advances this state, the toggle and the leaving of the gunner view change only
 * what is wanted, and the remaining queries reduce a running blend to a single type.
 */
#include "world/camera_state.h"

#include <strings.h>

void CameraTypeState::SetType(WorldCameraType newType) {
  type = newType;
  cur = newType;
  old = newType;
  blend = 1.0f;
  cut = 1.0f;
}

namespace camera_state {
namespace {

using T = WorldCameraType;

T OutsideOrInside(bool external) { return external ? T::kExternal : T::kInternal; }

// A null view permits neither blend nor cut, so the transitions below end in Settle, and Continue
// uses the pointer only after a yes.
bool CanBlend(const CameraViewSubject* view, T to, T from) {
  return view != nullptr && view->CanBlendCameraTypes(to, from);
}

bool CanCut(const CameraViewSubject* view, T to, T from) { return view != nullptr && view->CanCutCameraTypes(to, from); }

void Settle(CameraTypeState& state, T shown) {
  state.blend = 1.0f;
  state.cur = shown;
  state.old = shown;
}

// A transition runs and still goes towards `shown` (= cur).
void Continue(CameraTypeState& state, CameraViewSubject* view, T shown, float deltaT) {
  if (CanBlend(view, shown, state.old)) {
    state.cut = 1.0f;
    state.blend += view->CameraTypeTransitionSpeed(shown, state.old) * deltaT;
    // Told before the clamp, so the progress can exceed 1: a blend of 0.9 with a step of 0.2
    // reports 1.1.
    view->OnCameraTypeProgress(shown, state.old, state.blend);
    if (state.blend < 1.0f) {
      view->PreloadView(state.cur);
    } else {
      state.blend = 1.0f;
      // Making both sides equal is what ends the transition.
      state.old = state.cur;
    }
  } else if (CanCut(view, shown, state.old)) {
    // A cut runs on its own clock, while blend only jumps from 0 to 1 at its middle. With steps of
    // 0.25, cut reaches 0.5 on the second call and the picture changes there; the transition ends
    // on the fourth.
    state.cut += view->CameraTypeTransitionSpeed(shown, state.old) * deltaT;
    // Here blend still holds the side shown by the last call, so the cut is announced once, on the
    // call that crosses the middle.
    if (state.blend < 0.5f && state.cut >= 0.5f) {
      state.blend = 1.0f;
      view->OnCameraTypeCut();
    }
    state.blend = state.cut >= 0.5f ? 1.0f : 0.0f;
    if (state.cut >= 1.0f) {
      state.cut = 1.0f;
      state.old = state.cur;
    } else if (state.blend == 0.0f) {
      view->PreloadView(state.cur);
    }
  } else {
    Settle(state, shown);
  }
}

// The running transition turns back towards `shown` (= old).
void Reverse(CameraTypeState& state, const CameraViewSubject* view, T shown) {
  // Swapping the sides and mirroring the progress keeps the same mix: 0.3 of the way from internal
  // to external becomes 0.7 of the way from external to internal. The old side must take cur
  // before cur is overwritten.
  if (CanBlend(view, shown, state.cur)) {
    state.old = state.cur;
    state.blend = 1.0f - state.blend;
    state.cur = shown;
  } else if (CanCut(view, shown, state.cur)) {
    // The clock is mirrored too: a cut at 0.25, still showing the old side, becomes 0.75 with that
    // same type now as cur.
    state.cut = 1.0f - state.cut;
    state.old = state.cur;
    state.blend = state.cut >= 0.5f ? 1.0f : 0.0f;
    state.cur = shown;
  } else {
    Settle(state, shown);
  }
}

// A type neither side of the transition shows.
void Begin(CameraTypeState& state, const CameraViewSubject* view, T shown) {
  // No time passes in this call; the next one finds the type equal to cur and advances the blend
  // through Continue.
  if (CanBlend(view, shown, state.old)) {
    state.cur = shown;
    state.blend = 0.0f;
  } else if (CanCut(view, state.old, state.cur)) {
    state.old = state.cur;
    state.blend = 0.0f;
    state.cut = 0.0f;
    state.cur = shown;
  } else {
    Settle(state, shown);
  }
}

}  // namespace
}  // namespace camera_state

// The wanted type is left alone when the subject cannot show it: a gunner view without an inside
// view is shown as internal or external, and returns by itself once the conditions hold again.
void SelectCameraType(CameraTypeState& state, const CameraSelectionContext& context, CameraViewSubject* subject,
                      float deltaT) {
  using namespace camera_state;
  if (!context.thirdPersonView) {
    state.external = false;
    if (state.type == T::kExternal) state.type = T::kInternal;
  }
  if (subject == nullptr || !subject->HasBrain()) {
    // Without a brain there is nothing to ask about transitions, so a running one is dropped.
    state.SetType(OutsideOrInside(state.external));
    return;
  }
  if (state.type == T::kGroup) state.type = OutsideOrInside(state.external);
  // Without an entity AI the view stays null, which makes every change of type immediate.
  CameraViewSubject* const view = subject->HasEntityAI() ? subject : nullptr;
  const bool hasPerson = subject->HasPerson();
  const bool insideModel = view != nullptr && view->HasInsideViewModel();
  if (insideModel) view->TouchInsideViewModel();

  bool inside = false;
  bool forced = false;
  // Both flags stay false while a camera effect runs or the view is blocked, so neither a wanted
  // nor a forced gunner view is shown then.
  if (!context.cameraEffectRuns && view != nullptr && !view->IsViewChangeBlocked() && hasPerson) {
    inside = insideModel || view->HasInternalView();
    forced = view->ForcesGunnerView(state.type);
  }
  T shown = state.type;
  if (state.type == T::kGunner) {
    shown = inside ? T::kGunner : OutsideOrInside(state.external);
  } else if ((state.type == T::kInternal || state.type == T::kExternal) && inside && forced) {
    shown = T::kGunner;
  }
  if (hasPerson && subject->HasZoom()) {
    // Set on every call, so the refusal is also taken back once the gunner view is shown.
    subject->SetOpticsRefused(state.type == T::kGunner && (shown == T::kInternal || shown == T::kExternal));
  }

  // The order matters: at rest old equals cur, so the second test can match only during a
  // transition, which is then turned back.
  if (shown == state.cur) {
    if (state.old != state.cur) Continue(state, view, shown, deltaT);
  } else if (shown == state.old) {
    Reverse(state, view, shown);
  } else {
    Begin(state, view, shown);
  }
}

void LeaveGunnerView(CameraTypeState& state, const CameraViewSubject* subject) {
  using T = WorldCameraType;
  if (state.type != T::kGunner) return;
  // Without a subject no view is forced, and the external flag alone decides.
  const auto forces = [subject](T type) { return subject != nullptr && subject->ForcesGunnerView(type); };
  if (state.external) {
    state.type = T::kExternal;
    // A type that forces the gunner view would lead straight back to it, so the other one is taken
    // if it does not. If both force it, the flag's choice stands.
    if (forces(T::kExternal) && !forces(T::kInternal)) {
      state.external = false;
      state.type = T::kInternal;
    }
  } else {
    state.type = T::kInternal;
    if (forces(T::kInternal) && !forces(T::kExternal)) {
      state.type = T::kExternal;
      state.external = true;
    }
  }
}

namespace camera_state {
namespace {

WorldCameraType ShownType(const CameraTypeState& state, WorldCameraType preferredDuringTransition,
                          bool preferInternal) {
  using T = WorldCameraType;
  if (state.blend <= 0.0f) return state.old;
  if (state.blend >= 1.0f) return state.cur;
  if (preferInternal && (state.old == T::kInternal || state.cur == T::kInternal)) return T::kInternal;
  if (state.old == preferredDuringTransition || state.cur == preferredDuringTransition)
    return preferredDuringTransition;
  return state.blend > 0.5f ? state.cur : state.old;
}

}  // namespace
}  // namespace camera_state

WorldCameraType CameraTypeGunnerFirst(const CameraTypeState& state) {
  return camera_state::ShownType(state, WorldCameraType::kGunner, false);
}

WorldCameraType CameraTypeInternalFirst(const CameraTypeState& state) {
  return camera_state::ShownType(state, WorldCameraType::kGunner, true);
}

WorldCameraType CameraTypeSeenInside(const CameraTypeState& state, const InsideViewThresholds& thresholds) {
  const float t = state.blend;
  if (t <= thresholds.nearBlend) return state.old;
  // Changes towards the gunner view count later than others: with thresholds of 0.2 and 0.8, a
  // blend of 0.5 towards gunner still gives old, towards external already cur.
  if (t < thresholds.farBlend && state.cur == WorldCameraType::kGunner) return state.old;
  return state.cur;
}

bool IsInsideCameraType(WorldCameraType type) {
  return type != WorldCameraType::kExternal && type != WorldCameraType::kGroup;
}

// Compares squares to spare the root: 160000 is 400 squared, and exactly 400 does not count.
bool SwitchPreloadsAround(float distanceSquared) { return distanceSquared > 160000.0f; }

// Case is ignored, "CARGO" is a second name for the internal view, and an unknown or null name
// leaves the type untouched.
bool CameraTypeFromName(const char* name, WorldCameraType& type) {
  if (name == nullptr) return false;
  struct Entry {
    const char* name;
    WorldCameraType type;
  };
  static constexpr Entry kNames[] = {{"INTERNAL", WorldCameraType::kInternal},
                                     {"GUNNER", WorldCameraType::kGunner},
                                     {"EXTERNAL", WorldCameraType::kExternal},
                                     {"GROUP", WorldCameraType::kGroup},
                                     {"CARGO", WorldCameraType::kInternal}};
  for (const Entry& entry : kNames) {
    if (strcasecmp(entry.name, name) == 0) {
      type = entry.type;
      return true;
    }
  }
  return false;
}

CameraViewToggle ToggleCameraView(CameraTypeState& state) {
  using T = WorldCameraType;
  CameraViewToggle toggle;
  if (state.external) {
    // In any other type, such as gunner, nothing changes and the result comes back as constructed.
    if (state.type != T::kExternal && state.type != T::kGroup) return toggle;
    // Must be read before the type is overwritten: leaving the group view switches to internal
    // without notifying the entity.
    toggle.notifyEntity = state.type == T::kExternal;
    state.external = false;
    state.type = T::kInternal;
  } else {
    if (state.type != T::kInternal) return toggle;
    toggle.notifyEntity = true;
    state.external = true;
    state.type = T::kExternal;
  }
  toggle.switched = true;
  return toggle;
}
