#pragma once
// The sounds a projectile makes at the listener without hitting him: the
// crack of a supersonic bullet passing or stopping just short of him, and
// the fly-by of a slower one passing within 5 m. The World hands it each
// new fast entity and steps it once a frame in its sound pass.
//
// Each tracked projectile causes at most one sound and is dropped once it
// has passed the listener, stopped or gone. Where sound is not simulated
// nothing is tracked: the step never runs there, so the lists would only
// grow.

#include <functional>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "objects/object_link.h"
#include "world/world_sounds.h"

class AmmoType;

class WorldBulletSounds final : public BulletSoundManager {
 public:
  // The variables a bullet's sound set is selected by, in this order.
  static constexpr int32_t kVariableCount = 9;
  static const char* const kVariableNames[kVariableCount];

  // listener: where the sounds are heard from (the scene's listener);
  // simulated: whether this process simulates sound at all.
  WorldBulletSounds(std::function<Vector3()> listener, std::function<bool()> simulated);

  void Add(Entity& projectile) override;
  void Simulate() override;
  void Clear() override;

  int32_t SupersonicCount() const { return supersonic_.Size(); }
  int32_t SubsonicCount() const { return subsonic_.Size(); }

 private:
  struct Supersonic {
    Vector3 velocity;
    ObjectLink projectile;
    const AmmoType* ammo;
  };
  struct Subsonic {
    ObjectLink projectile;
    Vector3 closest;
    const AmmoType* ammo;
  };

  // Whether the listener lies more than half a metre ahead along the
  // projectile's flight.
  static bool Approaching(const Entity& projectile, const Vector3& listener);
  void TrackSubsonic(Entity& projectile, const AmmoType* ammo, const Vector3& listener);
  // Whether the projectile's element stays for the next frame.
  bool StepSupersonic(Supersonic& element, const Vector3& listener);
  bool StepSubsonic(Subsonic& element, const Vector3& listener);
  static void Crack(const AmmoType& ammo, const Vector3& position, const Vector3& velocity,
                    float distance, float speed, float volumeFactor);
  static void FlyBy(const AmmoType& ammo, const Vector3& position, const Vector3& velocity);

  std::function<Vector3()> listener_;
  std::function<bool()> simulated_;
  AutoArray<Supersonic> supersonic_;
  AutoArray<Subsonic> subsonic_;
};
