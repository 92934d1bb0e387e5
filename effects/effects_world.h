#pragma once
// What effect entities ask of the World: whether a camera is near (a
// collapse is animated only then, smoke is emitted only then) and where it
// is, and the navigation mesh's update around a collapsed object. The World's side is installed at start-up; the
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
  // Whether a camera is within that distance of the point (capped by the
  // view limit); emitters that need a near camera ask it.
  virtual bool IsCameraNearPoint(const Vector3& position, float distance) const { return false; }
  // The scene camera's position and projection factor and the scene's
  // complexity factor, which emission falls with. A server without a
  // drawn scene has its camera at the origin with factors of 1.
  virtual Vector3 CameraPosition() const { return {}; }
  virtual float CameraProjectionFactor() const { return 1.0f; }
  virtual float SceneComplexityFactor() const { return 1.0f; }
};

// The installed one, or the stand-in; never null.
EffectsWorld& TheEffectsWorld();
// Null: the stand-in again; returns the previous.
EffectsWorld* InstallEffectsWorld(EffectsWorld* world);
