#pragma once
// The car's wheel ray caster: all four wheel rays of a physics step in one
// call, the terrain answered from the landscape (its height with a bump
// that grows with speed, its surface material and dust, the water over
// it), every other body near the chassis by Bullet's ray test. Besides the
// hits it leaves, per wheel, the water state, the ground height and the
// dust for the car's effects, and whether any wheel met water.

#include <array>
#include <cstdint>

#include "core/math/vector3.h"
#include "src/physics/bullet_raycast_vehicle.h"

namespace zrn {
class BulletManager;
class ContactMaterial;
}  // namespace zrn

// What the wheel rays ask of the landscape.
class CarGround {
 public:
  struct Surface {
    // The terrain or road height, water left out.
    float height = 0.0f;
    float slopeX = 0.0f;
    float slopeZ = 0.0f;
    // The surface's bump at that point for the amplitude asked: the value
    // noise less one half, times the amplitude and the surface's roughness
    // (0 without a surface).
    float bump = 0.0f;
    float dust = 0.0f;
    // The surface's contact material; null without one.
    const zrn::ContactMaterial* material = nullptr;
  };

  virtual ~CarGround() = default;
  // The highest water surface at the position.
  virtual float WaterSurfaceY(const Vector3& position) = 0;
  // False when there is no landscape to ask: the terrain body's own ray
  // test answers then.
  virtual bool GroundAt(const Vector3& position, float bumpAmplitude, Surface& out) = 0;
};

// The running server's landscape; without one, no water and no answer.
class LandscapeCarGround final : public CarGround {
 public:
  float WaterSurfaceY(const Vector3& position) override;
  bool GroundAt(const Vector3& position, float bumpAmplitude, Surface& out) override;
};

// Per wheel, what the last cast found (wheels 0 front right, 1 back
// right, 2 front left, 3 back left).
struct CarWheelGround {
  static constexpr int kWheels = 4;
  // 0 dry, 1 the wheel reaches into water, 2 the wheel is under water.
  std::array<int32_t, kWheels> water{};
  // The water surface where state 1 was found.
  std::array<float, kWheels> waterLevel{};
  // The terrain height under the wheel, without the bump.
  std::array<float, kWheels> groundHeight{};
  std::array<float, kWheels> dust{};
  // Any terrain ray of the last cast found water.
  bool waterContact = false;
};

class CarRaycaster final : public zrn::VehicleRaycaster {
 public:
  // The ground and the per-wheel record must outlive the caster (the car
  // holds both; its physics body owns the caster).
  CarRaycaster(btDynamicsWorld& world, const zrn::BulletManager* materials, CarGround& ground, CarWheelGround& wheels);

  // A chassis whose transform is no number casts nothing: every wheel is
  // left without contact.
  void CastRays(const btCollisionObject& chassis, int32_t filterGroup, int32_t filterMask, zrn::WheelRay* rays,
                int32_t count) override;

  // The bump amplitude at the chassis's speed: |v| / mass x 500, at most 1.
  static float BumpScale(const btCollisionObject& chassis);

 private:
  bool IsTerrain(const btCollisionObject& candidate) const;
  // The terrain's answer for the ray; the water state is written either way.
  void CastTerrain(const btCollisionObject& terrain, int32_t wheel, float bumpScale, zrn::WheelRay& ray, float& best,
                   bool& water);
  // Without a landscape: the terrain shape's own cell walk.
  void CastTerrainShape(const btCollisionObject& terrain, int32_t wheel, zrn::WheelRay& ray, float& best);
  void CastObject(const btCollisionObject& candidate, int32_t wheel, int32_t filterGroup, int32_t filterMask,
                  zrn::WheelRay& ray, float& best);

  CarGround& ground_;
  CarWheelGround& wheels_;
};
