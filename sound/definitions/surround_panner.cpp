/*
 * Compiles the speaker expressions of a surround panner, works out its gains and places its
 * speakers. CompileSurroundPanner runs once all texts are set; if no expression reads a variable,
 * it stores fixed gains and marks the panner constant. GetSpeakerGain then returns the stored
 * gain, or asks the caller's evaluator when the panner is not constant.
 */
#include "sound/definitions/surround_panner.h"

#include "sound/definitions/sound_error_report.h"

namespace Sound {
namespace surround_panner {
namespace {

bool ValidSpeaker(int32_t index) {
  return index >= 0 && index < kSurroundSpeakerCount;
}

}  // namespace
}  // namespace surround_panner

// Set the texts before CompileSurroundPanner succeeds: this leaves the flags alone, and a panner
// already marked compiled is not compiled again.
void SurroundPanner::SetExpression(int32_t index, const char* text) {
  if (!surround_panner::ValidSpeaker(index)) return;
  texts_[static_cast<size_t>(index)] = text != nullptr ? text : "";
}

bool CompileSpeakerExpression(SurroundPanner& panner, int32_t index, const char* const* names,
                              int32_t count) {
  if (!surround_panner::ValidSpeaker(index)) return false;
  SimpleExpressionCode& code = panner.compiled_[static_cast<size_t>(index)];
  // Starts from an empty code object so that nothing from an earlier compile remains.
  code = SimpleExpressionCode();
  const char* const text = panner.texts_[static_cast<size_t>(index)].CStr();
  if (CompileSimpleExpression(code, text != nullptr ? text : "", names, count)) return true;
  SoundErrorReportF("Panner expression %s compilation failed", text != nullptr ? text : "");
  panner.SetFlag(SurroundPanner::kCompileFailed, true);
  return false;
}

bool CompileSurroundPanner(SurroundPanner& panner, const char* const* names, int32_t count) {
  if ((panner.flags_ & SurroundPanner::kCompiled) != 0) return true;
  const bool one = (panner.flags_ & SurroundPanner::kOneExpression) != 0;
  const int32_t expressions = one ? 1 : kSurroundSpeakerCount;
  for (int32_t i = 0; i < expressions; ++i) {
    // Stops at the first failure with kCompiled still clear, so the next call starts again from
    // expression 0.
    if (!CompileSpeakerExpression(panner, i, names, count)) return false;
  }
  panner.SetFlag(SurroundPanner::kCompiled, true);
  for (int32_t i = 0; i < expressions; ++i) {
    // One expression that reads an input is enough to keep the whole panner variable, even if the
    // others are constant.
    if (panner.compiled_[static_cast<size_t>(i)].neededInputs > 0) return true;
  }
  // Nothing reads a variable: the gains are worked out once, here (in the
  // order 1, 0, 2, 3, 4, which random expressions draw in).
  const auto evaluate = [&panner](int32_t index) {
    float value = 0.0f;
    // Passing no values is possible because the loop above has found no expression that needs an
    // input.
    EvaluateSimpleExpression(panner.compiled_[static_cast<size_t>(index)], value, nullptr, 0);
    return value;
  };
  if (one) {
    // Evaluated once and copied to every speaker, so a random expression gives them all the same
    // draw.
    panner.constantGains_.fill(evaluate(0));
  } else {
    for (const int32_t k : {1, 0, 2, 3, 4})
      panner.constantGains_[static_cast<size_t>(k)] = evaluate(k);
  }
  panner.SetFlag(SurroundPanner::kConstant, true);
  return true;
}

float EvaluateSpeakerExpression(const SurroundPanner& panner, int32_t index, const float* values,
                                int32_t count) {
  // With a single expression every index is redirected to slot 0 before the range check, so the
  // index passed in no longer matters.
  const int32_t used = (panner.flags_ & SurroundPanner::kOneExpression) != 0 ? 0 : index;
  if (!surround_panner::ValidSpeaker(used)) return 0.0f;
  float value = 0.0f;
  if (EvaluateSimpleExpression(panner.compiled_[static_cast<size_t>(used)], value, values, count))
    return value;
  const char* const text = panner.texts_[static_cast<size_t>(used)].CStr();
  SoundErrorReportF("Expression evaluation %s failed!", text != nullptr ? text : "");
  return 0.0f;
}

float GetSpeakerGain(const SurroundPanner& panner, SpeakerGainEvaluator evaluator, int32_t index,
                     void* context) {
  // Stored gains are range-checked here. On the other path the index goes to the evaluator
  // unchecked, and a null evaluator gives 0.
  if (IsConstant(panner))
    return surround_panner::ValidSpeaker(index) ? panner.ConstantGain(index) : 0.0f;
  return evaluator != nullptr ? evaluator(context, index, panner) : 0.0f;
}

Vector3 SpeakerOffset(const SurroundPanner& panner, int32_t index) {
  // The radius is applied per axis, not as a distance: with r = 2, speaker 0 lies 2 from the
  // origin, but speaker 1 at (−2, 0, 2) lies about 2.83 away.
  const float r = panner.Radius();
  switch (index) {
    case 0:
      return Vector3(0.0f, 0.0f, r);
    case 1:
      return Vector3(-r, 0.0f, r);
    case 2:
      return Vector3(r, 0.0f, r);
    case 3:
      return Vector3(-r, 0.0f, -r);
    case 4:
      return Vector3(r, 0.0f, -r);
    default:
      return Vector3(0.0f, 0.0f, 0.0f);
  }
}

}  // namespace Sound
