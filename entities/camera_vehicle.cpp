/*
 * Moves a scripted camera by commits and steps. A commit copies the flagged script settings into
 * goals with end times on the game clock; Simulate then runs Step, which carries the place,
 * orientation, field-of-view range and focus toward those goals. The linear move, the zoom range
 * and the focus keep no starting value: a frame takes its share of what is left. Targets work
 * apart from this: GetCameraFOV turns the camera to the blended target point and zooms by its
 * distance, over the orientation StepTurn left.
 */
#include "entities/camera_vehicle.h"

#include <algorithm>
#include <cmath>

#include "config/param_archive.h"
#include "core/math/quaternion.h"
#include "core/strings/c_string.h"
#include "entities/archive_defaults.h"
#include "entities/camera_steering.h"
#include "entities/entity_world.h"

namespace {

using camera_steering::kWorldUp;
// A position commit of time 0 jumping further than this (squared) is a cut.
constexpr float kCutDistanceSquared = 25.0f;
// A field-of-view commit of time 0 changing the minimum by more is a jump.
constexpr float kFovJump = 0.01f;
constexpr float kLongestPreload = 30.0f;
// At this distance 10 / distance is 0.0001, so after a reset GetCameraFOV gives the range's
// minimum unless the range reaches lower still.
constexpr float kResetTargetDistance = 100000.0f;

float Seconds(Time later, Time earlier) {
  return later.Diff(earlier);
}

// The time a blend still had to run when the frame began: the clock has
// already moved on by the frame's time. A frame's share of what is left
// is then its time over this, so that no blend runs past its goal, however
// long the frame.
float FrameRemaining(Time end, Time now, float deltaT) {
  return Seconds(end, now) + deltaT;
}

// A camera already standing on its goal or target has no direction to it; returning zero instead
// of dividing keeps NaN out of its position.
Vector3 UnitOrZero(const Vector3& v) {
  const float size = v.Size();
  return size > 0.0f ? v * (1.0f / size) : Vector3();
}

// The distance still to go of an inertial move of the total time, with
// the acceleration and the time of speeding up, r seconds before its end.
float InertialRemaining(float accel, float accelTime, float total, float remaining) {
  // The move speeds up for u seconds, cruises at a * u and brakes for u seconds. With a = 4, u = 5
  // and 10 seconds in all there is no cruise: 4 * 25 = 100 m remain at the start and 4 * 25 / 2 =
  // 50 m halfway.
  const float a = accel;
  const float u = accelTime;
  const float elapsed = total - remaining;
  // Braking mirrors speeding up, so the distance depends on the time left alone and reaches zero
  // exactly at the end.
  if (remaining <= u) return a * remaining * remaining / 2.0f;
  if (elapsed >= u) return (remaining - u) * a * u + a * u * u / 2.0f;
  // The length of the whole move, cruise and both ramps, less what speeding up has covered so far.
  return (total - 2.0f * u) * a * u + a * u * u - a * elapsed * elapsed / 2.0f;
}

// An orientation kept under a defaulted name: not written when it is the
// identity, the identity when not found.
LSError SerializeOrientationDef(ParamArchive& archive, const char* name, Matrix3& orientation) {
  if (archive.IsSaving() && orientation == kIdentityMatrix3) return LSOK;
  // Only the first pass of a load sets the identity; a later one leaves what the camera has by
  // then.
  if (archive.IsLoading() && !archive.Exists(name)) {
    if (archive.GetPass() == 1) orientation = kIdentityMatrix3;
    return LSOK;
  }
  return archive.SerializeOrientation(name, orientation, 1);
}

LSError SerializeTarget(ParamArchive& archive, const char* link, const char* point,
                        CameraTarget& target) {
  if (const LSError e = SerializeLink(archive, link, target.object); e != LSOK) return e;
  return SerializeWithDefault(archive, point, target.position, Vector3());
}

}  // namespace

CameraVehicle::CameraVehicle(EntityType* type) : CameraHolder(type) {}

Time CameraVehicle::Now() const {
  return CurrentEntityWorld().GetGameTime();
}

// The flag is read when a position is committed, so a move under way keeps its form. A null text
// goes straight to the holder.
bool CameraVehicle::Command(const char* text) {
  if (text != nullptr && StrICmp(text, "inertia on") == 0) {
    inertia_ = true;
    return true;
  }
  if (text != nullptr && StrICmp(text, "inertia off") == 0) {
    inertia_ = false;
    return true;
  }
  return CameraHolder::Command(text);
}

void CameraVehicle::SetCameraTargetPosition(const Vector3& position) {
  // The live set follows without its flag, the point being in use already:
  // the script's target and positions relative to it are this point's.
  setPars_.target.SetPosition(position);
  target_.SetPosition(position);
  // Without an old target CurrentTargetPoint returns the new point at once, even while an earlier
  // target commit still has time to run.
  oldTarget_.Clear();
  lastTgtPos_ = position;
}

// Leaves setPars_ alone, so a script target not yet committed still comes in with the next commit.
void CameraVehicle::ResetTarget() {
  const ObjectVisualState& state = GetVisualState();
  const Vector3 ahead =
      state.Position() + state.Transform().orientation.Direction() * kResetTargetDistance;
  target_.SetPosition(ahead);
  oldTarget_.Clear();
  lastTgtPos_ = ahead;
}

Matrix3 CameraVehicle::ReferenceFrame() const {
  // Directions are taken in the frame of the camera's hierarchy parent, so
  // that a committed direction is reached and then held; a camera without
  // a parent takes them in the world's.
  const Entity* const parent = HierParent();
  return parent != nullptr ? parent->GetVisualState().Transform().orientation : kIdentityMatrix3;
}

void CameraVehicle::CommitPosition(float time, Time end) {
  const Vector3 wanted = setPars_.position;
  // The jump is measured from the last committed destination, not from where the camera is now; a
  // cut needs more than 5 m between the two.
  if (time <= 0.0f && (wanted - movePos_).SquaredSize() > kCutDistanceSquared)
    CurrentEntityWorld().OnCameraCut();
  movePos_ = wanted;
  set_.position = false;
  movePosTime_ = end;
  // accelTime_ still holds the zero that Commit wrote, which makes StepMove go linearly.
  if (!inertia_ || time <= 0.0f) return;
  const float distance = (GetVisualState().Position() - movePos_).Size();
  // Speeding up for half the time and braking for the other half covers accel * time * time / 4.
  // For 100 m in 10 seconds accel_ is 4, root 0 and accelTime_ 5. The floor of 0.001 takes over
  // for tiny distances: root is then positive, the ramps get shorter and a cruise fits between
  // them.
  accel_ = std::max(0.001f, 4.0f * distance / (time * time));
  const float root = time * time - 4.0f * distance / accel_;
  // Rounding can leave root just below zero, where a square root would give NaN; half the time is
  // the limit it stands for.
  accelTime_ = root >= 0.0f ? (time - std::sqrt(root)) / 2.0f : time / 2.0f;
}

void CameraVehicle::CommitDirection(float time, Time end) {
  const Vector3 direction = ReferenceFrame() * setPars_.direction;
  wantedOrient_.SetDirectionAndUp(direction, kWorldUp);
  set_.direction = false;
  orientationTime_ = end;
  // A turn of no time is over at once; its rate is never used.
  orientTimeMult_ = time > 0.0f ? 1.0f / time : 0.0f;
}

void CameraVehicle::CommitFovRange(float time, Time end) {
  // Only the minimum is compared, and with the former goal rather than the value a blend has
  // reached.
  if (time <= 0.0f && std::abs(setPars_.fovMin - minFovT_) > kFovJump)
    CurrentEntityWorld().ClearSceneDrawObjects();
  minMaxFovTime_ = end;
  minFovT_ = setPars_.fovMin;
  maxFovT_ = setPars_.fovMax;
  set_.fovRange = false;
}

// A setting without its flag keeps the goal and end time of its earlier commit, so several commits
// can run side by side.
void CameraVehicle::Commit(float time) {
  const Time now = Now();
  const Time end = now.AddSeconds(time);
  startTime_ = now;
  // Has to come before CommitPosition, which sets both again for an inertial move. A commit
  // without a new position lets an inertial move under way finish linearly.
  accel_ = 0.001f;
  accelTime_ = 0.0f;
  if (set_.position) CommitPosition(time, end);
  if (set_.direction) CommitDirection(time, end);
  if (set_.target) {
    // The blend starts from the target committed before, which must be saved before target_ is
    // overwritten.
    oldTarget_ = target_;
    target_ = setPars_.target;
    targetTime_ = end;
    oldTargetTime_ = now;
    set_.target = false;
  }
  if (set_.fovRange) CommitFovRange(time, end);
  if (set_.focus) {
    focusTime_ = end;
    focusBlurT_ = setPars_.focusBlur;
    focusDistanceT_ = setPars_.focusDistance;
    set_.focus = false;
  }
  // The latest end counts: a commit of 1 second made during one of 10 does not make IsCommitted
  // true early.
  timeCommitted_ = std::max(timeCommitted_, end);
  // The end times just set are already reached, so outside manual mode the step lands on the new
  // goals within this call. Zoom and focus blends still running stay put, as the frame time is 0.
  if (time <= 0.0f) Step(0.0f);
}

void CameraVehicle::CommitPrepared(float time) {
  TakePrepared();
  Commit(time);
  // Loading ahead ends no later than the commit; this can shorten the wait but not prolong it.
  preloadTimeout_ = std::min(preloadTimeout_, Now().AddSeconds(time));
}

// The position and target to load for come from the prepared settings if given, else from set ones
// not yet committed, else from the camera as it stands. The field of view falls back to 1.
void CameraVehicle::PreloadPrepared(float timeout) {
  const ObjectVisualState& state = GetVisualState();
  const Vector3 position = prep_.position  ? preparedPars_.position
                           : set_.position ? setPars_.position
                                           : state.Position();
  Vector3 direction = state.Transform().orientation.Direction();
  if (prep_.target) {
    direction = preparedPars_.target.Point() - position;
  } else if (set_.target) {
    direction = setPars_.target.Point() - position;
  }
  const float fov = prep_.fov ? preparedPars_.fov : set_.fov ? setPars_.fov : 1.0f;
  // The negated comparison catches NaN along with zero and negative timeouts.
  if (!(timeout > 0.0f) || timeout > kLongestPreload) timeout = kLongestPreload;
  preloadTimeout_ = Now().AddSeconds(timeout);
  preloadPos_ = position;
  preloadDir_ = direction;
  preloadFov_ = fov;
  preloadDone_ = false;
}

bool CameraVehicle::IsCommitted() const {
  return Now() >= timeCommitted_;
}

Vector3 CameraVehicle::CurrentTargetPoint() const {
  if (Manual()) return target_.Point();
  // The order of these tests matters: without an old target there is nothing to blend from, and
  // with only an old one the view stays on it whatever the time.
  if (!oldTarget_.IsGiven()) return target_.Point();
  if (!target_.IsGiven()) return oldTarget_.Point();
  const Time now = Now();
  if (now >= targetTime_) return target_.Point();
  const Vector3 camera = GetVisualState().Position();
  const Vector3 a = oldTarget_.Point() - camera;
  const Vector3 b = target_.Point() - camera;
  const float w =
      oldTargetTime_ < targetTime_
          ? std::clamp(Seconds(now, oldTargetTime_) / Seconds(targetTime_, oldTargetTime_), 0.0f,
                       1.0f)
          : 1.0f;
  // The blended direction is not made unit again: the view swings along
  // the chord between the two.
  const Vector3 direction = UnitOrZero(a) * (1.0f - w) + UnitOrZero(b) * w;
  // Direction and distance are blended apart. Halfway between points 10 m and 30 m away at a right
  // angle, the direction is about 0.71 long and the mean distance 20 m, so the result lies about
  // 14 m from the camera.
  return camera + direction * (a.Size() * (1.0f - w) + b.Size() * w);
}

void CameraVehicle::LookAt(const Vector3& point) {
  const Vector3 direction = point - GetVisualState().Position();
  // A camera standing on the point keeps its orientation.
  if (direction.SquaredSize() <= 0.0f) return;
  Matrix4 transform = GetVisualState().Transform();
  transform.orientation.SetDirectionAndUp(direction, kWorldUp);
  Move(transform);
}

float CameraVehicle::GetCameraFOV() {
  const Vector3 point = CurrentTargetPoint();
  // When the target is gone the last point stays, and the camera goes on looking there.
  if (point.SquaredSize() >= 0.5f) lastTgtPos_ = point;
  if (CameraTarget::IsPoint(lastTgtPos_)) {
    LookAt(lastTgtPos_);
    const float distance = (lastTgtPos_ - GetVisualState().Position()).Size();
    // In a range of 0.2 to 0.7, a target 20 m away gives 0.5, one at 5 m gives 2 and so 0.7, one
    // at 100 m gives 0.1 and so 0.2.
    lastFov_ = std::min(maxFov_, std::max(minFov_, 10.0f / distance));
  }
  return lastFov_;
}

void CameraVehicle::GetCameraFocus(float& distance, float& blur) const {
  blur = focusBlur_;
  if (focusDistance_ >= 0.0f) {
    distance = focusDistance_;
    return;
  }
  const Vector3 position = GetVisualState().Position();
  distance = CurrentEntityWorld().AutoFocusDistance(position, CurrentTargetPoint() - position);
}

// Asks again on each step before the timeout, even after a yes. Past it the view counts as loaded
// whatever the answer was, so a wait on IsPreloaded comes to an end.
void CameraVehicle::StepPreload() {
  if (Now() < preloadTimeout_) {
    preloadDone_ = CurrentEntityWorld().PreloadView(preloadPos_, preloadDir_, preloadFov_);
  } else {
    preloadDone_ = true;
  }
}

void CameraVehicle::StepMove(float deltaT, Time now) {
  if (!CameraTarget::IsPoint(movePos_)) return;
  Matrix4 transform = GetVisualState().Transform();
  // Once the time is up, each step puts the camera back on the goal, so a move made by other means
  // does not last.
  if (now >= movePosTime_) {
    transform.position = movePos_;
    Move(transform);
    SetSpeed(Vector3());
    SetModelSpeed(Vector3());
    return;
  }
  const Vector3 toGo = movePos_ - transform.position;
  const float total = Seconds(movePosTime_, startTime_);
  const float remaining = Seconds(movePosTime_, now);
  if (accelTime_ > 0.0f && total > 0.0f) {
    const float distance = InertialRemaining(accel_, accelTime_, total, remaining);
    // Placed backwards from the goal by formula, so rounding does not add up from frame to frame.
    transform.position = movePos_ - UnitOrZero(toGo) * distance;
  } else {
    // With 10 m to go, 0.9 seconds left and a frame of 0.1, the speed is 10 m/s; the frame covers
    // 1 m and leaves 9 m for 0.9 seconds.
    const Vector3 velocity = toGo * (1.0f / FrameRemaining(movePosTime_, now, deltaT));
    SetSpeed(velocity);
    transform.position = transform.position + velocity * deltaT;
  }
  Move(transform);
}

void CameraVehicle::StepTurn(Time now) {
  const Matrix3 frame = ReferenceFrame();
  // Read after StepMove, so that the Move below keeps the new place.
  Matrix4 transform = GetVisualState().Transform();
  if (now < orientationTime_) {
    Quaternion from = QuaternionFromMatrix(transform.orientation);
    const Quaternion to = QuaternionFromMatrix(wantedOrient_);
    // The share of the turn's time still left. With 0.5 of 2 seconds left it is 0.25: the present
    // orientation weighs a quarter, the goal three quarters.
    const float h = std::clamp(Seconds(orientationTime_, now) * orientTimeMult_, 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation; matching signs makes the blend take the
    // shorter way round.
    if (to.Dot(from) < 0.0f) from = -from;
    const Quaternion q = (to + (from + -to) * h).Normalize();
    Matrix3 turned;
    turned.SetFromQuaternion(q);
    transform.orientation.SetDirectionAndUp(frame * turned.Direction(), turned.Up());
  } else {
    transform.orientation.SetDirectionAndUp(frame * wantedOrient_.Direction(),
                                            frame * wantedOrient_.Up());
  }
  Move(transform);
}

void CameraVehicle::StepFovRange(float deltaT, Time now) {
  // A negative goal, as before the first committed range, leaves the current range alone.
  if (minFovT_ < 0.0f) return;
  if (now < minMaxFovTime_) {
    const float m = std::min(1.0f, deltaT / FrameRemaining(minMaxFovTime_, now, deltaT));
    minFov_ += (minFovT_ - minFov_) * m;
    maxFov_ += (maxFovT_ - maxFov_) * m;
    return;
  }
  minFov_ = minFovT_;
  maxFov_ = maxFovT_;
}

void CameraVehicle::StepFocus(float deltaT, Time now) {
  if (now < focusTime_) {
    const float m = std::min(1.0f, deltaT / FrameRemaining(focusTime_, now, deltaT));
    // A negative distance means automatic focus, so a blend from -1 to a set distance stays
    // automatic until it passes zero.
    focusDistance_ += (focusDistanceT_ - focusDistance_) * m;
    focusBlur_ += (focusBlurT_ - focusBlur_) * m;
    return;
  }
  focusDistance_ = focusDistanceT_;
  focusBlur_ = focusBlurT_;
}

void CameraVehicle::Step(float deltaT) {
  StepPreload();
  // Preloading goes on in manual mode while the rest waits. The clock does not, so goals whose
  // time ran out meanwhile apply at once on the next step outside it.
  if (Manual()) return;
  const Time now = Now();
  StepMove(deltaT, now);
  StepTurn(now);
  StepFovRange(deltaT, now);
  StepFocus(deltaT, now);
}

void CameraVehicle::Simulate(float deltaT, int32_t listIndex) {
  Step(deltaT);
  Entity::Simulate(deltaT, listIndex);
}

LSError CameraVehicle::Serialize(ParamArchive& archive) {
  if (const LSError e = CameraHolder::Serialize(archive); e != LSOK) return e;
  // The two targets are kept apart, so that a load recovers both.
  if (const LSError e = SerializeTarget(archive, "target", "pos", target_); e != LSOK) return e;
  if (const LSError e = SerializeTarget(archive, "oldTarget", "oldPos", oldTarget_); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "movePos", movePos_, Vector3()); e != LSOK)
    return e;
  if (const LSError e = SerializeOrientationDef(archive, "wantedOrient", wantedOrient_); e != LSOK)
    return e;
  struct FloatKey {
    const char* name;
    float CameraVehicle::*field;
  };
  // The shared default is not the starting value of each field: minFov_ starts at 0.7 and
  // focusDistance_ at -1.
  static constexpr FloatKey kFovAndFocus[] = {
      {"minFovT", &CameraVehicle::minFovT_},
      {"maxFovT", &CameraVehicle::maxFovT_},
      {"focusBlurT", &CameraVehicle::focusBlurT_},
      {"focusDistanceT", &CameraVehicle::focusDistanceT_},
      {"minFov", &CameraVehicle::minFov_},
      {"maxFov", &CameraVehicle::maxFov_},
      {"focusBlur", &CameraVehicle::focusBlur_},
      {"focusDistance", &CameraVehicle::focusDistance_},
  };
  for (const FloatKey& key : kFovAndFocus) {
    if (const LSError e = SerializeWithDefault(archive, key.name, this->*key.field, 0.0f);
        e != LSOK)
      return e;
  }
  struct TimeKey {
    const char* name;
    Time CameraVehicle::*field;
    Time defaultValue;
  };
  // These defaults equal the members' initial values; keep the two in step.
  static constexpr TimeKey kTimes[] = {
      {"oldTargetTime", &CameraVehicle::oldTargetTime_, kNever},
      {"targetTime", &CameraVehicle::targetTime_, kNever},
      {"movePosTime", &CameraVehicle::movePosTime_, kNever},
      {"orientationTime", &CameraVehicle::orientationTime_, Time(0)},
      {"minMaxFovTime", &CameraVehicle::minMaxFovTime_, kNever},
      {"focusTime", &CameraVehicle::focusTime_, kNever},
      {"timeCommitted", &CameraVehicle::timeCommitted_, kLongAgo},
      {"startTime", &CameraVehicle::startTime_, Time(0)},
  };
  for (const TimeKey& key : kTimes) {
    if (const LSError e =
            SerializeWithDefault(archive, key.name, this->*key.field, key.defaultValue);
        e != LSOK) {
      return e;
    }
  }
  if (const LSError e = SerializeWithDefault(archive, "preloadPos", preloadPos_, Vector3());
      e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "preloadDir", preloadDir_, Vector3());
      e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "preloadFov", preloadFov_, 0.0f); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "preloadTimeout", preloadTimeout_, kLongAgo);
      e != LSOK) {
    return e;
  }
  if (const LSError e = SerializeWithDefault(archive, "preloadDone", preloadDone_, true); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "lastFov", lastFov_, 0.0f); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "lastTgtPos", lastTgtPos_, Vector3());
      e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "accel", accel_, 0.0f); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "accelTime", accelTime_, 0.0f); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "inertia", inertia_, false); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "crossHairs", crossHairs_, true, 0);
      e != LSOK)
    return e;
  return SerializeWithDefault(archive, "orientTimeMult", orientTimeMult_, 0.0f);
}

Object* MakeCameraVehicle(EntityType& type, bool, const CreationRecord&) {
  return new CameraVehicle(&type);
}
