#pragma once
// Script cameras: entities that carry the parameters of a camera a script
// drives (a place, a direction, a field of view with its automatic-zoom
// range, a focus and a target) in two sets, the live one a commit applies
// and a prepared one a later commit copies over it. The holder only keeps
// them; the scripted camera, the construction camera and the bird act on
// them. Each parameter has a flag per set saying it was given since the
// last commit.

#include <cstdint>

#include "config/serialize_class.h"
#include "core/math/vector3.h"
#include "entities/entity.h"
#include "objects/object_link.h"

class CameraConstruct;
class CameraVehicle;

// Where a camera looks: an object (the link set, the position zero) or a
// point (the link null). A point whose squared length is not above 0.5
// counts as none.
struct CameraTarget {
  ObjectLink object;
  Vector3 position;

  // The object looked at; null for a point, for none and once it is gone.
  Object* TargetObject() const { return object.Get(); }
  void SetObject(Object* target) {
    object = ObjectLink(target);
    position = Vector3();
  }
  void SetPosition(const Vector3& point) {
    object = ObjectLink();
    position = point;
  }
  void Clear() { SetPosition(Vector3()); }
  // The object's place when it still exists, else the stored point when it
  // counts; (0, 0, 0) for none.
  Vector3 Point() const;
  bool IsGiven() const { return TargetObject() != nullptr || IsPoint(position); }
  static bool IsPoint(const Vector3& point) { return point.SquaredSize() > 0.5f; }
};

class CameraHolder : public Entity {
 public:
  // One set of camera parameters, archived as "camPos", "camDir",
  // "camFov", "camFovMin", "camFovMax", "camFocusDistance" and
  // "camFocusBlur"; the target is not archived.
  struct Pars final : SerializeClass {
    Vector3 position;
    Vector3 direction{0.0f, 0.0f, 1.0f};
    float fov = 0.7f;
    float fovMin = 1.5f;
    float fovMax = 0.07f;
    float focusDistance = -1.0f;  // negative: automatic focus
    float focusBlur = 1.0f;
    CameraTarget target;
    LSError Serialize(ParamArchive& archive) override;
  };
  // Which parameters of a set were given since the last commit; all but
  // the target flag are archived.
  struct Set final : SerializeClass {
    bool position = false;
    bool direction = false;
    bool fov = false;
    bool fovRange = false;
    bool target = false;
    bool focus = false;
    LSError Serialize(ParamArchive& archive) override;
  };

  explicit CameraHolder(EntityType* type);

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::CameraHolder || Entity::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(CameraHolder); }
  // The two moving cameras' own class tests; null for every other holder.
  virtual CameraConstruct* AsConstructionCamera() { return nullptr; }
  virtual CameraVehicle* AsScriptedCamera() { return nullptr; }

  // The live set. A field of view set alone is also its range.
  void SetCameraPosition(const Vector3& position);
  void SetCameraDirection(const Vector3& direction);
  void SetCameraFov(float fov);
  void SetCameraFovRange(float fovMin, float fovMax);
  void SetCameraFocus(float distance, float blur);
  // A point target; the scripted camera takes it at once.
  virtual void SetCameraTargetPosition(const Vector3& position);
  void SetCameraTargetObject(Object* target);
  // The prepared set. A prepared field of view sets the live range.
  void PrepareCameraPosition(const Vector3& position);
  void PrepareCameraFov(float fov);
  void PrepareCameraFovRange(float fovMin, float fovMax);
  void PrepareCameraFocus(float distance, float blur);
  void PrepareCameraTargetPosition(const Vector3& position);
  void PrepareCameraTargetObject(Object* target);
  const Pars& SetParameters() const { return setPars_; }
  const Pars& PreparedParameters() const { return preparedPars_; }
  const Set& GivenParameters() const { return set_; }
  const Set& PreparedGiven() const { return prep_; }

  // A camera command, its text compared without case; false for a text the
  // camera does not know (nothing changes then). Every holder knows
  // "manual on/off", "comfy on/off" and "mouse move on/off".
  virtual bool Command(const char* text);
  void SetManual(bool manual) { manual_ = manual; }
  bool Manual() const { return manual_; }
  void SetComfy(bool comfy) { comfy_ = comfy; }
  bool Comfy() const { return comfy_; }
  void SetMouseMoveDisabled(bool disabled) { mouseMoveDisabled_ = disabled; }
  bool MouseMoveDisabled() const { return mouseMoveDisabled_; }
  // Degrees in, radians kept.
  void SetBank(float degrees);
  float Bank() const { return bank_; }
  // The object the orbit control circles; a tracked link, so that a
  // deleted object is never circled.
  void SetOrbitTarget(Object* target) { orbitTarget_ = ObjectLink(target); }
  Object* OrbitTarget() const { return orbitTarget_.Get(); }

  // The move to the live or the prepared set over a time in seconds (0 or
  // less: at once). The base holder (the bird's) has no commit.
  virtual void Commit(float time) {}
  virtual void CommitPrepared(float time) {}
  // The scene around the prepared view loaded ahead, with a time-out.
  virtual void PreloadPrepared(float timeout) {}
  // Whether the last commit has run its time; the base is always there.
  virtual bool IsCommitted() const { return true; }
  virtual bool IsPreloaded() const { return true; }
  // The object the camera looks at now; the base has none.
  virtual Object* GetTargetObject() const { return nullptr; }

  // The object of the live target (null for a point or none).
  Object* TargetObject() const { return setPars_.target.TargetObject(); }

  // The Entity's archive, "manual", then "setPars", "preparedPars", "set"
  // and "prep".
  LSError Serialize(ParamArchive& archive) override;

 protected:
  // The manual and orbit controls' state.
  bool lookCompensation_ = true;
  float speedFactor_ = 1.0f;
  bool hadInputFocus_ = true;
  float orbitYaw_ = 0.0f;
  float orbitPitch_ = 0.0f;
  float orbitDistance_ = 1.0f;
  ObjectLink orbitTarget_;

  Pars setPars_;
  Pars preparedPars_;
  Set set_;
  Set prep_;

  // Every prepared parameter becomes the live one to commit, and is no
  // longer prepared.
  void TakePrepared();

 private:
  bool manual_ = false;
  bool comfy_ = false;
  bool mouseMoveDisabled_ = true;
  float bank_ = 0.0f;
};

// The holder behind a world object; null for any other object.
CameraHolder* AsCameraHolder(Object* object);

// The "camera" and "camconstruct" simulations' factories.
Object* MakeCameraVehicle(EntityType& type, bool flag, const CreationRecord& record);
Object* MakeCameraConstruct(EntityType& type, bool flag, const CreationRecord& record);
