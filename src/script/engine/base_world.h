#pragma once
// The world as the script natives see it: its time, active entities and
// entities by name, lights, camera slots, line traces, cone and sphere
// queries, and decals. The world layer derives its worlds from BaseWorld;
// until it does, no world is current and the world natives answer their
// failure values.

#include <cstdint>

#include "core/math/matrix4.h"

namespace zrn {

class Entity;
class EntityTraceFilter;
class Material;
class PhysicsWorld;
class QueryEntityIterator;
struct MTrace;

// Handles the world hands out and owns; scripts hold them as references.
class Light {
 public:
  virtual ~Light() = default;
};
class Decal {
 public:
  virtual ~Decal() = default;
};

// What a landmark decal (a track drawn point by point) tells of itself.
struct LandMarkState {
  bool finalized = false;
  const Entity* entity = nullptr;
  const Material* material = nullptr;
  float lastPoint[3] = {0, 0, 0};
};

class BaseWorld {
 public:
  virtual ~BaseWorld() = default;

  // The world's physics; null for a world without one.
  virtual PhysicsWorld* Physics() const { return nullptr; }

  // Seconds.
  virtual float Time() const = 0;

  virtual int32_t ActiveEntityCount() const = 0;
  // 0 <= index < ActiveEntityCount().
  virtual Entity* ActiveEntity(int32_t index) const = 0;
  virtual Entity* FindEntityByName(const char* name) const = 0;

  // Lights. Colours are four floats; a light's handle stays the world's.
  virtual Light* CreateDynamicLight(Entity& owner, int32_t type, int32_t flags, float radius,
                                    const float color[4]) = 0;
  // direction is null unless the light is a spot light.
  virtual Light* CreateStaticLight(int32_t type, int32_t flags, float radius, const float origin[3],
                                   const float* direction, const float color[4]) = 0;
  virtual bool OwnsLight(const Light* light) const = 0;
  virtual void RemoveLight(Light* light) = 0;
  virtual void AddLightFlags(Light* light, int32_t flags) = 0;
  // Which of the bits were set.
  virtual int32_t ClearLightFlags(Light* light, int32_t flags) = 0;
  virtual void SetLightColors(Light* light, const float first[4], const float second[4]) = 0;
  virtual void SetLightRadius(Light* light, float radius) = 0;
  virtual void SetLightConeAngle(Light* light, float degrees) = 0;

  // Camera slots; false for an index the table does not have.
  virtual bool HasCamera(int32_t index) const = 0;
  virtual Matrix4 CameraTransform(int32_t index) const = 0;
  virtual void SetCameraTransform(int32_t index, const Matrix4& transform) = 0;
  virtual void SetCameraVerticalFov(int32_t index, float degrees) = 0;
  virtual void SetCameraNearPlane(int32_t index, float distance) = 0;
  virtual void SetCameraFarPlane(int32_t index, float distance) = 0;
  virtual void SetCameraType(int32_t index, int32_t type) = 0;

  // Traces the line of the record and fills its results; filter (may be
  // null) is asked for every candidate entity.
  virtual void TraceLine(MTrace& trace, EntityTraceFilter* filter) = 0;
  // Entities within halfAngle (radians) around direction and within range,
  // at most max of them into output; the number written.
  virtual int32_t VisibleEntities(const float origin[3], const float direction[3], float halfAngle,
                                  float range, Entity** output, int32_t max, int32_t flags) = 0;
  // Offers the entities in the sphere to the iterator.
  virtual void SphereQuery(const float centre[3], float radius, QueryEntityIterator& iterator) = 0;

  // Decals of the world's decal manager.
  virtual Decal* CreateDecal(Entity& entity, const float origin[3], const float direction[3],
                             float size, float angle, float lifetime, Material& material,
                             int32_t first, int32_t second) = 0;
  virtual Decal* CreateLandMarkDecal(Entity& entity, const float origin[3], const float normal[3],
                                     float width, float lifetime, Material& material,
                                     Decal* previous) = 0;
  virtual bool OwnsDecal(const Decal* decal) const = 0;
  virtual void RemoveDecal(Decal* decal) = 0;
  // False when the decal is not a landmark.
  virtual bool LandMark(const Decal* decal, LandMarkState& state) const = 0;
  // With close, ends the track at its last point.
  virtual void FinalizeLandMark(Decal* decal, bool close) = 0;
};

// Makes world current (null: none); the world that was current. A world
// made current, or stored as the landscape, is known to the natives until
// it is forgotten.
BaseWorld* SetCurrentWorld(BaseWorld* world);
BaseWorld* CurrentWorld();
// Whether world is one the engine made current or stored as the landscape:
// a script can only hand back such a world.
bool IsKnownWorld(const BaseWorld* world);
// The world layer calls this before a world goes; it stops being current,
// the landscape or known.
void ForgetWorld(const BaseWorld* world);

// The parameters every landmark decal shares.
struct LandMarkParams {
  float firstLengthSquared = 0.0f;
  // The squared maximum segment length.
  float segmentLengthSquared = 0.0f;
  float angleCosine = 1.0f;
};
LandMarkParams GetLandMarkParams();
void SetLandMarkParams(const LandMarkParams& params);

}  // namespace zrn
