// The character's views: the initial and limited view of each camera kind,
// the look and head turning toward their wanted angles, and the idle look
// of a character seated in a vehicle.

#include <algorithm>
#include <cmath>

#include "core/random/random_generator.h"
#include "game/characters/man/man.h"
#include "game/inventory/optics_mode_record.h"

namespace man_view {
namespace {

constexpr int32_t kInternalKind = 0;
constexpr int32_t kOpticsKind = 1;
constexpr int32_t kExternalKind = 2;
// The field of view of the optics kind without an optics to look through.
constexpr float kPlainOpticsFov = 0.21f;
// The look catches up with a changed head pan at 4 pi radians a second.
constexpr float kPanRate = 12.566371f;
constexpr float kStillLook = 1e-6f;

bool IsLimitedKind(int32_t kind) {
  return kind == kInternalKind || kind == kExternalKind;
}

// A class without its "ViewPilot" keeps the record's zeros (the lookup
// reported it); such a type is viewed as any object is, never with a
// field of view of 0.
bool HasViewLimits(const ViewPars& limits) {
  return limits.maxFov > 0.0f || limits.maxFovExt > 0.0f;
}

float OpticsFov(const OpticsModeRecord& optics, float fov) {
  const float low = std::min(optics.opticsZoomMin, optics.opticsZoomMax);
  const float high = std::max(optics.opticsZoomMin, optics.opticsZoomMax);
  return std::clamp(fov, low, high);
}

float StepToward(float current, float wanted, float fraction) {
  return current + (wanted - current) * fraction;
}

// How much of the way the look goes this step: all of it, or at the pan
// rate while a head pan is being followed.
float PanFraction(float step, float error) {
  return error > 0.0f ? std::clamp(step / error, 0.0f, 1.0f) : 1.0f;
}

}  // namespace
}  // namespace man_view

ObjectView Man::GetInitialView(int32_t viewKind) const {
  if (man_view::IsLimitedKind(viewKind) && man_view::HasViewLimits(Type().ViewPilot())) {
    ObjectView view;
    Type().ViewPilot().GetInitial(viewKind, view.heading, view.pitch, view.fieldOfView);
    return view;
  }
  if (viewKind != man_view::kOpticsKind) return Person::GetInitialView(viewKind);
  ObjectView view;
  view.pitch = 0.0f;
  const OpticsModeRecord* const optics = GetOpticsModel();
  if (optics != nullptr && !IsDead()) {
    view.fieldOfView = man_view::OpticsFov(*optics, optics->opticsZoomInit);
  } else {
    view.fieldOfView = man_view::kPlainOpticsFov;
    LimitView(man_view::kOpticsKind, view);
  }
  return view;
}

void Man::LimitView(int32_t viewKind, ObjectView& view) const {
  if (man_view::IsLimitedKind(viewKind) && man_view::HasViewLimits(Type().ViewPilot())) {
    const ViewPars& limits = Type().ViewPilot();
    limits.Clamp(viewKind, view.heading, view.pitch, view.fieldOfView);
    if (IsDead()) {
      // A ruined character looks straight ahead with the plain view.
      view.heading = view.pitch = 0.0f;
      view.fieldOfView = limits.initFov;
    } else if (IsLocalPlayerPerson()) {
      view.heading = view.pitch = 0.0f;
    }
    return;
  }
  if (viewKind != man_view::kOpticsKind) {
    Person::LimitView(viewKind, view);
    return;
  }
  const OpticsModeRecord* const optics = GetOpticsModel();
  view.fieldOfView = optics != nullptr && !IsDead() ? man_view::OpticsFov(*optics, view.fieldOfView)
                                                    : man_view::kPlainOpticsFov;
  view.heading = view.pitch = 0.0f;
}

bool Man::LookEllipse(float (&values)[6]) const {
  const ViewPars& limits = Type().ViewPilot();
  if (!man_view::HasViewLimits(limits)) return false;
  values[0] = limits.initAngleY;
  values[1] = limits.minAngleY;
  values[2] = limits.maxAngleY;
  values[3] = limits.initAngleX;
  values[4] = limits.minAngleX;
  values[5] = limits.maxAngleX;
  return true;
}

bool Man::StepLookRotation(float deltaT) {
  const bool dead = IsDead();
  const float wantedYaw = dead ? 0.0f : lookYRotWanted + headYRotWantedCont + headYRotWantedPan;
  const float wantedPitch = dead ? 0.0f : lookXRotWanted + headXRotWantedCont;
  const float yawError = std::fabs(wantedYaw - lookYRot);
  const float pitchError = std::fabs(wantedPitch - lookXRot);
  float pitchFraction = 1.0f;
  float yawFraction = 1.0f;
  if (headPanChanged) {
    const float step = std::isfinite(deltaT) && deltaT > 0.0f ? deltaT * man_view::kPanRate : 0.0f;
    pitchFraction = man_view::PanFraction(step, pitchError);
    yawFraction = man_view::PanFraction(step, yawError);
    if (pitchFraction >= 1.0f && yawFraction >= 1.0f) headPanChanged = false;
  }
  lookXRot = man_view::StepToward(lookXRot, wantedPitch, pitchFraction);
  lookYRot = man_view::StepToward(lookYRot, wantedYaw, yawFraction);
  headXRot = lookXRot;
  headYRot = lookYRot;
  if (!animGraphInstance) {
    LimitLookRotation(lookXRot, lookYRot);
    LimitHeadRotation(headXRot, headYRot);
  }
  return pitchError > man_view::kStillLook || yawError > man_view::kStillLook;
}

bool Man::StepIdleLook(float deltaT) {
  if (IsPlayer()) return StepLookRotation(deltaT);
  if (!std::isfinite(deltaT) || deltaT < 0.0f) deltaT = 0.0f;
  if (idleLookTime > 0.0f) {
    idleLookTime -= deltaT;
  } else {
    headYRotWanted = headXRotWanted = lookYRotWanted = lookXRotWanted = 0.0f;
    idleLookPause -= deltaT;
    if (idleLookPause <= 0.0f) {
      const float time = RandomFloat();
      const float pause = RandomFloat();
      const bool moving = ManState().Speed().SquaredSize() >= 1.0f;
      idleLookTime = moving ? time * 2.0f + 1.0f : time * 4.0f + 1.0f;
      idleLookPause = moving ? pause * 5.0f + 10.0f : pause * 3.0f + 2.0f;
    }
  }
  return StepLookRotation(deltaT);
}
