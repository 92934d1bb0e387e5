#pragma once
// The particle type: the physical and visual parameters every particle of
// one stream is made from. Shared (counted) by the source record that made
// it and by every particle still alive from it, so that replacing a source's
// type never changes particles already made.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/enum_name_table.h"
#include "core/strings/rstring.h"
#include "objects/object_link.h"

// Particle kinds by their configuration and archive names.
inline constexpr int32_t kParticleBillboard = 0;
inline constexpr int32_t kParticleSpaceObject = 1;
inline constexpr int32_t kParticleNoKind = EnumNameTable::kNotFound;

// "Billboard" and "SpaceObject"; names compare without regard to case.
const EnumName* ParticleKindNames();
// The kind of a name; kParticleNoKind for any other name.
int32_t ParticleKindFromName(const char* name);

// A skeleton bone of the linked object the emission point follows.
struct ParticleBoneWeight {
  // -1 when the object's skeleton has no bone of that name.
  int32_t boneIndex = -1;
  RString name;  // lower case
  float weight = 0.0f;
};

class CParticleType : public RefCount {
 public:
  int32_t particleType = kParticleBillboard;
  float timerPeriod = 0.0f;
  float lifeTime = 0.0f;
  Vector3 position;
  Vector3 moveVelocity;
  float rotationVelocity = 0.0f;
  float weight = 0.0f;
  float volume = 0.0f;
  float rubbing = 0.0f;
  float angle = 0.0f;
  AutoArray<float> size;
  AutoArray<Color> color;
  AutoArray<float> animationSpeed;
  float sizeCoef = 1.0f;
  Color colorCoef{1.0f, 1.0f, 1.0f, 1.0f};
  float animationSpeedCoef = 1.0f;
  float randomDirectionPeriod = 0.0f;
  float randomDirectionIntensity = 0.0f;
  RString onTimerScript;
  RString beforeDestroyScript;
  ObjectLink object;
  bool isObject = false;
  bool orientToSource = false;
  AutoArray<ParticleBoneWeight> bones;
  Vector3 boneOffset;
};

// How each particle of a source spreads around the type's values: each
// field is the half-width of a uniform spread; sizeVar and colorVar spread
// the logarithm of the coefficient.
struct ParticleRandomization {
  float lifeTimeVar = 0.0f;
  Vector3 positionVar;
  Vector3 moveVelocityVar;
  float rotationVelocityVar = 0.0f;
  float angleVar = 0.0f;
  float sizeVar = 0.0f;
  Color colorVar{0.0f, 0.0f, 0.0f, 0.0f};
  float randomDirectionPeriodVar = 0.0f;
  float randomDirectionIntensityVar = 0.0f;
};

// The start values of one particle.
struct ParticleInit {
  float lifeTime = 0.0f;
  Vector3 position;      // world
  Vector3 moveVelocity;  // world
  float rotationVelocity = 0.0f;
  float angle = 0.0f;
  float sizeCoef = 1.0f;
  Color colorCoef{1.0f, 1.0f, 1.0f, 1.0f};
  float randomDirectionPeriod = 0.0f;
  float randomDirectionIntensity = 0.0f;

  // The type's values as they stand, without any spread.
  static ParticleInit FromType(const CParticleType& type);
};
