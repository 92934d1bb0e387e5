/*
 * Stores what scripts ask of a camera and archives it, without moving anything itself. Each setter
 * writes a value and raises its flag, in either the live set or the prepared one. TakePrepared
 * moves the flagged prepared values into the live set, where a derived camera's commit can find
 * them. Values and flags must change together, since a value without its flag does not count as
 * given.
 */
#include "entities/camera_holder.h"

#include <numbers>

#include "config/param_archive.h"
#include "core/strings/c_string.h"
#include "entities/archive_defaults.h"
#include "entities/entity_type.h"

// A target object that has since been deleted gives (0, 0, 0), because SetObject zeroed the
// position. The threshold also rules out points close to the origin: (0.5, 0.5, 0) has a squared
// length of exactly 0.5 and is none, while (1, 0, 0) counts.
Vector3 CameraTarget::Point() const {
  if (const Object* const target = TargetObject()) return target->GetVisualState().Position();
  return IsPoint(position) ? position : Vector3();
}

LSError CameraHolder::Pars::Serialize(ParamArchive& archive) {
  const Vector3 forward(0.0f, 0.0f, 1.0f);
  if (const LSError e = SerializeWithDefault(archive, "camPos", position, Vector3()); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "camDir", direction, forward); e != LSOK)
    return e;
  // The archive default for the field of view and its range is 0, not the 0.7, 1.5 and 0.07 a
  // fresh Pars starts with. The two groups of values are separate, and changing one does not
  // change the other.
  if (const LSError e = SerializeWithDefault(archive, "camFov", fov, 0.0f); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "camFovMin", fovMin, 0.0f); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "camFovMax", fovMax, 0.0f); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "camFocusDistance", focusDistance, -1.0f);
      e != LSOK)
    return e;
  return SerializeWithDefault(archive, "camFocusBlur", focusBlur, 1.0f);
}

// Uses some of the same names as Pars, here for flags; they do not clash because the holder
// archives each set as an object of its own.
LSError CameraHolder::Set::Serialize(ParamArchive& archive) {
  if (const LSError e = SerializeWithDefault(archive, "camPos", position, false); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "camDir", direction, false); e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "camFov", fov, false); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "camFovMinMax", fovRange, false); e != LSOK)
    return e;
  return SerializeWithDefault(archive, "camFocus", focus, false);
}

// A null type is allowed and gives an entity without a shape.
CameraHolder::CameraHolder(EntityType* type)
    : Entity(type != nullptr ? type->GetShape() : nullptr, type, CreationRecord{}) {}

// Only flagged parameters are copied; the other live ones keep their values and flags. The
// prepared values stay behind with their flags lowered, so a second call changes nothing until
// something is prepared again. Direction is absent because no method prepares one.
void CameraHolder::TakePrepared() {
  if (prep_.position) {
    setPars_.position = preparedPars_.position;
    set_.position = true;
    prep_.position = false;
  }
  if (prep_.fov) {
    setPars_.fov = preparedPars_.fov;
    set_.fov = true;
    prep_.fov = false;
  }
  // One flag covers both ends, so they always travel together; the same holds for focus distance
  // and blur.
  if (prep_.fovRange) {
    setPars_.fovMin = preparedPars_.fovMin;
    setPars_.fovMax = preparedPars_.fovMax;
    set_.fovRange = true;
    prep_.fovRange = false;
  }
  if (prep_.focus) {
    setPars_.focusDistance = preparedPars_.focusDistance;
    setPars_.focusBlur = preparedPars_.focusBlur;
    set_.focus = true;
    prep_.focus = false;
  }
  if (prep_.target) {
    setPars_.target = preparedPars_.target;
    set_.target = true;
    prep_.target = false;
  }
}

void CameraHolder::SetCameraPosition(const Vector3& position) {
  setPars_.position = position;
  set_.position = true;
}

void CameraHolder::SetCameraDirection(const Vector3& direction) {
  setPars_.direction = direction;
  set_.direction = true;
}

// Overwrites any range given before: after a range of 0.3 to 0.9, setting 0.5 leaves 0.5 to 0.5.
// To have both, set the range last.
void CameraHolder::SetCameraFov(float fov) {
  setPars_.fov = fov;
  set_.fov = true;
  SetCameraFovRange(fov, fov);
}

void CameraHolder::SetCameraFovRange(float fovMin, float fovMax) {
  setPars_.fovMin = fovMin;
  setPars_.fovMax = fovMax;
  set_.fovRange = true;
}

void CameraHolder::SetCameraFocus(float distance, float blur) {
  setPars_.focusDistance = distance;
  setPars_.focusBlur = blur;
  set_.focus = true;
}

// Replaces an object target, as SetPosition drops the link; the later of the two kinds of call
// wins.
void CameraHolder::SetCameraTargetPosition(const Vector3& position) {
  setPars_.target.SetPosition(position);
  set_.target = true;
}

// Null raises the flag too, so giving no object differs from giving no target at all.
void CameraHolder::SetCameraTargetObject(Object* target) {
  setPars_.target.SetObject(target);
  set_.target = true;
}

void CameraHolder::PrepareCameraPosition(const Vector3& position) {
  preparedPars_.position = position;
  prep_.position = true;
}

// A range prepared separately still wins at the commit, since TakePrepared copies it over the live
// one set here.
void CameraHolder::PrepareCameraFov(float fov) {
  preparedPars_.fov = fov;
  prep_.fov = true;
  // The range a prepared field of view fixes is the live one: the commit
  // of the prepared set then finds it given.
  SetCameraFovRange(fov, fov);
}

void CameraHolder::PrepareCameraFovRange(float fovMin, float fovMax) {
  preparedPars_.fovMin = fovMin;
  preparedPars_.fovMax = fovMax;
  prep_.fovRange = true;
}

void CameraHolder::PrepareCameraFocus(float distance, float blur) {
  preparedPars_.focusDistance = distance;
  preparedPars_.focusBlur = blur;
  prep_.focus = true;
}

void CameraHolder::PrepareCameraTargetPosition(const Vector3& position) {
  preparedPars_.target.SetPosition(position);
  prep_.target = true;
}

void CameraHolder::PrepareCameraTargetObject(Object* target) {
  preparedPars_.target.SetObject(target);
  prep_.target = true;
}

// The angle is not wrapped: 90 becomes about 1.571, and 450 becomes about 7.854.
void CameraHolder::SetBank(float degrees) {
  bank_ = degrees * (std::numbers::pi_v<float> / 180.0f);
}

// Looks the whole text up in a table of setters, so a command with an extra space is unknown. A
// new switch needs only its two rows.
bool CameraHolder::Command(const char* text) {
  struct Mode {
    const char* text;
    void (CameraHolder::*set)(bool);
    bool value;
  };
  // The mouse rows carry inverted values because their setter takes "disabled": "mouse move on"
  // passes false.
  static constexpr Mode kModes[] = {
      {"manual on", &CameraHolder::SetManual, true},
      {"manual off", &CameraHolder::SetManual, false},
      {"comfy on", &CameraHolder::SetComfy, true},
      {"comfy off", &CameraHolder::SetComfy, false},
      {"mouse move on", &CameraHolder::SetMouseMoveDisabled, false},
      {"mouse move off", &CameraHolder::SetMouseMoveDisabled, true},
  };
  if (text == nullptr) return false;
  for (const Mode& mode : kModes) {
    if (StrICmp(text, mode.text) == 0) {
      (this->*mode.set)(mode.value);
      return true;
    }
  }
  return false;
}

// The base goes first and the first error ends the work. Of the control switches only "manual" is
// written here; comfy mode, mouse movement, bank and the orbit state are not.
LSError CameraHolder::Serialize(ParamArchive& archive) {
  if (const LSError e = Entity::Serialize(archive); e != LSOK) return e;
  if (const LSError e = SerializeWithDefault(archive, "manual", manual_, false); e != LSOK)
    return e;
  if (const LSError e = archive.SerializeObjectDef("setPars", setPars_, 1); e != LSOK) return e;
  if (const LSError e = archive.SerializeObjectDef("preparedPars", preparedPars_, 1); e != LSOK)
    return e;
  if (const LSError e = archive.SerializeObjectDef("set", set_, 1); e != LSOK) return e;
  return archive.SerializeObjectDef("prep", prep_, 1);
}

// A null result of the class test passes through the cast as null, so callers must check for it.
CameraHolder* AsCameraHolder(Object* object) {
  return static_cast<CameraHolder*>(CastToCameraHolder(object));
}
