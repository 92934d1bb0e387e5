/*
 * Drives a particle source from configuration expressions that are compiled once and evaluated
 * again at every step. Load fills the source record and compiles each named entry of its class;
 * Update writes the results into the record, its particle type and its randomization, and then
 * lets the source emit. Values are matched to variables by position, so Update needs a variable
 * set of the same kind that Load compiled against. An expression that fails is logged and the
 * remaining ones still run.
 */
#include "effects/particles/effect_particle_source.h"

#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/effect_variables.h"

namespace {

// Binds one configuration class and one variable kind, so that each call needs only the target and
// the entry name. It keeps a reference to the class, which must outlive it; Load holds the entry
// pointer for that long.
class EffectParticleCompiler {
 public:
  EffectParticleCompiler(const ParamEntry& cls, int32_t kind) : cls_(cls), kind_(kind) {}

  void Scalar(SimpleExpressionCode& code, const char* name) const {
    const ParamEntryPtr entry = cls_.GetEntry(name);
    if (!CompileScalarExpression(code, *entry, kind_)) Failed(*entry);
  }
  void Vector(VectorExpression& code, const char* name) const {
    const ParamEntryPtr entry = cls_.GetEntry(name);
    if (!CompileVectorExpression(code, *entry, kind_)) Failed(*entry);
  }
  void Colour(ColorExpression& code, const char* name) const {
    const ParamEntryPtr entry = cls_.GetEntry(name);
    if (!CompileColorExpression(code, *entry, kind_)) Failed(*entry);
  }

 private:
  static void Failed(const ParamEntry& entry) {
    LstF("Error during compilation of %s", entry.GetContext().CStr());
  }
  const ParamEntry& cls_;
  int32_t kind_;
};

// Keeps a raw pointer to the values and their count rather than a copy. Use it only while the
// variable set exists and is not resized, as Update does within a single call.
class EffectParticleEvaluator {
 public:
  explicit EffectParticleEvaluator(const EffectVariables& variables)
      : values_(variables.Values().Data()), count_(variables.Values().Size()) {}

  void Scalar(const SimpleExpressionCode& code, float& out, const char* field) const {
    // A failure does not stop the step: the caller goes on with whatever the output then holds.
    if (!EvaluateSimpleExpression(code, out, values_, count_)) Failed(field);
  }
  void Vector(const VectorExpression& code, Vector3& out, const char* field) const {
    if (!EvaluateVectorExpression(code, out, values_, count_)) Failed(field);
  }
  void Colour(const ColorExpression& code, Color& out, const char* field) const {
    if (!EvaluateColorExpression(code, out, values_, count_)) Failed(field);
  }

 private:
  static void Failed(const char* field) { LstF("Error during evaluation of expression _%s", field); }
  const float* values_;
  int count_;
};

}  // namespace

void EffectParticleSource::Load(const char* className, int32_t kind) {
  // An out-of-range kind falls back to 0 before either use, so the record and the expressions are
  // always built on the same variable set.
  if (kind < 0 || kind >= kEffectVariableKinds) kind = 0;
  source.Load(className, EffectVariables(kind, 0.0f));
  const ParamEntryPtr cloudlets = GlobalConfig().GetEntry("CfgCloudlets");
  // A null name is looked up as an empty one, so no null pointer reaches this lookup.
  const ParamEntryPtr cls = cloudlets->GetEntry(className != nullptr ? className : "");
  const EffectParticleCompiler compile(*cls, kind);
  // An expression has to appear both in this list and in Update: compiled only here, its result
  // would never reach the source.
  compile.Scalar(interval, "interval");
  compile.Scalar(circleRadius, "circleRadius");
  compile.Vector(circleVelocity, "circleVelocity");
  compile.Scalar(timerPeriod, "timerPeriod");
  compile.Scalar(lifeTime, "lifeTime");
  compile.Vector(position, "position");
  compile.Vector(moveVelocity, "moveVelocity");
  compile.Scalar(rotationVelocity, "rotationVelocity");
  compile.Scalar(weight, "weight");
  compile.Scalar(volume, "volume");
  compile.Scalar(rubbing, "rubbing");
  compile.Scalar(angle, "angle");
  compile.Scalar(sizeCoef, "sizeCoef");
  compile.Colour(colorCoef, "colorCoef");
  compile.Scalar(animationSpeedCoef, "animationSpeedCoef");
  compile.Scalar(randomDirectionPeriod, "randomDirectionPeriod");
  compile.Scalar(randomDirectionIntensity, "randomDirectionIntensity");
  compile.Scalar(lifeTimeVar, "lifeTimeVar");
  compile.Vector(positionVar, "positionVar");
  compile.Vector(moveVelocityVar, "moveVelocityVar");
  compile.Scalar(rotationVelocityVar, "rotationVelocityVar");
  compile.Colour(colorVar, "colorVar");
  compile.Scalar(randomDirectionPeriodVar, "randomDirectionPeriodVar");
  compile.Scalar(randomDirectionIntensityVar, "randomDirectionIntensityVar");
}

void EffectParticleSource::Update(const Object* entity, float deltaT, const EffectVariables& variables) {
  if (entity == nullptr) return;
  const EffectParticleEvaluator evaluate(variables);
  evaluate.Scalar(interval, source.interval, "interval");
  // The locals start from the current circle and take the results, and SetCircle then receives
  // radius and velocity together.
  float radius = source.circleRadius;
  Vector3 velocity = source.circleVelocity;
  evaluate.Scalar(circleRadius, radius, "circleRadius");
  evaluate.Vector(circleVelocity, velocity, "circleVelocity");
  source.SetCircle(radius, velocity);
  // These fields live in the particle type, which a source may lack. The CParticle constructor
  // copies timer period, rubbing, weight, volume and the size, colour and animation coefficients,
  // so new values of those reach particles made afterwards, while living ones keep theirs.
  if (source.type != nullptr) {
    CParticleType& t = *source.type;
    evaluate.Scalar(timerPeriod, t.timerPeriod, "timerPeriod");
    evaluate.Scalar(lifeTime, t.lifeTime, "lifeTime");
    evaluate.Vector(position, t.position, "position");
    evaluate.Vector(moveVelocity, t.moveVelocity, "moveVelocity");
    evaluate.Scalar(rotationVelocity, t.rotationVelocity, "rotationVelocity");
    evaluate.Scalar(weight, t.weight, "weight");
    evaluate.Scalar(volume, t.volume, "volume");
    evaluate.Scalar(rubbing, t.rubbing, "rubbing");
    evaluate.Scalar(angle, t.angle, "angle");
    evaluate.Scalar(randomDirectionPeriod, t.randomDirectionPeriod, "randomDirectionPeriod");
    evaluate.Scalar(randomDirectionIntensity, t.randomDirectionIntensity, "randomDirectionIntensity");
    evaluate.Scalar(sizeCoef, t.sizeCoef, "sizeCoef");
    evaluate.Colour(colorCoef, t.colorCoef, "colorCoef");
    evaluate.Scalar(animationSpeedCoef, t.animationSpeedCoef, "animationSpeedCoef");
  }
  // The variances belong to the source itself, so they are evaluated even when it has no type.
  ParticleRandomization& r = source.randomization;
  evaluate.Scalar(lifeTimeVar, r.lifeTimeVar, "lifeTimeVar");
  evaluate.Vector(positionVar, r.positionVar, "positionVar");
  evaluate.Vector(moveVelocityVar, r.moveVelocityVar, "moveVelocityVar");
  evaluate.Scalar(rotationVelocityVar, r.rotationVelocityVar, "rotationVelocityVar");
  evaluate.Colour(colorVar, r.colorVar, "colorVar");
  evaluate.Scalar(randomDirectionPeriodVar, r.randomDirectionPeriodVar, "randomDirectionPeriodVar");
  evaluate.Scalar(randomDirectionIntensityVar, r.randomDirectionIntensityVar, "randomDirectionIntensityVar");
  // Emission comes last so that it works with this step's values rather than those of the step
  // before.
  source.Simulate(entity, deltaT);
}
