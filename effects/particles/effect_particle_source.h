#pragma once
// The particle source of an entity's effect list: a source record and its
// own expressions, evaluated again at every step with the entity's values.

#include <cstdint>

#include "effects/particles/particle_source_base.h"
#include "effects/particles/particle_source_type.h"

class EffectVariables;
class Object;

struct EffectParticleSource {
  CParticleSourceBase source;
  SimpleExpressionCode interval;
  SimpleExpressionCode circleRadius;
  VectorExpression circleVelocity;
  SimpleExpressionCode timerPeriod;
  SimpleExpressionCode lifeTime;
  VectorExpression position;
  VectorExpression moveVelocity;
  SimpleExpressionCode rotationVelocity;
  SimpleExpressionCode weight;
  SimpleExpressionCode volume;
  SimpleExpressionCode rubbing;
  SimpleExpressionCode angle;
  SimpleExpressionCode sizeCoef;
  ColorExpression colorCoef;
  SimpleExpressionCode animationSpeedCoef;
  SimpleExpressionCode randomDirectionPeriod;
  SimpleExpressionCode randomDirectionIntensity;
  SimpleExpressionCode lifeTimeVar;
  VectorExpression positionVar;
  VectorExpression moveVelocityVar;
  SimpleExpressionCode rotationVelocityVar;
  ColorExpression colorVar;
  SimpleExpressionCode randomDirectionPeriodVar;
  SimpleExpressionCode randomDirectionIntensityVar;

  // The record from the class with every variable 0, then the record's own
  // expressions compiled over the kind's names.
  void Load(const char* className, int32_t kind);
  // Nothing for a null entity; otherwise the expressions into the record
  // and its type, then the emission step.
  void Update(const Object* entity, float deltaT, const EffectVariables& variables);
};
