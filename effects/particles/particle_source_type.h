#pragma once
// Particle source classes of "CfgCloudlets" compiled once per kind of
// effect variables, kept in one program-wide bank, and the compile and
// evaluate helpers for the vector and colour rules of their values.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/simple_expression.h"

class ParamEntry;

// A class name compared without regard to case, and the variables' kind.
struct ParticleSourceKey {
  RString name;
  int32_t kind = 0;

  bool operator==(const ParticleSourceKey& other) const;
};

struct ParticleSourceKeyHash {
  size_t operator()(const ParticleSourceKey& key) const;
};

using VectorExpression = std::array<SimpleExpressionCode, 3>;
using ColorExpression = std::array<SimpleExpressionCode, 4>;

// The compile helpers read the entry's value as text over the kind's
// variable names; false on failure (nothing is logged here).
bool CompileScalarExpression(SimpleExpressionCode& code, const ParamEntry& entry, int32_t kind);
// An array of 3 gives x, y, z (engine order); any other size makes all
// three constant 0 and fails.
bool CompileVectorExpression(VectorExpression& code, const ParamEntry& entry, int32_t kind);
// An array of 4 gives r, g, b, a; of 3 r, g, b and alpha constant 1; any
// other size makes all four constant 1 and fails.
bool CompileColorExpression(ColorExpression& code, const ParamEntry& entry, int32_t kind);

// Every component is evaluated even when one fails; false when any did.
bool EvaluateVectorExpression(const VectorExpression& code, Vector3& out, const float* values, int count);
bool EvaluateColorExpression(const ColorExpression& code, Color& out, const float* values, int count);

class ParticleSourceType : public RefCount {
 public:
  // Reads the key's class of "CfgCloudlets" and compiles it over the
  // kind's variable names.
  explicit ParticleSourceType(const ParticleSourceKey& key);

  ParticleSourceKey key;
  RString particleShape;
  RString particleZrn;
  int32_t particleFSNtieth = 1;
  int32_t particleFSIndex = 0;
  int32_t particleFSFrameCount = 1;
  bool particleFSLoop = true;
  RString animationName;
  int32_t particleType = 0;
  RString onTimerScript;
  RString beforeDestroyScript;
  bool onSurface = true;
  float angleVar = 0.0f;
  float sizeVar = 0.0f;
  SimpleExpressionCode interval;
  SimpleExpressionCode circleRadius;
  VectorExpression circleVelocity;
  SimpleExpressionCode timerPeriod;
  SimpleExpressionCode lifeTime;
  VectorExpression moveVelocity;
  SimpleExpressionCode rotationVelocity;
  SimpleExpressionCode weight;
  SimpleExpressionCode volume;
  SimpleExpressionCode rubbing;
  SimpleExpressionCode angle;
  std::vector<SimpleExpressionCode> size;
  std::vector<ColorExpression> color;
  std::vector<SimpleExpressionCode> animationSpeed;
  SimpleExpressionCode randomDirectionPeriod;
  SimpleExpressionCode randomDirectionIntensity;
  SimpleExpressionCode lifeTimeVar;
  VectorExpression positionVar;
  VectorExpression moveVelocityVar;
  SimpleExpressionCode rotationVelocityVar;
  ColorExpression colorVar;
  SimpleExpressionCode randomDirectionPeriodVar;
  SimpleExpressionCode randomDirectionIntensityVar;
};

// Types are added on first use and kept to the end of the program; a later
// change of the configuration does not reach them.
class ParticleSourceTypeBank {
 public:
  ParticleSourceType* Find(const ParticleSourceKey& key) const;
  // Reads a new type; a key already present keeps the type it has.
  ParticleSourceType* New(const ParticleSourceKey& key);
  ParticleSourceType* FindOrNew(const ParticleSourceKey& key);
  int32_t Size() const { return static_cast<int32_t>(types_.size()); }

 private:
  std::vector<Ref<ParticleSourceType>> types_;
  // The first type of each key, by its position in types_.
  std::unordered_map<ParticleSourceKey, size_t, ParticleSourceKeyHash> index_;
};

ParticleSourceTypeBank& TheParticleSourceTypeBank();
