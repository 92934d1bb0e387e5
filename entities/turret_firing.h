#pragma once
// The firing value a primary gunner's turret keeps (0 to 1, raised by
// every shot): the turret layer above keeps it, so the after-shot step
// hands each shot of a turret here. Until that layer installs its answer
// no turret keeps a value and a shot changes nothing.

class Turret;
class TurretType;

class TurretFiring {
 public:
  // One shot raises a primary gunner's turret value by this much.
  static constexpr float kShotStep = 1.0f / 30.0f;

  virtual ~TurretFiring() = default;
  virtual void AddShot(Turret& turret, const TurretType& type) {}
};

// The installed answer, or the neutral one; never null.
TurretFiring& CurrentTurretFiring();
// Installing null goes back to the neutral answer.
void InstallTurretFiring(TurretFiring* firing);
