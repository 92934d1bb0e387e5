#pragma once
// The surround panner, the third kind of 3D processor: five simple
// expressions, one per virtual speaker around the listener, each giving
// that speaker's gain for the sound from the sound's variables. No reader
// makes one from configuration (the processor factory makes only emitters
// and panners); it is built directly.
//
// Compiling happens once: a panner whose expressions read no variable
// computes its five gains then and is constant from there on; a failed
// compilation leaves it uncompiled, so the next attempt compiles again.

#include <array>
#include <cstdint>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "exprscript/simple_expression.h"
#include "sound/definitions/sound_processors.h"

namespace Sound {

inline constexpr int32_t kSurroundSpeakerCount = 5;

class SurroundPanner final : public ProcessingType {
 public:
  enum Flags : uint32_t {
    kWorldAligned = 1u << 0,
    kCompiled = 1u << 1,
    kOneExpression = 1u << 2,
    kConstant = 1u << 3,
    kCompileFailed = 1u << 4,
  };

  SurroundPanner() : ProcessingType(kSurroundPannerProcessing) {}

  // No configuration describes a surround panner: nothing loads.
  bool Load(const ParamEntry& entry) override { return false; }

  void SetExpression(int32_t index, const char* text);
  void SetRadius(float radius) { radius_ = radius; }
  // Speakers placed in world axes around the listener instead of turning
  // with the emitter's front.
  void SetWorldAligned(bool on) { SetFlag(kWorldAligned, on); }
  // Expression 0 serves every speaker.
  void SetOneExpression(bool on) { SetFlag(kOneExpression, on); }

  uint32_t Flags() const { return flags_; }
  float Radius() const { return radius_; }
  const RString& Expression(int32_t index) const { return texts_[static_cast<size_t>(index)]; }
  float ConstantGain(int32_t index) const { return constantGains_[static_cast<size_t>(index)]; }

 private:
  friend bool CompileSpeakerExpression(SurroundPanner& panner, int32_t index,
                                       const char* const* names, int32_t count);
  friend bool CompileSurroundPanner(SurroundPanner& panner, const char* const* names,
                                    int32_t count);
  friend float EvaluateSpeakerExpression(const SurroundPanner& panner, int32_t index,
                                         const float* values, int32_t count);

  void SetFlag(uint32_t flag, bool on) { flags_ = on ? flags_ | flag : flags_ & ~flag; }

  uint32_t flags_ = 0;
  float radius_ = 0.0f;
  std::array<RString, kSurroundSpeakerCount> texts_;
  std::array<float, kSurroundSpeakerCount> constantGains_{};
  std::array<SimpleExpressionCode, kSurroundSpeakerCount> compiled_;
};

// A speaker gain asked of the sound that holds the panner's variables.
using SpeakerGainEvaluator = float (*)(void* context, int32_t index, const SurroundPanner& panner);

// Compiles expression index over the names, replacing the one compiled
// before; a failure reports "Panner expression %s compilation failed".
bool CompileSpeakerExpression(SurroundPanner& panner, int32_t index, const char* const* names,
                              int32_t count);
// Compiles the panner once (expression 0 alone with one expression for
// all), and computes the gains of a panner that reads no variable.
bool CompileSurroundPanner(SurroundPanner& panner, const char* const* names, int32_t count);
// The gain of the speaker over the values; 0, reported as "Expression
// evaluation %s failed!", when the evaluation fails.
float EvaluateSpeakerExpression(const SurroundPanner& panner, int32_t index, const float* values,
                                int32_t count);
// The constant gain of a constant panner, else the evaluator's answer, else 0.
float GetSpeakerGain(const SurroundPanner& panner, SpeakerGainEvaluator evaluator, int32_t index,
                     void* context);
// Centre (0, 0, r), front left (−r, 0, r), front right (r, 0, r), rear left
// (−r, 0, −r), rear right (r, 0, −r); the zero vector for another index.
Vector3 SpeakerOffset(const SurroundPanner& panner, int32_t index);
inline bool IsWorldAligned(const SurroundPanner& panner) {
  return (panner.Flags() & SurroundPanner::kWorldAligned) != 0;
}
inline bool IsConstant(const SurroundPanner& panner) {
  return (panner.Flags() & SurroundPanner::kConstant) != 0;
}

}  // namespace Sound
