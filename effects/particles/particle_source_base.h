#pragma once
// The particle-source record: which model a particle shows, its frame
// sequence, its particle type, how each particle is spread, how often
// particles are emitted and where. Embedded by value in the entities and
// effects that emit particles; it has no virtual operations.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "effects/particles/particle_type.h"

class EffectVariables;
class LODShape;
class Object;
class ParamArchive;

// The frame sequence of a particle's model, copied as one block into each
// particle.
struct ParticleFrameSequence {
  int32_t ntieth = 0;
  int32_t index = 0;
  int32_t frameCount = 0;
  int32_t loop = 0;  // non-zero: the phase wraps instead of stopping at the end

  bool Loops() const { return loop != 0; }
};

class CParticleSourceBase {
 public:
  RString name;
  RString particleShape;
  ParticleFrameSequence frameSequence;
  Ref<LODShape> shape;
  RString animationName;
  Ref<CParticleType> type;
  bool onSurface = false;
  ParticleRandomization randomization;
  float interval = 0.0f;
  float nextTime = 0.0f;
  float circleRadius = 0.0f;
  Vector3 circleVelocity;
  Vector3 previousPosition;
  bool started = false;

  // Takes over what the other record shows and the very same type object;
  // the spread, the interval, the circle and the emission state stay.
  void AssignParticle(const CParticleSourceBase& other);
  void SetRandomization(const ParticleRandomization& value) { randomization = value; }
  void SetCircle(float radius, const Vector3& velocity);
  // Without a type nothing happens.
  void AttachObject(Object* object, const Vector3& position);
  void DetachObject();

  // The attached object's position, else the carrying entity's; "No
  // source?" and zero with neither.
  Vector3 GetSourcePosition(const Object* entity) const;
  // The world emission point of a point of the type's space.
  Vector3 PositionToWorld(const Object* entity, const Vector3& point) const;
  Vector3 DirectionToWorld(const Object* entity, const Vector3& vector) const;
  // The added vector plus the attached object's (or the entity's) velocity.
  Vector3 GetSourceSpeed(const Object* entity, const Vector3& added) const;

  // Fills the record from the "CfgCloudlets" class and gives it a new type
  // evaluated with the variables.
  void Load(const char* className, const EffectVariables& variables);

  // The emission step; the entity carries the record and may be null.
  void Simulate(const Object* entity, float deltaT);
  // Makes one particle between the previous point and the current one.
  void DropParticle(const Object* entity, float lodCoef, const Vector3& previous, float fraction,
                    const Vector3& sourceSpeed);

  LSError Serialize(ParamArchive& archive);
};

struct ParticleInit;

// What emission needs of the scene: the camera, the level of detail, the
// particle models, the ground and a place for the particles made. The
// stand-in has no camera, so nothing is emitted (the dedicated server).
class ParticleEmissionScene {
 public:
  virtual ~ParticleEmissionScene() = default;
  // Whether the camera is near the point (no distance of its own).
  virtual bool IsCameraNear(const Vector3& point) const { return false; }
  // 0.3 x camera distance x projection x 0.01 / scene detail, unclamped.
  virtual float LodCoefficient(const Vector3& point) const { return 1.0f; }
  // The particle model without waiting; null until it is ready.
  virtual Ref<LODShape> RequestShape(const RString& modelName, bool spriteCheck);
  // The ground or sea height at (x, z) and its gradient.
  virtual float SurfaceHeight(float x, float z, float& gradientX, float& gradientZ) const;
  // A particle made from the record; the installed scene makes the particle
  // entity and adds it to the World.
  virtual void Emit(const CParticleSourceBase& source, const ParticleInit& init, float lodCoef) {}
};

// The installed scene (never null); null installs the stand-in. Returns
// the previous.
ParticleEmissionScene& TheParticleEmissionScene();
ParticleEmissionScene* InstallParticleEmissionScene(ParticleEmissionScene* scene);
