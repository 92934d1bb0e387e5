/*
 * Keeps a frame at a fixed point and direction of a vehicle's model. OnFrame passes the vehicle's
 * transform to UpdatePosition, which turns the model-space values into the frame and the world
 * target. registered_ records whether the world's listener list holds this object, and the
 * constructor, destructor, detach and load all rely on it to add or remove the object once.
 */
#include "entities/attached_on_vehicle.h"

#include <cmath>

#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "entities/entity.h"
#include "objects/object_references.h"
#include "objects/object_world.h"

AttachedOnVehicle::AttachedOnVehicle(Entity* vehicle, const Vector3& modelPosition, const Vector3& modelDirection,
                                     bool initFrame)
    : vehicle_(vehicle),
      modelPosition_(modelPosition),
      modelDirection_(modelDirection),
      modelTarget_(modelPosition),
      worldTarget_(modelPosition),
      registered_(vehicle != nullptr) {
  if (initFrame) frame_.SetTransform(kIdentityMatrix4);
  modelDirection_.Normalize();
  if (registered_) CurrentEntityWorld().AddFrameListener(*this);
}

AttachedOnVehicle::~AttachedOnVehicle() {
  if (registered_) CurrentEntityWorld().RemoveFrameListener(*this);
}

// Only entities are ever linked (the constructor and the load both check),
// so the per-frame read needs no run-time type check.
Entity* AttachedOnVehicle::Vehicle() const { return static_cast<Entity*>(vehicle_.Get()); }

void AttachedOnVehicle::OnFrame() {
  Entity* const vehicle = Vehicle();
  // A vehicle that hangs on something else is passed over here, and with no vehicle the frame
  // keeps its last place.
  if (vehicle != nullptr && vehicle->IsHierarchyRoot()) UpdatePosition(vehicle->FutureVisualState().Transform());
}

void AttachedOnVehicle::UpdatePosition(const Matrix4& vehicleTransform) {
  // Read before the orientation is replaced below, since the new axes are built without it.
  const float scale = frame_.Scale();
  frame_.SetPosition(vehicleTransform.TransformPoint(modelPosition_));
  // A squared distance of 1e-6 is 0.001 in length: a target 0.002 away is transformed on its own,
  // one 0.0005 away shares the frame's position.
  if ((modelPosition_ - modelTarget_).SquaredSize() > 1e-6f) {
    worldTarget_ = vehicleTransform.TransformPoint(modelTarget_);
  } else {
    worldTarget_ = frame_.Position();
  }
  frame_.SetDirectionAndUp(vehicleTransform.orientation * modelDirection_, vehicleTransform.orientation.Up());
  if (scale != 1.0f) {
    Matrix3 scaled = frame_.Orientation();
    scaled.SetColumn(0, scaled.Aside() * scale);
    scaled.SetColumn(1, scaled.Up() * scale);
    scaled.SetColumn(2, scaled.Direction() * scale);
    frame_.SetOrientation(scaled);
  }
}

void AttachedOnVehicle::DetachFromVehicle() {
  if (registered_) {
    CurrentEntityWorld().RemoveFrameListener(*this);
    // Cleared so that the destructor does not remove the listener a second time.
    registered_ = false;
  }
  vehicle_ = ObjectLink();
}

LSError AttachedOnVehicle::SerializeAttachment(ParamArchive& archive) {
  if (archive.IsSaving()) {
    if (Entity* const vehicle = Vehicle()) {
      ParamArchiveMember member(archive, "Entity");
      if (!member.IsOpen()) return LSStructure;
      if (const LSError result = SerializeObjectId(*vehicle, member.Child()); result != LSOK) return result;
    }
  } else if (archive.GetPass() == 1) {
    // The id now; the vehicle once every object of the archive exists.
    loadedVehicleId_ = 0;
    ParamArchiveMember member(archive, "Entity");
    if (member.IsOpen()) {
      const LSError result = ParamArchive::SerializeTemplate(member.Child(), "oid", loadedVehicleId_, 1, 0);
      if (result != LSOK) return result;
    }
  } else if (archive.GetPass() == 2) {
    // An id that belongs to no entity ends as no vehicle, which keeps the unchecked cast in
    // Vehicle() valid.
    Entity* const vehicle =
        loadedVehicleId_ != 0 ? dynamic_cast<Entity*>(CurrentObjectWorld().FindObjectById(loadedVehicleId_).Get())
                              : nullptr;
    vehicle_ = ObjectLink(vehicle);
    // An object already listening must not be added twice, as the destructor removes it just once.
    if (vehicle != nullptr && !registered_) {
      registered_ = true;
      CurrentEntityWorld().AddFrameListener(*this);
    }
  }
  if (const LSError result = archive.SerializeVector3("pos", modelPosition_, 1); result != LSOK) return result;
  if (const LSError result = archive.SerializeVector3("dir", modelDirection_, 1); result != LSOK) return result;
  // Runs last, so that the placement uses the loaded position and direction.
  if (archive.IsLoading() && archive.GetPass() == 2) OnFrame();
  return LSOK;
}
