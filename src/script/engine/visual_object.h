#pragma once
// An entity's visual object as the natives see it: its animation, bounds,
// camera mask and line trace, and the particle effect it may be. The world
// layer implements these.

#include <cstdint>

#include "src/script/engine/entity_operations.h"

namespace zrn {

class ParticleEffect;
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
  virtual ParticleEffect* AsParticleEffect() { return nullptr; }
  // Null for an object without a model.
  virtual VisualModel* Model() const { return nullptr; }
  // The resource name; empty when unset.
  virtual const char* ResourceName() const = 0;
};

class ParticleEffect {
 public:
  virtual ~ParticleEffect() = default;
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
