#pragma once
// The limits and offsets of the native first- and third-person cameras, as
// a configuration class gives them, and the two native cameras.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/math/matrix4.h"
#include "game/characters/player/vorn_player_camera.h"

class ParamEntry;

class VornPlayerCameraProfile {
 public:
  // The animation system's index of a bone name, -1 when it has none.
  using BoneIndexOf = std::function<int32_t(std::string_view)>;

  explicit VornPlayerCameraProfile(int32_t cameraId) : cameraId_(cameraId) {}
  virtual ~VornPlayerCameraProfile() = default;

  // False, with a line naming the class and key, when "localOffset",
  // "globalOffset" or "viewOffset" is not an array of three numbers.
  virtual bool Load(const ParamEntry& cls, const BoneIndexOf& boneIndexOf);

  const std::string& Name() const { return name_; }
  const std::string& BoneName() const { return boneName_; }
  int32_t BoneIndex() const { return boneIndex_; }
  int32_t CameraId() const { return cameraId_; }
  const Vector3& LocalOffset() const { return localOffset_; }
  const Vector3& GlobalOffset() const { return globalOffset_; }
  const Vector3& ViewOffset() const { return viewOffset_; }
  // Radians.
  float AngleDown() const { return angleDown_; }
  float AngleUp() const { return angleUp_; }
  float AngleLeft() const { return angleLeft_; }
  float AngleRight() const { return angleRight_; }

 protected:
  // The array of three under the key into the vector, non-finite numbers
  // as 0; false (said) when the key is not such an array.
  bool ReadOffset(const ParamEntry& cls, const char* key, Vector3& offset) const;

 private:
  std::string name_;
  std::string boneName_;
  Vector3 localOffset_;
  Vector3 globalOffset_;
  Vector3 viewOffset_;
  float angleDown_ = 0.0f;
  float angleUp_ = 0.0f;
  float angleLeft_ = 0.0f;
  float angleRight_ = 0.0f;
  int32_t boneIndex_ = -1;
  int32_t cameraId_;
};

class VornPlayerCameraProfile_Cam1st final : public VornPlayerCameraProfile {
 public:
  using VornPlayerCameraProfile::VornPlayerCameraProfile;
};

class VornPlayerCameraProfile_Cam3rd final : public VornPlayerCameraProfile {
 public:
  static constexpr float kDefaultShoulderSwitchTime = 0.3f;

  using VornPlayerCameraProfile::VornPlayerCameraProfile;

  bool Load(const ParamEntry& cls, const BoneIndexOf& boneIndexOf) override;

  // Distance behind the pivot by pitch (radians).
  const VornPlayerCameraCurve& DistanceTable() const { return distanceTable_; }
  const Vector3& LeftShoulderOffset() const { return leftShoulder_; }
  const Vector3& RightShoulderOffset() const { return rightShoulder_; }
  float ShoulderSwitchTime() const { return shoulderSwitchTime_; }

 private:
  void ReadDistanceTable(const ParamEntry& cls);

  VornPlayerCameraCurve distanceTable_;
  Vector3 leftShoulder_;
  Vector3 rightShoulder_;
  float shoulderSwitchTime_ = kDefaultShoulderSwitchTime;
};

// What a native camera reads of its character at every update.
class VornPlayerCameraSubject {
 public:
  virtual ~VornPlayerCameraSubject() = default;
  // Radians of this frame.
  virtual float AimPitchChange() const = 0;
  virtual float AimYawChange() const = 0;
  virtual bool FreeLook() const = 0;
  // The bone's transform in the character's model space.
  virtual Matrix4 BoneTransform(int32_t bone) const = 0;
};

class VornPlayerCamera_Cam1st : public VornPlayerCamera {
 public:
  // The profile and the subject outlive the camera.
  VornPlayerCamera_Cam1st(const VornPlayerCameraProfile& profile, const VornPlayerCameraSubject& subject)
      : VornPlayerCamera(profile.CameraId()), profile_(profile), subject_(subject) {}

  // Takes the previous camera's pitch.
  void OnActivate(const VornPlayerCamera* previous, const SCameraResult& current) override;
  void OnUpdate(float dt, SCameraResult& result) override;
  std::array<float, 3> GetBaseAngles() const override { return {pitch_, yaw_, 0.0f}; }

  float Pitch() const { return pitch_; }
  float Yaw() const { return yaw_; }
  void SetAngles(float pitch, float yaw) {
    pitch_ = pitch;
    yaw_ = yaw;
  }

 protected:
  // Pivot, angles and orientation; the view offset is added by the caller
  // once the kind has placed the camera.
  void UpdatePivotAndAngles(SCameraResult& result);
  void ApplyViewOffset(SCameraResult& result) const;
  const VornPlayerCameraProfile& Profile() const { return profile_; }

 private:
  const VornPlayerCameraProfile& profile_;
  const VornPlayerCameraSubject& subject_;
  float pitch_ = 0.0f;
  float yaw_ = 0.0f;
};

class VornPlayerCamera_Cam3rd final : public VornPlayerCamera_Cam1st {
 public:
  VornPlayerCamera_Cam3rd(const VornPlayerCameraProfile_Cam3rd& profile, const VornPlayerCameraSubject& subject)
      : VornPlayerCamera_Cam1st(profile, subject), profile3rd_(profile) {}

  // Takes the previous camera's pitch and yaw.
  void OnActivate(const VornPlayerCamera* previous, const SCameraResult& current) override;
  // The distance from the pitch goes into the result's distance, so that
  // the camera behind the pivot can be pulled in front of what is between.
  void OnUpdate(float dt, SCameraResult& result) override;

  // -1 left to +1 right.
  float ShoulderPosition() const { return shoulderPosition_; }
  float ShoulderTarget() const { return shoulderTarget_; }
  void SetShoulderTarget(float target) { shoulderTarget_ = target; }

 private:
  const VornPlayerCameraProfile_Cam3rd& profile3rd_;
  float shoulderTarget_ = 1.0f;
  float shoulderPosition_ = 1.0f;
};
