#pragma once
// A smoke shell: a shell that carries coloured smoke instead of damage. It
// starts smoking at its first impact (or when its explosion timer arms it),
// never ends by an impact, and smokes until its life runs out.

#include <array>
#include <memory>

#include "entities/entity_effects_link.h"
#include "game/weapons/shot_shell.h"

class SmokeShell final : public ShotShell {
 public:
  // The ammunition's air friction, its "smokeColor" and the smoke effects
  // of the root configuration class its "effectsSmoke" names.
  SmokeShell(EntityAIFull* shooter, const AmmoType& ammo, bool effective);
  ~SmokeShell() override;
  size_t MemorySize() const override { return sizeof(SmokeShell); }

  bool IsSmoking() const { return smoking_; }
  const std::array<float, 4>& SmokeColor() const { return smokeColor_; }

  // The shell's flight, then, while smoking, a step of the smoke with the
  // colour and a zero fifth value.
  void Simulate(float deltaT, int32_t listIndex) override;
  // Any impact starts the smoke; the shell flies, slides or rests on.
  bool HitEffects(const CollisionResult* result, const Vector3& position, const Vector3& normal,
                  const Vector3& velocityAfter) override;
  // "smoking" (true when absent), then the shell's entries.
  LSError Serialize(ParamArchive& archive) override;

 private:
  std::unique_ptr<EntityEffectsLink> smoke_;
  bool smoking_ = false;
  std::array<float, 4> smokeColor_{};
};
