/*
 * Reads camera profiles from config classes and runs the first-person and third-person cameras on
 * them. Loading turns angles into radians and gives failed offsets a zero value. Each update
 * places a pivot, adds the aim change to the pitch kept from the last update, and sets the
 * orientation; the third-person camera then adds a distance and a shoulder offset, and the view
 * offset comes last in both. On activation a camera takes over angles from the one before it, so
 * the view does not jump.
 */
#include "game/characters/player/vorn_player_camera_profile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/float_readers.h"
#include "src/system/engine_log.h"

namespace {

constexpr uint32_t kCameraProfileLogChannel = 1;
constexpr float kCameraDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

float CameraProfileFinite(float value) { return std::isfinite(value) ? value : 0.0f; }

// A number under the key, in degrees within a full turn either way, as
// radians; any other value gives the default and a line naming it.
float CameraProfileAngle(const ParamEntry& cls, const char* key, float defaultDegrees) {
  // The default and the limits are in degrees, so the conversion comes last: 85 becomes about
  // 1.4835.
  return FloatWithin(cls, key, defaultDegrees, -360.0f, 360.0f) * kCameraDegreesToRadians;
}

// A missing key, a single value and a class all give an empty pointer, so callers need one test.
ParamEntryPtr CameraProfileArray(const ParamEntry& cls, const char* key) {
  ParamEntryPtr found = cls.FindEntry(key);
  if (found && found->IsArray()) return found;
  return {};
}

// A profile may give its limits the wrong way round; the lower one wins
// then, where std::clamp would be undefined.
float ClampCameraAngle(float angle, float lowest, float highest) { return std::max(lowest, std::min(angle, highest)); }

}  // namespace

bool VornPlayerCameraProfile::Load(const ParamEntry& cls, const BoneIndexOf& boneIndexOf) {
  name_ = cls.GetName().CStr();
  angleDown_ = CameraProfileAngle(cls, "angleDown", -85.0f);
  angleUp_ = CameraProfileAngle(cls, "angleUp", 85.0f);
  angleLeft_ = CameraProfileAngle(cls, "angleLeft", -180.0f);
  angleRight_ = CameraProfileAngle(cls, "angleRight", 180.0f);
  boneName_.clear();
  if (const ParamEntryPtr bone = cls.FindEntry("bone"); bone && !bone->IsClass() && !bone->IsArray())
    boneName_ = bone->GetValueString().CStr();
  // -1 stands for no bone; the pivot then starts at the origin of the character's space.
  boneIndex_ = boneName_.empty() || !boneIndexOf ? -1 : boneIndexOf(boneName_);
  // Each result is stored before they are combined: joined directly with &&, a failed read would
  // skip the later ones and leave their offsets unset by this load.
  const bool local = ReadOffset(cls, "localOffset", localOffset_);
  const bool global = ReadOffset(cls, "globalOffset", globalOffset_);
  const bool view = ReadOffset(cls, "viewOffset", viewOffset_);
  return local && global && view;
}

bool VornPlayerCameraProfile::ReadOffset(const ParamEntry& cls, const char* key, Vector3& offset) const {
  const ParamEntryPtr array = CameraProfileArray(cls, key);
  if (!array || array->GetSize() != 3) {
    zrn::EngineLog(zrn::kLogError, kCameraProfileLogChannel, "Camera profile %s: \"%s\" must be an array of three",
                   name_.c_str(), key);
    // Zeroed so that a failed reload does not keep the offset of an earlier one.
    offset = {};
    return false;
  }
  float values[3] = {};
  array->GetItemFloats(values, 3);
  offset = {CameraProfileFinite(values[0]), CameraProfileFinite(values[1]), CameraProfileFinite(values[2])};
  return true;
}

bool VornPlayerCameraProfile_Cam3rd::Load(const ParamEntry& cls, const BoneIndexOf& boneIndexOf) {
  // The base goes first because it sets name_, which the error lines of ReadOffset print.
  const bool base = VornPlayerCameraProfile::Load(cls, boneIndexOf);
  ReadDistanceTable(cls);
  const bool left = ReadOffset(cls, "offsetL", leftShoulder_);
  const bool right = ReadOffset(cls, "offsetR", rightShoulder_);
  shoulderSwitchTime_ = kDefaultShoulderSwitchTime;
  if (const ParamEntryPtr time = cls.FindEntry("offsetLRTime"); time && !time->IsClass() && !time->IsArray())
    shoulderSwitchTime_ = CameraProfileFinite(time->GetFloat());
  return base && left && right;
}

void VornPlayerCameraProfile_Cam3rd::ReadDistanceTable(const ParamEntry& cls) {
  // Emptied first: on every early return the count is 0, and Lookup then answers kEmptyValue, a
  // distance of 2.
  distanceTable_ = {};
  const ParamEntryPtr angles = CameraProfileArray(cls, "distanceUDAngles");
  const ParamEntryPtr distances = CameraProfileArray(cls, "distanceUD");
  if (!angles || !distances) return;
  const int32_t size = angles->GetSize();
  // At most 15 knots pass, one fewer than the arrays hold. Two empty arrays pass as well and leave
  // the table empty.
  if (size != distances->GetSize() || size >= VornPlayerCameraCurve::kMaxKnots || size < 0) {
    zrn::EngineLog(zrn::kLogError, kCameraProfileLogChannel,
                   "distanceUDAngles && distanceUD must have same cardinality and must be below %d",
                   VornPlayerCameraCurve::kMaxKnots);
    return;
  }
  angles->GetItemFloats(distanceTable_.x.data(), size);
  distances->GetItemFloats(distanceTable_.y.data(), size);
  // Only the angles are converted, since Lookup is given the pitch in radians. The profile must
  // list them in rising order: Lookup stops at the first knot at or above the pitch.
  for (int32_t i = 0; i < size; ++i) {
    distanceTable_.x[i] = CameraProfileFinite(distanceTable_.x[i]) * kCameraDegreesToRadians;
    distanceTable_.y[i] = CameraProfileFinite(distanceTable_.y[i]);
  }
  distanceTable_.count = size;
}

void VornPlayerCamera_Cam1st::OnActivate(const VornPlayerCamera* previous, const SCameraResult&) {
  // Only the pitch is taken over; the yaw stays as this camera last had it.
  if (previous != nullptr) pitch_ = previous->GetBaseAngles()[0];
}

void VornPlayerCamera_Cam1st::UpdatePivotAndAngles(SCameraResult& result) {
  Matrix4 pivot = kIdentityMatrix4;
  if (profile_.BoneIndex() != -1) pivot = subject_.BoneTransform(profile_.BoneIndex());
  // The local offset turns with the bone, while the global one is added along the character's
  // axes.
  pivot.position += pivot.orientation * profile_.LocalOffset() + profile_.GlobalOffset();

  pitch_ = ClampCameraAngle(pitch_ + subject_.AimPitchChange(), profile_.AngleDown(), profile_.AngleUp());
  // Outside free look the yaw falls back towards straight ahead by a tenth per update: 1, 0.9,
  // 0.81.
  if (subject_.FreeLook())
    yaw_ = ClampCameraAngle(yaw_ - subject_.AimYawChange(), profile_.AngleLeft(), profile_.AngleRight());
  else
    yaw_ *= 0.9f;
  // A non-finite change would otherwise stay in the angles for good.
  if (!std::isfinite(pitch_)) pitch_ = 0.0f;
  if (!std::isfinite(yaw_)) yaw_ = 0.0f;

  // Only the pivot's position survives: the next call replaces the bone's orientation, so the
  // bone's turning moves the camera but does not rotate the view.
  result.transform = pivot;
  SetCameraOrientationFromAngles(result.transform, pitch_, yaw_);
}

void VornPlayerCamera_Cam1st::ApplyViewOffset(SCameraResult& result) const {
  ApplyCameraOffset(result.transform, profile_.ViewOffset());
}

void VornPlayerCamera_Cam1st::OnUpdate(float, SCameraResult& result) {
  UpdatePivotAndAngles(result);
  ApplyViewOffset(result);
}

void VornPlayerCamera_Cam3rd::OnActivate(const VornPlayerCamera* previous, const SCameraResult&) {
  if (previous == nullptr) return;
  const std::array<float, 3> angles = previous->GetBaseAngles();
  SetAngles(angles[0], angles[1]);
}

void VornPlayerCamera_Cam3rd::OnUpdate(float dt, SCameraResult& result) {
  UpdatePivotAndAngles(result);
  // Looked up with the pitch just clamped. The distance is only stored here; CameraTransform moves
  // the camera back by it.
  result.distance = profile3rd_.DistanceTable().Lookup(Pitch());

  const float switchTime = profile3rd_.ShoulderSwitchTime();
  // The shoulder position runs from -1 (left) to 1 (right), so a full switch covers 2. With a
  // switch time of 0.4 s and dt 0.1 the step is 0.5, four updates in all; a time of zero or less
  // crosses at once.
  const float step = switchTime > 0.0f ? dt * 2.0f / switchTime : 2.0f;
  // std::clamp needs its lower bound not above its upper one, which a negative step would break;
  // such a step, or a non-finite one, leaves the shoulder where it is.
  if (std::isfinite(step) && step >= 0.0f)
    shoulderPosition_ += std::clamp(shoulderTarget_ - shoulderPosition_, -step, step);
  // Maps -1 to 1 onto 0 to 1 and eases it: position 0.5 gives x = 0.75 and h = 0.84375.
  const float x = std::clamp((shoulderPosition_ + 1.0f) * 0.5f, 0.0f, 1.0f);
  const float h = 3.0f * x * x - 2.0f * x * x * x;
  const Vector3& left = profile3rd_.LeftShoulderOffset();
  // Added without turning by the view, so the shoulder offset stays along the character's axes,
  // unlike the view offset after it.
  result.transform.position += left + (profile3rd_.RightShoulderOffset() - left) * h;
  ApplyViewOffset(result);
}
