#pragma once
// An entity's visual object: the per-entity instance of a visual resource
// (a mesh, a particle effect) that the entity owns. The entity switches its
// visibility, asks it for pivot transforms and its world box, tells it to
// refresh and to rebuild its light links, and names itself its owner; the
// script natives animate it, read its bounds and camera mask and trace
// against it. The resource layer implements these; until it does no entity
// shows anything.

#include <cstdint>
#include <memory>

#include "core/math/matrix4.h"
#include "src/base_world/bounds.h"

namespace zrn {

class Decal;
struct DecalProjector;
class Entity;
class Instance;
class ParticleEffectControl;
// The model a visual object shows; the physics builds bodies from it.
class VisualModel;
struct MTrace;

class VisualObject {
 public:
  virtual ~VisualObject() = default;

  // Advances the animation by amount (0 to 1); the result the animation
  // reports. With moves, the two vectors it reports (left zero when none).
  virtual int32_t Animate(float amount, int32_t flags, float (*moves)[3]) = 0;
  virtual Bounds LocalBounds() const = 0;
  virtual uint32_t CameraMask() const = 0;
  virtual void SetCameraMask(uint32_t mask) = 0;
  // Traces against this object only; whether it was hit.
  virtual bool TraceLine(MTrace& trace) = 0;
  // Null unless the object is a running particle effect.
  virtual ParticleEffectControl* AsParticleEffect() { return nullptr; }
  // Null for an object without a model.
  virtual VisualModel* Model() const { return nullptr; }
  // The resource name; empty when unset.
  virtual const char* ResourceName() const = 0;

  // --- what the entity calls ---
  virtual void SetVisible(bool /*visible*/) {}
  // The world transform of the pivot (a bone) of the owner placed at
  // ownerTransform; false when the object has no such pivot.
  virtual bool PivotTransform(const Matrix4& /*ownerTransform*/, uint32_t /*pivot*/,
                              Matrix4& /*world*/) const {
    return false;
  }
  // The local box placed by transform.
  virtual Bounds WorldBounds(const Matrix4& transform) const;
  // The entity's update found the object stale.
  virtual void Refresh(Entity& /*owner*/) {}
  // Drops the light links, to be rebuilt with the refresh mark.
  virtual void ReleaseLights(uint32_t /*mark*/) {}
  virtual void SetOwner(Entity* /*owner*/) {}
  // The render-texture widget the object shows as a screen; null clears.
  virtual void SetScreenWidget(Instance* /*widget*/) {}

  // --- decals ---
  virtual bool TakesDecals() const { return false; }
  // Lays the decal of the projector (given in the object's own space) on
  // the object for owner, files it, and returns the first decal made, or
  // null.
  virtual Decal* CreateDecal(DecalProjector& /*projector*/, Entity& /*owner*/) { return nullptr; }
};

// A visual resource that makes an entity's visual object; options is a text
// the resource interprets (a mesh reads its material remap from it).
class VisualResource {
 public:
  virtual ~VisualResource() = default;
  virtual std::unique_ptr<VisualObject> CreateVisualObject(Entity& entity, const char* options) = 0;
};

// A running particle effect as scripts see it: its parameters per emitter,
// changed and original.
class ParticleEffectControl {
 public:
  virtual ~ParticleEffectControl() = default;
  // Each false for an emitter or parameter the effect does not have.
  virtual bool SetParam(int32_t emitter, int32_t param, float value) = 0;
  virtual bool GetParam(int32_t emitter, int32_t param, float& value) const = 0;
  // The value of the effect resource, before any change.
  virtual bool GetOriginalParam(int32_t emitter, int32_t param, float& value) const = 0;
  virtual int32_t EmitterCount() const = 0;
  // Name of emitter index (0 <= index < EmitterCount()).
  virtual const char* EmitterName(int32_t index) const = 0;
  virtual void ResetPosition(const float origin[3]) = 0;
  virtual int32_t LiveParticleCount() const = 0;
};

}  // namespace zrn
