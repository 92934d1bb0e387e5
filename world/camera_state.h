#pragma once
// The camera type the World shows each frame: the type asked for, the type
// shown, and the blend or cut that runs between two shown types. The
// camera entity's answers come through `CameraViewSubject`, so the choice
// is made the same way whether a character, a vehicle or nothing holds the
// camera.

#include <cstdint>

enum class WorldCameraType : int32_t { kInternal = 0, kGunner = 1, kExternal = 2, kGroup = 3 };

// The World's camera type fields. With no transition running `old` equals
// `cur` and both progress values are 1.
struct CameraTypeState {
  WorldCameraType type = WorldCameraType::kInternal;
  WorldCameraType cur = WorldCameraType::kInternal;
  WorldCameraType old = WorldCameraType::kInternal;
  float blend = 1.0f;
  float cut = 1.0f;
  bool external = false;

  // The asked type with no transition running.
  void SetType(WorldCameraType newType);
  bool TransitionRuns() const { return cur != old; }
};

// What the camera entity, its commanding brain and that brain's person
// answer. A camera entity that is not an AI entity, or has no brain or no
// person, answers through the `Has...` queries; the rest are asked only
// when they apply.
class CameraViewSubject {
 public:
  virtual ~CameraViewSubject() = default;
  // A brain commands the camera entity.
  virtual bool HasBrain() const = 0;
  // The camera entity is an AI entity (its camera operations apply).
  virtual bool HasEntityAI() const = 0;
  // The brain has a live person.
  virtual bool HasPerson() const = 0;
  virtual bool HasInsideViewModel() const = 0;
  // Textures of the inside view's first level asked for, so it shows at once.
  virtual void TouchInsideViewModel() {}
  virtual bool HasInternalView() const = 0;
  virtual bool IsViewChangeBlocked() const = 0;
  virtual bool ForcesGunnerView(WorldCameraType type) const = 0;
  virtual bool CanBlendCameraTypes(WorldCameraType to, WorldCameraType from) const = 0;
  virtual bool CanCutCameraTypes(WorldCameraType to, WorldCameraType from) const = 0;
  // Progress per second.
  virtual float CameraTypeTransitionSpeed(WorldCameraType to, WorldCameraType from) const = 0;
  virtual void OnCameraTypeProgress(WorldCameraType, WorldCameraType, float) {}
  virtual void OnCameraTypeCut() {}
  virtual void PreloadView(WorldCameraType) {}
  // The person has a zoom state whose optics-refused flag can be set.
  virtual bool HasZoom() const = 0;
  virtual void SetOpticsRefused(bool) {}
};

struct CameraSelectionContext {
  // The difficulty flag "3rdPersonView".
  bool thirdPersonView = true;
  bool cameraEffectRuns = false;
};

// One frame's choice of the shown type and its transition. A null subject
// is a camera with no entity (and so no brain).
void SelectCameraType(CameraTypeState& state, const CameraSelectionContext& context, CameraViewSubject* subject,
                      float deltaT);

// The character left its optics; `subject` may be null (the camera entity
// is not an AI entity). Only an asked GUNNER changes.
void LeaveGunnerView(CameraTypeState& state, const CameraViewSubject* subject);

// The type as shown, preferring the gunner's optics, or the inside view
// then the optics, while a transition runs.
WorldCameraType CameraTypeGunnerFirst(const CameraTypeState& state);
WorldCameraType CameraTypeInternalFirst(const CameraTypeState& state);

// The type whose inside is viewed, by the near and far blend thresholds.
struct InsideViewThresholds {
  float nearBlend = 0.2f;
  float farBlend = 0.8f;
};
WorldCameraType CameraTypeSeenInside(const CameraTypeState& state, const InsideViewThresholds& thresholds = {});
// Whether a shown type looks from the inside (anything but EXTERNAL and GROUP).
bool IsInsideCameraType(WorldCameraType type);

// A switch to another entity farther than 400 m from the previous camera
// entity preloads the landscape around it.
bool SwitchPreloadsAround(float distanceSquared);

// "INTERNAL", "GUNNER", "EXTERNAL", "GROUP" and "CARGO" (as INTERNAL), in
// any case; false for any other name.
bool CameraTypeFromName(const char* name, WorldCameraType& type);

// The view key's switch between inside and outside view: true when the
// view changed; `wasExternal` says the left view was EXTERNAL (the entity
// is told of it then and on every switch to the outside).
struct CameraViewToggle {
  bool switched = false;
  bool notifyEntity = false;
};
CameraViewToggle ToggleCameraView(CameraTypeState& state);
