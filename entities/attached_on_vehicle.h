#pragma once
// An object fixed to a vehicle at a point and direction of the vehicle's
// model (lights and effect sources): the World's frame listeners move it
// with the vehicle every frame while the vehicle is a hierarchy root. The
// light, reflector, smoke-source and crater classes derive from it.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "core/math/frame_base.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "entities/entity_world.h"
#include "objects/object_link.h"

class Entity;
class ParamArchive;

class AttachedOnVehicle : public EntityFrameListener {
 public:
  // With initFrame the frame starts as the identity. A vehicle given
  // registers the object with the World's frame listeners.
  AttachedOnVehicle(Entity* vehicle, const Vector3& modelPosition, const Vector3& modelDirection, bool initFrame);
  ~AttachedOnVehicle() override;
  AttachedOnVehicle(const AttachedOnVehicle&) = delete;
  AttachedOnVehicle& operator=(const AttachedOnVehicle&) = delete;

  // Moves the object with a vehicle that hangs on nothing.
  void OnFrame() override;
  // Places the object on the vehicle's transform, keeping its own scale.
  virtual void UpdatePosition(const Matrix4& vehicleTransform);
  // Leaves the listeners and forgets the vehicle.
  void DetachFromVehicle();
  // "Entity" (the vehicle), "pos" and "dir"; after the second pass of a
  // load the object is placed on its vehicle at once.
  LSError SerializeAttachment(ParamArchive& archive);

  Entity* Vehicle() const;
  FrameBase& Frame() { return frame_; }
  const FrameBase& Frame() const { return frame_; }
  const Vector3& ModelPosition() const { return modelPosition_; }
  const Vector3& ModelDirection() const { return modelDirection_; }
  const Vector3& WorldTarget() const { return worldTarget_; }
  void SetModelTarget(const Vector3& target) { modelTarget_ = target; }
  // A point and direction of an animated model; the direction normalised.
  void SetModelPlacement(const Vector3& position, const Vector3& direction) {
    modelPosition_ = position;
    modelDirection_ = direction;
    modelDirection_.Normalize();
  }
  bool Registered() const { return registered_; }

 private:
  FrameBase frame_;
  ObjectLink vehicle_;
  Vector3 modelPosition_;
  Vector3 modelDirection_;
  Vector3 modelTarget_;
  Vector3 worldTarget_;
  bool registered_ = false;
  int64_t loadedVehicleId_ = 0;
};
