#pragma once
// The shotgun's shot: one projectile carrying 11 pellets that fly on their
// own from its first step, spread in two rings around its direction by the
// firing muzzle's spread angle. Each pellet ends at its first hit, on the
// ground or an object, where the shell's impact code applies it; pellets
// never ricochet or pass through.

#include <cstdint>
#include <vector>

#include "game/weapons/shot_shell.h"

class WeaponModePtr;

struct ShotPellet {
  Vector3 position;
  Vector3 velocity;
  int32_t alive = 1;
};
static_assert(sizeof(ShotPellet) == 28);

inline constexpr int32_t kSpreadPellets = 11;

class ShotSpread final : public ShotBullet {
 public:
  // Without a mode (a received creation) the pellets fly together.
  ShotSpread(EntityAIFull* shooter, const AmmoType& ammo, const WeaponModePtr* mode, bool effective);

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ShotSpread || ShotBullet::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ShotSpread); }
  void AssignSeed() override;

  void Simulate(float deltaT, int32_t listIndex) override;
  void CreatePellets();
  void MovePellets(float dt);

  const std::vector<ShotPellet>& Pellets() const { return pellets_; }
  float SpreadAngle() const { return spreadAngle_; }
  void SetSpreadAngle(float degrees) { spreadAngle_ = degrees; }

 private:
  std::vector<ShotPellet> pellets_;
  float spreadAngle_ = 0.0f;
};
