#pragma once
// What effect entities ask of the World: whether a camera is near (a
// collapse is animated only then) and the navigation mesh's update around
// a collapsed object. The World's side is installed at start-up; the
// stand-in has no camera and no navigation mesh.

#include "core/math/vector3.h"

class Object;

class EffectsWorld {
 public:
  virtual ~EffectsWorld() = default;
  virtual bool IsNearCamera(const Object& object) const { return false; }
  virtual bool HasNavMesh() const { return false; }
  // The horizontal box the object covers changed.
  virtual void UpdateNavMeshAround(Object& object, const Vector3& boxMin, const Vector3& boxMax) {}
};

// The installed one, or the stand-in; never null.
EffectsWorld& TheEffectsWorld();
// Null: the stand-in again; returns the previous.
EffectsWorld* InstallEffectsWorld(EffectsWorld* world);
