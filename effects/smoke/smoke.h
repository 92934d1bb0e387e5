#pragma once
// The base of the short-lived fading effects (puffs, stains, craters): an
// entity with a texture animation phase, a time of full visibility and a
// fade-in / fade-out envelope that drives its alpha and deletes it once
// the envelope and the first loop of its animation have run out.

#include <cstdint>

#include "entities/entity.h"

class Smoke : public Entity {
 public:
  // An animation period of 0 or below counts as a loop of 1/100000 s.
  Smoke(LODShape* shape, EntityType* type, float animationPeriod, float timeToLive);

  // The animation phase, then the envelope, then the alpha.
  void Simulate(float deltaT, int32_t level) override;
  // Ends the visible phase and fades out within at most that many seconds.
  virtual void StartFadeOut(float time);
  // The entity, then the envelope's ten stored values; the two inverses
  // are worked out again from a load.
  LSError Serialize(ParamArchive& archive) override;
  // Always stepped: its envelope runs out wherever it is.
  bool IsInActiveArea(int32_t listIndex) override { return true; }
  size_t MemorySize() const override { return sizeof(Smoke); }

  float Animation() const { return animation_; }
  float AnimationSpeed() const { return animationSpeed_; }
  float TimeToLive() const { return timeToLive_; }
  bool FirstLoop() const { return firstLoop_; }
  float Alpha() const { return alpha_; }
  float FadeValue() const { return fadeValue_; }
  float FadeIn() const { return fadeIn_; }
  float FadeInTime() const { return fadeInTime_; }
  float InvFadeIn() const { return invFadeIn_; }
  float FadeOut() const { return fadeOut_; }
  float FadeOutTime() const { return fadeOutTime_; }
  float InvFadeOut() const { return invFadeOut_; }
  // The alpha the object is drawn with: its own alpha times the envelope.
  float AlphaFactor() const { return alphaFactor_; }
  // Cleared once the envelope has run out.
  bool Visible() const { return visible_; }

  void SetAlpha(float alpha) { alpha_ = alpha; }
  void SetTimeToLive(float timeToLive) { timeToLive_ = timeToLive; }
  void SetAnimationSpeed(float speed) { animationSpeed_ = speed; }
  // Fade in over that many seconds from now; 0 or below: none.
  void SetFadeIn(float seconds);
  // Fade out over that many seconds once the visible phase ends; 0 or
  // below: none.
  void SetFadeOut(float seconds);

 protected:
  // Steps 2 and 3 of the step: the envelope and the alpha.
  void SimulateEnvelope(float deltaT);

  float animation_ = 0.0f;
  float animationSpeed_ = 100000.0f;
  float timeToLive_ = 0.0f;
  bool firstLoop_ = true;
  float alpha_ = 1.0f;
  float fadeValue_ = 0.0f;
  float fadeIn_ = 0.0f;
  float fadeInTime_ = 0.0f;
  float invFadeIn_ = 1000.0f;
  float fadeOut_ = 0.0f;
  float fadeOutTime_ = 0.0f;
  float invFadeOut_ = 1000.0f;

 private:
  float alphaFactor_ = 0.0f;
  bool visible_ = true;
};

// 1 / the period when above 0, else 100000.
float SmokeAnimationSpeed(float animationPeriod);
// Enters "smoke" in the creation rows: period 0.5, no time to live.
void RegisterSmokeCreation();
