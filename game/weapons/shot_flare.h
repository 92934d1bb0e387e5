#pragma once
// An illuminating flare: a shell that, 2 s after launch, lights the point
// light its ammunition's "PointLight" class describes, carries it, plays
// its burning sound ("soundEngine") in place of the flying one, and sinks
// slowly on the added drag. A light with a fire effect flickers: each step
// its intensity follows fractal noise over the game time. It sends
// position updates (46). A server's scene is empty, so the light only
// keeps its state.

#include <memory>

#include "core/ref_count.h"
#include "entities/lights/entity_light_config.h"
#include "game/weapons/shot_shell.h"

class LightPointOnVehicle;
class PlayingSound;

class Flare final : public ShotShell {
 public:
  // How long after launch the flare lights.
  static constexpr float kLightDelay = 2.0f;
  // The burning flare's air friction.
  static constexpr float kBurningAirFriction = -0.2f;

  Flare(EntityAIFull* shooter, const AmmoType& ammo, bool effective);
  ~Flare() override;
  size_t MemorySize() const override { return sizeof(Flare); }

  const LightPointOnVehicle* Light() const { return light_.Get(); }
  const PointLightInfo& LightInfo() const { return lightInfo_; }
  // The flicker's phase, in [0, 10) for a light with a fire effect.
  float FlickerPhase() const { return flickerPhase_; }

  // The shell's flight; then, once its life is at most the ammunition's
  // less kLightDelay, the light is lit (once) and the drag raised.
  void Simulate(float deltaT, int32_t listIndex) override;
  // The shell's sounds until it burns; then the burning sound follows it.
  void Sound(bool cameraEntity, float deltaT) override;
  // Not while its light burns: the light stands for it.
  bool IsDrawn(const Vector3& cameraSpeed) const override;
  bool IsBurningSoundPlaying() const { return burnSound_ != nullptr; }
  // Creation 49 and position updates 46.
  int32_t GetNMType(int32_t updateClass) const override;

 private:
  void Ignite();
  void StartBurningSound();
  // The fire effect's intensity at this step's game time.
  void Flicker();

  Ref<LightPointOnVehicle> light_;
  std::unique_ptr<PlayingSound> burnSound_;
  PointLightInfo lightInfo_;
  float flickerPhase_ = 0.0f;
};
