// The boxes a character's body fills, standing or lying, widened by its
// moves' bounding sphere; its eye and aim points; the bend a hit asks of
// it; the aim lag filter's step and the slope tests of its control.

#include <algorithm>
#include <cmath>

#include "game/characters/man/man.h"

namespace man_body_boxes {
namespace {

constexpr float kStandingTop = 1.9f;
constexpr float kLyingTop = 0.8f;
constexpr float kCentreStandingTop = 1.14f;
constexpr float kCentreLyingTop = 0.48f;
constexpr float kCentreStandingHeight = 0.9f;
constexpr float kCentreLyingHeight = 0.35f;
constexpr float kLyingAimDrop = 1.25f;
constexpr float kMinHitEffect = 0.01f;
constexpr float kSteepHeadAxis = 0.2f;

// The box grows about its centre by (s - 1) / 2 of its size on each side.
void Widen(ObjectBox& box, float s) {
  const Vector3 size = box[1] - box[0];
  // Taken from the size before either corner moves, so both shift equally: the 2.0 high standing
  // box with s = 1.5 grows 0.5 each way, from -0.1..1.9 to -0.6..2.4.
  const Vector3 grow = size * ((s - 1.0f) * 0.5f);
  box[0] = box[0] - grow;
  box[1] = box[1] + grow;
}

bool IsLyingDegree(int32_t upDegree) { return upDegree >= 2 && upDegree <= 5; }

}  // namespace
}  // namespace man_body_boxes

// Dead is tested apart from the lying range; AimPoint uses the range alone.
bool Man::LiesOrIsDead() const {
  const int32_t degree = CurrentUpDegree();
  return man_body_boxes::IsLyingDegree(degree) || degree == static_cast<int32_t>(UpDegree::Dead);
}

float Man::BodyBoundingSphere() const { return BlendMoveMember(ManState(), &MoveInfoMan::boundingSphere, 1.0f); }

float Man::GetAnimatedBoundingBox(int32_t level, ObjectBox& box, const ObjectVisualState& state, int32_t flags) const {
  // Queued moves or gestures keep the tall box even for a lying body. GetCentreAndRadiusBox looks
  // at the moves queue only, so a queued gesture alone can make the two disagree.
  const bool low = LiesOrIsDead() && movesLayer.GetPath().Empty() && gesturesLayer.GetPath().Empty();
  box[0] = Vector3(-0.8f, -0.1f, -1.15f);
  box[1] = Vector3(0.8f, low ? man_body_boxes::kLyingTop : man_body_boxes::kStandingTop, 1.05f);
  const float s = BodyBoundingSphere();
  // Written as a negation so that a NaN sphere also keeps the plain box; values up to 1 never
  // shrink it.
  if (!(s > 1.0f)) return 2.0f;
  man_body_boxes::Widen(box, s);
  return 2.0f * s;
}

float Man::GetCentreAndRadiusBox(ObjectBox& box, Vector3& centre) const {
  const bool low = LiesOrIsDead() && movesLayer.GetPath().Empty();
  // The corners are 0.6 of those in GetAnimatedBoundingBox (0.8 becomes 0.48, 1.9 becomes 1.14),
  // so change both sets together. Widening later moves the corners but not the centre.
  box[0] = Vector3(-0.48f, -0.06f, -0.69f);
  box[1] = Vector3(0.48f, low ? man_body_boxes::kCentreLyingTop : man_body_boxes::kCentreStandingTop, 0.63f);
  centre = Vector3(0.0f, low ? man_body_boxes::kCentreLyingHeight : man_body_boxes::kCentreStandingHeight, 0.0f);
  const float s = BodyBoundingSphere();
  if (!(s > 1.0f)) return 1.0f;
  man_body_boxes::Widen(box, s);
  return s;
}

Vector3 Man::AimPoint(const Matrix4& frame) const {
  const ManType& type = Type();
  // A negative index means the type has no such point. The fallback ignores the frame and is
  // lowered only for a lying body.
  if (type.aimPointIndex >= 0) return frame.TransformPoint(AnimatedMemoryPoint(ManState(), type.aimPointIndex));
  Vector3 point = GetAimingPosition();
  if (man_body_boxes::IsLyingDegree(CurrentUpDegree())) point.y -= man_body_boxes::kLyingAimDrop;
  return point;
}

Vector3 Man::EyePoint(const Matrix4& frame) const {
  const ManType& type = Type();
  if (type.pilotPointIndex >= 0) return frame.TransformPoint(AnimatedMemoryPoint(ManState(), type.pilotPointIndex));
  return AimPoint(frame);
}

void Man::SetHitReaction(const Vector3& hitModelPosition, float affectSkeleton) {
  // Each early return leaves the bend of an earlier hit in place.
  if (affectSkeleton <= man_body_boxes::kMinHitEffect) return;
  Vector3 lean;
  Vector3 headAxis;
  if (!GetLeaningAxisPosition(ManState(), lean) || !GetHeadAxisPosition(ManState(), headAxis)) return;
  const Vector3 axis = headAxis - lean;
  // Hits level with or below the leaning point, measured along the body axis, cause no bend.
  if (axis.Dot(hitModelPosition - lean) < man_body_boxes::kMinHitEffect) return;
  hunchBeyond = (hitModelPosition - headAxis).Dot(axis) >= man_body_boxes::kMinHitEffect;
  const Vector3 d = axis.Normalized();
  if (d.y >= man_body_boxes::kSteepHeadAxis) {
    hunchAxis = d.Cross(hitModelPosition).Normalized();
    // With a nearly vertical bend axis the previous hunchWanted stays.
    if (std::fabs(hunchAxis.x) + std::fabs(hunchAxis.z) > man_body_boxes::kMinHitEffect) hunchWanted = affectSkeleton;
    return;
  }
  // A nearly horizontal head axis (a lying body) bends about the world's
  // up direction seen from the body.
  hunchWanted = 0.2f * affectSkeleton;
  hunchAxis = ManState().Orientation().Transform(Vector3(0.0f, 1.0f, 0.0f));
}

// Speed is proportional to the gap, and small speeds are doubled up to boost so the tail does not
// crawl. With rate 10 and boost 0.98, a gap of 0.05 gives 0.5, doubled and capped to 0.98; a step
// of 0.05 s leaves about 0.001.
float Man::ApproachAim(float aim, float deltaT, float lagged, float offset, float offsetScale, float rate, float boost) {
  const float target = lagged + offset * offsetScale;
  if (std::fabs(target - aim) <= 0.000001f) return aim;
  float v = (target - aim) * rate;
  if (std::fabs(v) < boost) v = std::clamp(v * 2.0f, -boost, boost);
  const float result = target - v * deltaT;
  // A step past the aim stops at the aim.
  if ((target - aim) * (result - aim) < 0.0f) return aim;
  return result;
}

bool Man::StrideAllowed(float forward, float side, bool swimmingOverride, bool wide) const {
  if (swimmingOverride) return true;
  const float rise = slopeGradientForward * forward + slopeGradientSide * side;
  // The narrow range is lopsided: a forward gradient of 0.5 refuses a full step forward (0.5) but
  // allows one back (-0.5). Rise scales with the step, so half a step forward (0.25) passes.
  return wide ? rise >= -1.74f && rise <= 1.74f : rise >= -0.7f && rise <= 0.4f;
}

// Tighter than StrideAllowed: a rise of 0.3 passes there and fails here.
bool Man::SlopeAllowed(float forward, float side, bool overrideFlag) const {
  if (overrideFlag) return true;
  const float rise = slopeGradientForward * forward + slopeGradientSide * side;
  return rise >= -0.5f && rise <= 0.2f;
}
