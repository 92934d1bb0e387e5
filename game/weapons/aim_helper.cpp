/*
 * Steers a player's aim towards creature bones and slows aim input over them, asking the owner for
 * each position, direction and line query. BeginAim calls Acquire, which uses FindTarget and
 * ClosestBonePoint to pick a point and store the angles to it. While IsSnapping holds, the owner
 * calls ComputeSnapStep for each frame's share of the turn. GetScopeSlowing runs a search of its
 * own and leaves the snap state alone, but it too needs the active flag that BeginAim sets and
 * EndAim clears.
 */
#include "game/weapons/aim_helper.h"

#include <algorithm>
#include <cmath>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "config/readers/float_readers.h"
#include "core/math/scalar.h"
#include "objects/object.h"
#include "src/physics/debug_shape_sink.h"

namespace aim_helper_impl {
namespace {

constexpr float kSightWidth = 0.01f;
constexpr float kScopeSearchWidth = 0.01f;
// Stretches the weapon direction. Elevation and heading don't depend on length, so this shows only
// in the debug line, 1000 long for a unit direction.
constexpr float kAimDirectionLength = 1000.0f;

// An exact zero vector is the marker for "no point" that ClosestBonePoint returns and its callers
// test, so the comparison takes no tolerance.
bool IsZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

int32_t IntOr(const ParamEntry& cls, const char* name, int32_t fallback) {
  const ParamEntryPtr entry = cls.FindEntry(name);
  return entry ? entry->GetInt() : fallback;
}

bool BoolOr(const ParamEntry& cls, const char* name, bool fallback) {
  const ParamEntryPtr entry = cls.FindEntry(name);
  return entry ? entry->GetBool() : fallback;
}

// A missing key or a plain value gives an empty list. Nested arrays are skipped, so the names on
// either side of one become neighbours and form a bone segment.
std::vector<std::string> NamesOf(const ParamEntry& cls, const char* name) {
  std::vector<std::string> names;
  const ParamEntryPtr entry = cls.FindEntry(name);
  if (!entry || !entry->IsArray()) return names;
  for (int i = 0; i < entry->GetSize(); ++i) {
    const IParamArrayValue& item = entry->GetItem(i);
    if (item.IsArrayValue()) continue;
    names.emplace_back(item.GetValue().CStr());
  }
  return names;
}

// Null parameters, a missing entry and an entry that is not a class all come back as null, so
// LoadConfig needs a single test for each aid.
ParamEntryPtr SubClass(const ParamEntry* parameters, const char* name) {
  if (parameters == nullptr) return ParamEntryPtr();
  ParamEntryPtr entry = parameters->FindEntry(name);
  return entry && entry->IsClass() ? entry : ParamEntryPtr();
}

Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& to) {
  const Vector3 along = b - a;
  const float length2 = along.SquaredSize();
  // Two bones at the same place would otherwise divide by zero below.
  if (length2 == 0.0f) return a;
  // The clamp keeps the result between the ends: for a segment from (0,0,0) to (2,0,0) and the
  // point (3,1,0), 6 / 4 = 1.5 becomes 1, which gives the far end.
  const float t = std::clamp((to - a).Dot(along) / length2, 0.0f, 1.0f);
  return a + along * t;
}

}  // namespace
}  // namespace aim_helper_impl

AimHelper::AimHelper(const AimHelperOwner& owner) : owner_(owner) {
  const ParamEntryPtr parameters = GlobalConfig().FindEntry("CfgAimHelperParameters");
  LoadConfig(parameters && parameters->IsClass() ? parameters.GetPointer() : nullptr);
}

AimHelper::AimHelper(const AimHelperOwner& owner, const ParamEntry* parameters) : owner_(owner) {
  LoadConfig(parameters);
}

void AimHelper::LoadConfig(const ParamEntry* parameters) {
  using namespace aim_helper_impl;
  // Start from the defaults, so that a second load keeps nothing of the first. The reads below
  // then use the current field as the fallback.
  snapping_ = Snapping{};
  scopeSlowing_ = ScopeSlowing{};
  debugDraw_ = parameters != nullptr && BoolOr(*parameters, "debugDraw", false);

  if (const ParamEntryPtr snap = SubClass(parameters, "TargetSnapping")) {
    snapping_.enabled = BoolOr(*snap, "enabled", false);
    snapping_.crosshairWidth = FloatOr(*snap, "crosshairWidth", snapping_.crosshairWidth);
    snapping_.aimMinDistance = FloatOr(*snap, "aimMinDistance", snapping_.aimMinDistance);
    snapping_.aimMaxDistance = FloatOr(*snap, "aimMaxDistance", snapping_.aimMaxDistance);
    snapping_.framesPerSnapAnim = IntOr(*snap, "framesPerSnapAnim", snapping_.framesPerSnapAnim);
    snapping_.dynamicRecalcDuringSnapAnim =
        BoolOr(*snap, "dynamicRecalcDuringSnapAnim", snapping_.dynamicRecalcDuringSnapAnim);
    snapping_.animalBonePairs = NamesOf(*snap, "animalBonePairs");
    snapping_.humanBonePairs = NamesOf(*snap, "humanBonePairs");
  }
  if (const ParamEntryPtr scope = SubClass(parameters, "ScopeSlowing")) {
    scopeSlowing_.enabled = BoolOr(*scope, "enabled", false);
    scopeSlowing_.speedMultiplier = FloatOr(*scope, "speedMultiplier", scopeSlowing_.speedMultiplier);
    scopeSlowing_.maxInputSpeed = FloatOr(*scope, "maxInputSpeed", scopeSlowing_.maxInputSpeed);
    scopeSlowing_.aimMinDistance = FloatOr(*scope, "aimMinDistance", scopeSlowing_.aimMinDistance);
    scopeSlowing_.aimMaxDistance = FloatOr(*scope, "aimMaxDistance", scopeSlowing_.aimMaxDistance);
    scopeSlowing_.minScopeZoom = FloatOr(*scope, "minScopeZoom", scopeSlowing_.minScopeZoom);
  }
}

int32_t AimHelper::SnapFrames() const { return std::max(snapping_.framesPerSnapAnim, 1); }

void AimHelper::BeginAim() {
  // The active flag is set even with snapping off, because scope slowing depends on it as well.
  if (snapping_.enabled) Acquire();
  active_ = true;
}

void AimHelper::EndAim() {
  // A target whose snap has run all its frames is kept after the aim ends, until the next Acquire
  // replaces it.
  if (snapping_.enabled && active_ && target_.Get() != nullptr && snapFramesDone_ < SnapFrames()) {
    target_ = ObjectLink();
  }
  active_ = false;
}

void AimHelper::Acquire() {
  snapFramesDone_ = 0;
  Vector3 point;
  Object* const found =
      FindTarget(snapping_.crosshairWidth, snapping_.aimMinDistance, snapping_.aimMaxDistance, point);
  // A failed search clears the link but leaves the old angles in place; IsSnapping is then false,
  // so the owner has no reason to ask for steps.
  target_ = ObjectLink(found);
  if (found == nullptr) return;
  aimDirection_ = GetAimDirection();
  // Kept relative to the weapon, not as a world position, so a later step can still use it after
  // the weapon has moved.
  targetOffset_ = point - GetAimOrigin();
  pitchDelta_ = AngleDifference(targetOffset_.ElevationAngle(), aimDirection_.ElevationAngle());
  yawDelta_ = AngleDifference(targetOffset_.HeadingAngle(), aimDirection_.HeadingAngle());
}

bool AimHelper::IsSnapping() const {
  return snapping_.enabled && active_ && target_.Get() != nullptr && snapFramesDone_ < SnapFrames();
}

// The step is a share per call and ignores the elapsed time, so it must be called once per frame,
// and a snap lasts longer at a low frame rate.
AimSnapStep AimHelper::ComputeSnapStep(float /*deltaT*/) {
  AimSnapStep step;
  Object* const target = target_.Get();
  if (snapping_.dynamicRecalcDuringSnapAnim && target != nullptr) {
    const Vector3 direction = GetAimDirection();
    const Vector3 point = ClosestBonePoint(*target, true);
    // When no bone is in sight this frame, the last offset stays and the turn goes on towards it.
    if (!aim_helper_impl::IsZero(point)) targetOffset_ = point - GetAimOrigin();
    // Never below one frame left, so a late call cannot divide by zero.
    const float framesLeft = static_cast<float>(std::max(SnapFrames() - snapFramesDone_, 1));
    // Dividing what remains by the frames left keeps the steps even: 30 degrees over 15 frames
    // gives 2, then 28 over 14 gives 2 again. If the target moves, the change is spread over the
    // frames still to come.
    step.pitch = AngleDifference(targetOffset_.ElevationAngle(), direction.ElevationAngle()) / framesLeft;
    step.yaw = AngleDifference(targetOffset_.HeadingAngle(), direction.HeadingAngle()) / framesLeft;
  } else {
    // Without recalculation each frame takes the same part of the angles Acquire stored, so 0.3
    // radians over 15 frames gives 0.02 a frame.
    const float frames = static_cast<float>(SnapFrames());
    step.pitch = pitchDelta_ / frames;
    step.yaw = yawDelta_ / frames;
  }
  // This count is what ends the snap: once it reaches SnapFrames, IsSnapping turns false.
  ++snapFramesDone_;
  return step;
}

float AimHelper::GetScopeSlowing() const {
  if (!scopeSlowing_.enabled || !active_) return 1.0f;
  const std::optional<float> zoomMin = owner_.OpticsZoomMin();
  // A zoom equal to the minimum does not slow the input, and the negated comparison also turns
  // away a NaN.
  if (!zoomMin || !(*zoomMin > scopeSlowing_.minScopeZoom)) return 1.0f;
  Vector3 point;
  const Object* const found = FindTarget(aim_helper_impl::kScopeSearchWidth, scopeSlowing_.aimMinDistance,
                                         scopeSlowing_.aimMaxDistance, point);
  return found != nullptr ? scopeSlowing_.speedMultiplier : 1.0f;
}

Object* AimHelper::FindTarget(float width, float minDistance, float maxDistance, Vector3& point) const {
  const Vector3 view = owner_.CameraDirection();
  // A zero or NaN view direction cannot be normalized, so it finds nothing.
  if (!(view.SquaredSize() > 0.0f)) return nullptr;
  const Vector3 direction = view.Normalized();
  const Vector3 eye = owner_.EyePosition();
  const std::vector<Object*> hits =
      owner_.ObjectsAlong(eye + direction * minDistance, eye + direction * (minDistance + maxDistance), width,
                          AimLineQuery::Search);
  // The order of the query decides, not the distance from the crosshair: the first hit that passes
  // the tests wins.
  for (Object* const hit : hits) {
    if (hit == nullptr || !owner_.IsCreature(*hit) || owner_.IsDead(*hit)) continue;
    const Vector3 found = ClosestBonePoint(*hit, true);
    // A creature with no usable bone point is passed over and the next hit is tried. The caller's
    // point is written only on success.
    if (aim_helper_impl::IsZero(found)) continue;
    point = found;
    return hit;
  }
  return nullptr;
}

Vector3 AimHelper::ClosestBonePoint(const Object& creature, bool checkSight) const {
  Vector3 point;
  const std::vector<std::string>& bones =
      owner_.IsAnimal(creature) ? snapping_.animalBonePairs : snapping_.humanBonePairs;
  const Vector3 origin = GetAimOrigin();
  const float distance = origin.Distance(owner_.PositionOf(creature));
  const Vector3 aim = GetAimDirection();
  // The aim line is sampled at the creature's distance, so for one 20 away the bones are compared
  // with the point 20 along the line. A zero aim direction leaves the origin itself.
  const Vector3 onLine = origin + (aim.SquaredSize() > 0.0f ? aim.Normalized() : Vector3{}) * distance;
  float bestDistance2 = 0.0f;
  // A chain: each name with the next one makes a segment.
  for (size_t i = 0; i + 1 < bones.size(); ++i) {
    const std::optional<Vector3> a = owner_.BonePosition(creature, bones[i]);
    const std::optional<Vector3> b = owner_.BonePosition(creature, bones[i + 1]);
    // A bone the skeleton lacks drops both segments it belongs to, and the rest of the chain still
    // counts.
    if (!a || !b) continue;
    const Vector3 candidate = aim_helper_impl::ClosestOnSegment(*a, *b, onLine);
    const float distance2 = (candidate - onLine).SquaredSize();
    // A point still at zero means no segment has been measured yet, so the first candidate is
    // taken whatever its distance.
    if (aim_helper_impl::IsZero(point) || distance2 < bestDistance2) {
      point = candidate;
      bestDistance2 = distance2;
    }
  }
  // Only the best point is tested for sight. If it is hidden, the creature gives no point at all,
  // even when another of its bones is visible.
  if (checkSight && !aim_helper_impl::IsZero(point)) {
    const std::vector<Object*> blockers =
        owner_.ObjectsAlong(owner_.EyePosition(), point, aim_helper_impl::kSightWidth, AimLineQuery::Sight);
    // The first object answered decides: nothing there, or the creature itself, leaves the point
    // standing.
    if (!blockers.empty() && blockers.front() != &creature) point = Vector3{};
  }
  return point;
}

Vector3 AimHelper::GetAimDirection() const { return owner_.WeaponDirection() * aim_helper_impl::kAimDirectionLength; }

Vector3 AimHelper::GetAimOrigin() const { return owner_.WeaponPosition(); }

void AimHelper::DrawDebug(zrn::DebugShapeSink& shapes) const {
  if (!debugDraw_ || !shapes.IsPresent()) return;
  constexpr uint32_t kAimLine = 0xff00ff00u;
  constexpr uint32_t kBones = 0xffffff00u;
  constexpr uint32_t kPoint = 0xffff0000u;
  const Vector3 origin = GetAimOrigin();
  shapes.Line(origin, origin + GetAimDirection(), kAimLine, zrn::kDebugLineFlags);
  Object* const target = target_.Get();
  if (target == nullptr) return;
  const std::vector<std::string>& bones =
      owner_.IsAnimal(*target) ? snapping_.animalBonePairs : snapping_.humanBonePairs;
  for (size_t i = 0; i + 1 < bones.size(); ++i) {
    const std::optional<Vector3> a = owner_.BonePosition(*target, bones[i]);
    const std::optional<Vector3> b = owner_.BonePosition(*target, bones[i + 1]);
    if (a && b) shapes.Line(*a, *b, kBones, zrn::kDebugLineFlags);
  }
  // The offset is added to the current weapon position, so the mark follows the weapon between
  // recalculations.
  const Vector3 point = origin + targetOffset_;
  constexpr float kMark = 0.05f;
  shapes.Box(point - Vector3{kMark, kMark, kMark}, point + Vector3{kMark, kMark, kMark}, kPoint,
             zrn::kDebugSolidFlags);
}
