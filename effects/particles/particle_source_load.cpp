// Fills a source record from its configuration type, evaluated with one
// owner's effect variables.

#include "core/diagnostics.h"
#include "effects/particles/particle_source_base.h"
#include "effects/particles/particle_source_type.h"
#include "entities/effect_variables.h"
#include "src/system/log_print.h"

namespace {

// Evaluates over the variables and names the field when it fails; the
// field takes what the evaluation wrote.
class ParticleLoadEvaluator {
 public:
  // Keeps plain pointers to the variables' values and to the class name, so it must not outlive
  // either. Load uses it only as a local.
  ParticleLoadEvaluator(const EffectVariables& variables, const char* className)
      : values_(variables.Values().Data()), count_(variables.Values().Size()), className_(className) {}

  // A failure is logged and nothing more: the caller gets no result, and Load goes on with the
  // next field.
  void Scalar(const SimpleExpressionCode& code, float& out, const char* field) const {
    if (!EvaluateSimpleExpression(code, out, values_, count_)) Failed(field);
  }
  void Vector(const VectorExpression& code, Vector3& out, const char* field) const {
    if (!EvaluateVectorExpression(code, out, values_, count_)) Failed(field);
  }
  void Colour(const ColorExpression& code, Color& out, const char* field) const {
    if (!EvaluateColorExpression(code, out, values_, count_)) Failed(field);
  }
  // The output always gets one element per expression, even when some fail, so indices keep
  // matching the configuration. Each value starts at 0, which is what remains if a failing
  // evaluation writes nothing: with three expressions and a failing second one, the size is still
  // 3.
  void Scalars(const std::vector<SimpleExpressionCode>& codes, AutoArray<float>& out, const char* field) const {
    out.Resize(static_cast<int>(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) {
      float value = 0.0f;
      if (!EvaluateSimpleExpression(codes[i], value, values_, count_)) FailedElement(field);
      out[static_cast<int>(i)] = value;
    }
  }
  void Colours(const std::vector<ColorExpression>& codes, AutoArray<Color>& out) const {
    out.Resize(static_cast<int>(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) {
      Color value;
      // The field name is fixed because color is the only list of colours a source has.
      if (!EvaluateColorExpression(codes[i], value, values_, count_)) FailedElement("color");
      out[static_cast<int>(i)] = value;
    }
  }

 private:
  void Failed(const char* field) const {
    LstF("Error during evaluation of expression _%s in %s", field, className_);
  }
  void FailedElement(const char* field) const {
    LstF("Error during evaluation of expression _%s[i] in %s", field, className_);
  }

  const float* values_;
  int count_;
  const char* className_;
};

}  // namespace

// Copies the fixed settings from the shared source type, evaluates its expressions with this
// owner's variables, and installs the finished particle type last. Bad expressions are logged
// without stopping the load.
void CParticleSourceBase::Load(const char* className, const EffectVariables& variables) {
  // A null name becomes empty text, so the log call, the name and the evaluator's messages all get
  // a real string.
  const char* const shown = className != nullptr ? className : "";
  zrn::LogPrint(0, 64, "CParticleSourceBase::Load %s", shown);
  name = shown;
  // The bank keeps the compiled expressions, so the configuration class is read once per name and
  // kind and later loads only evaluate. The kind belongs to the key because expressions are
  // compiled against that kind's variable names; the values passed in below must be of the same
  // kind.
  const ParticleSourceType& source = *TheParticleSourceTypeBank().FindOrNew({name, variables.Kind()});

  particleShape = source.particleShape;
  frameSequence = {source.particleFSNtieth, source.particleFSIndex, source.particleFSFrameCount,
                   source.particleFSLoop ? 1 : 0};
  animationName = source.animationName;
  onSurface = source.onSurface;
  // A fresh type for each load keeps one owner's evaluated numbers away from records that took the
  // previous type through AssignParticle.
  Ref<CParticleType> made = new CParticleType();
  made->particleType = source.particleType;
  made->onTimerScript = source.onTimerScript;
  made->beforeDestroyScript = source.beforeDestroyScript;
  // These two spreads are plain numbers in the source type, not expressions, so they are copied
  // instead of evaluated.
  randomization.angleVar = source.angleVar;
  randomization.sizeVar = source.sizeVar;

  const ParticleLoadEvaluator evaluate(variables, shown);
  evaluate.Scalar(source.interval, interval, "interval");
  evaluate.Scalar(source.circleRadius, circleRadius, "circleRadius");
  evaluate.Vector(source.circleVelocity, circleVelocity, "circleVelocity");
  // Only the fields named below and the three set above are filled; others, such as position and
  // the attachment, stay as the new type's construction leaves them.
  CParticleType& t = *made;
  evaluate.Scalar(source.timerPeriod, t.timerPeriod, "timerPeriod");
  evaluate.Scalar(source.lifeTime, t.lifeTime, "lifeTime");
  evaluate.Vector(source.moveVelocity, t.moveVelocity, "moveVelocity");
  evaluate.Scalar(source.rotationVelocity, t.rotationVelocity, "rotationVelocity");
  evaluate.Scalar(source.weight, t.weight, "weight");
  evaluate.Scalar(source.volume, t.volume, "volume");
  evaluate.Scalar(source.rubbing, t.rubbing, "rubbing");
  evaluate.Scalar(source.angle, t.angle, "angle");
  evaluate.Scalars(source.size, t.size, "size");
  evaluate.Colours(source.color, t.color);
  evaluate.Scalars(source.animationSpeed, t.animationSpeed, "animationSpeed");
  evaluate.Scalar(source.randomDirectionPeriod, t.randomDirectionPeriod, "randomDirectionPeriod");
  evaluate.Scalar(source.randomDirectionIntensity, t.randomDirectionIntensity, "randomDirectionIntensity");
  ParticleRandomization& r = randomization;
  evaluate.Scalar(source.lifeTimeVar, r.lifeTimeVar, "lifeTimeVar");
  evaluate.Vector(source.positionVar, r.positionVar, "positionVar");
  evaluate.Vector(source.moveVelocityVar, r.moveVelocityVar, "moveVelocityVar");
  evaluate.Scalar(source.rotationVelocityVar, r.rotationVelocityVar, "rotationVelocityVar");
  evaluate.Colour(source.colorVar, r.colorVar, "colorVar");
  evaluate.Scalar(source.randomDirectionPeriodVar, r.randomDirectionPeriodVar, "randomDirectionPeriodVar");
  evaluate.Scalar(source.randomDirectionIntensityVar, r.randomDirectionIntensityVar, "randomDirectionIntensityVar");
  // Until this line the record still holds its previous type. That type's attachment is not
  // carried over, so AttachObject has to follow Load.
  type = made;
}
