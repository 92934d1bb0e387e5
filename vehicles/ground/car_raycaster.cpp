/*
 * Casts a car's wheel rays against the bodies near its chassis and keeps the nearest hit of each.
 * A running best fraction starts at 1 for a ray and is passed through the cast helpers, which
 * replace the hit only with a smaller one. Terrain is answered as a height from CarGround, or by
 * the terrain shape's ray test when there is no landscape; other bodies go through CastAgainst.
 * Along the way the shared CarWheelGround record receives water, ground height and dust per wheel.
 */
#include "vehicles/ground/car_raycaster.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "landscape/landscape.h"
#include "src/physics/heightfield_terrain_shape.h"
#include "src/physics/physics_material.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

namespace car_raycaster {
namespace {

// Bodies carrying either bit bear no wheel.
constexpr int kSkippedFlags = 0x1010;
// |v| x inverse mass x this is the bump amplitude (at most 1).
constexpr float kBumpPerSpeedOverMass = 4000.0f * 0.5f * 0.25f;

// Checks the origin and all nine basis numbers, since one NaN would spread into everything
// computed from the transform.
bool Finite(const btTransform& transform) {
  const btVector3& origin = transform.getOrigin();
  const btMatrix3x3& basis = transform.getBasis();
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(origin[i]) || !std::isfinite(basis[i].x()) || !std::isfinite(basis[i].y()) ||
        !std::isfinite(basis[i].z())) {
      return false;
    }
  }
  return true;
}

// A negative fraction with a null object marks a miss. The hit point and normal are not reset, so
// they mean something only after a hit.
void ClearHit(zrn::WheelRay& ray) {
  ray.fraction = -1.0f;
  ray.object = nullptr;
  ray.material = nullptr;
  ray.kind = 1;
}

// The exact kind is tested before the cast; null tells the caller to fall back to the terrain
// shape's material.
const zrn::ContactMaterial* ContactOf(const zrn::PhysicsMaterial* material) {
  if (material == nullptr || !material->IsKindOf(&zrn::BulletPhysicsMaterial::kTypeInfo)) return nullptr;
  return &static_cast<const zrn::BulletPhysicsMaterial*>(material)->Contact();
}

}  // namespace
}  // namespace car_raycaster

float LandscapeCarGround::WaterSurfaceY(const Vector3& position) {
  Landscape* const landscape = CurrentLandscape();
  // The lowest float lies below both ends of an ordinary ray, so CastTerrain reads it as dry.
  return landscape != nullptr ? landscape->WaterSurfaceY(position) : -FLT_MAX;
}

bool LandscapeCarGround::GroundAt(const Vector3& position, float bumpAmplitude, Surface& out) {
  Landscape* const landscape = CurrentLandscape();
  if (landscape == nullptr) return false;
  // Texture and bump start out empty, so ground without a texture or a surface ends up with no
  // material and no dust.
  const Texture* texture = nullptr;
  float bump = 0.0f;
  out.height = landscape->RoadSurfaceYWithRoughness(position, &out.slopeX, &out.slopeZ, &texture, bumpAmplitude, &bump);
  out.bump = bump;
  const SurfaceInfo* const surface = texture != nullptr ? texture->Surface() : nullptr;
  out.material = surface != nullptr ? car_raycaster::ContactOf(surface->physicsMaterial) : nullptr;
  out.dust = surface != nullptr ? surface->dust : 0.0f;
  return true;
}

CarRaycaster::CarRaycaster(btDynamicsWorld& world, const zrn::BulletManager* materials, CarGround& ground,
                           CarWheelGround& wheels)
    : VehicleRaycaster(world, materials), ground_(ground), wheels_(wheels) {}

// The factor is 4000 x 0.5 x 0.25 = 500: a 1000 kg car at 1 m/s gives 1 x 0.001 x 500 = 0.5 and
// reaches the cap of 1 at 2 m/s. A body with no inverse mass, or a chassis that is not a rigid
// body, gives 0.
float CarRaycaster::BumpScale(const btCollisionObject& chassis) {
  const btRigidBody* const body = btRigidBody::upcast(&chassis);
  if (body == nullptr) return 0.0f;
  const float scale = body->getLinearVelocity().length() * body->getInvMass() * car_raycaster::kBumpPerSpeedOverMass;
  return std::isfinite(scale) ? std::min(scale, 1.0f) : 0.0f;
}

// Told by the collision shape, which is also what makes the shape casts in the two terrain
// functions valid.
bool CarRaycaster::IsTerrain(const btCollisionObject& candidate) const {
  return zrn::HeightfieldTerrainShapeCommon::Of(candidate.getCollisionShape()) != nullptr;
}

void CarRaycaster::CastRays(const btCollisionObject& chassis, int32_t filterGroup, int32_t filterMask,
                            zrn::WheelRay* rays, int32_t count) {
  using namespace car_raycaster;
  // Cleared before the early return, so a call that casts nothing still leaves misses instead of
  // the previous step's hits.
  for (int32_t r = 0; r < count; ++r) ClearHit(rays[r]);
  if (count <= 0 || !Finite(chassis.getWorldTransform())) {
    wheels_.waterContact = false;
    return;
  }
  const float bumpScale = BumpScale(chassis);
  bool water = false;
  for (int32_t r = 0; r < count; ++r) {
    zrn::WheelRay& ray = rays[r];
    float best = 1.0f;
    for (const btCollisionObject* candidate : Candidates()) {
      // A hit at fraction 0 cannot be beaten, so the remaining candidates are skipped for this
      // ray.
      if (best <= 0.0f) break;
      if ((candidate->getCollisionFlags() & kSkippedFlags) != 0 || !candidate->hasContactResponse()) continue;
      if (IsTerrain(*candidate)) {
        CastTerrain(*candidate, r, bumpScale, ray, best, water);
      } else {
        CastObject(*candidate, r, filterGroup, filterMask, ray, best);
      }
    }
  }
  wheels_.waterContact = water;
}

void CarRaycaster::CastTerrain(const btCollisionObject& terrain, int32_t wheel, float bumpScale, zrn::WheelRay& ray,
                               float& best, bool& water) {
  const bool recorded = wheel >= 0 && wheel < CarWheelGround::kWheels;
  // Index 0 is a placeholder for a wheel beyond the record; each write through it is guarded by
  // recorded.
  const auto index = static_cast<size_t>(recorded ? wheel : 0);
  const Vector3 start(ray.from.x(), ray.from.y(), ray.from.z());
  const float startY = ray.from.y();
  const float endY = ray.to.y();
  const float surface = ground_.WaterSurfaceY(start);
  int32_t state = 0;
  // For a ray from height 2 down to 1, water at 2.5 gives state 2, at 1.5 state 1 and at 0.5 state
  // 0. This is stored before the ground is tested, so a wheel hanging over water without touching
  // ground still reports it.
  if (surface >= startY) {
    state = 2;
  } else if (surface >= endY) {
    state = 1;
    if (recorded) wheels_.waterLevel[index] = surface;
  }
  if (recorded) wheels_.water[index] = state;
  if (state != 0) water = true;

  CarGround::Surface ground;
  if (!ground_.GroundAt(start, bumpScale, ground)) {
    CastTerrainShape(terrain, wheel, ray, best);
    return;
  }
  const float g = ground.height + ground.bump;
  const float length = startY - endY;
  if (!(length != 0.0f)) return;
  // Uses heights alone, as the ray runs down the chassis and the ground is sampled under its
  // start. From 1.0 to 0.5 with ground at 0.7 the fraction is 0.3 / 0.5 = 0.6.
  const float f = (startY - g) / length;
  // Written as a negated test so that a NaN fraction is rejected too.
  if (!(f > 0.0f && f < best)) return;
  best = f;
  ray.fraction = f;
  ray.object = &terrain;
  ray.hitPoint = btVector3(ray.to.x(), g, ray.to.z());
  // The upward normal of a height field is (-dy/dx, 1, -dy/dz): a slope of 0.5 along x gives about
  // (-0.45, 0.89, 0) once scaled to length 1.
  btVector3 normal(-ground.slopeX, 1.0f, -ground.slopeZ);
  const float size = normal.length();
  ray.hitNormal = size > 0.0f && std::isfinite(size) ? normal / size : btVector3(0, 0, 0);
  ray.kind = 1;
  const auto* const shape = static_cast<const zrn::HeightfieldTerrainShapeCommon*>(terrain.getCollisionShape());
  ray.material = ground.material != nullptr ? ground.material : shape->Material();
  if (recorded) {
    // Stored without the bump, although the hit itself includes it, so the recorded height does
    // not jitter with speed.
    wheels_.groundHeight[index] = ground.height;
    wheels_.dust[index] = ground.material != nullptr ? ground.dust : 0.0f;
  }
}

void CarRaycaster::CastTerrainShape(const btCollisionObject& terrain, int32_t wheel, zrn::WheelRay& ray,
                                    float& best) {
  const auto* const shape = static_cast<const zrn::HeightfieldTerrainShapeCommon*>(terrain.getCollisionShape());
  const btTransform& place = terrain.getWorldTransform();
  btVector3 normal(0, 1, 0);
  const zrn::ContactMaterial* material = nullptr;
  // The ray is taken into the terrain's own space for the test. A rigid transform keeps fractions,
  // so the result applies to the world ray as it stands; only the normal has to be turned back.
  const float f = shape->RayTest(&terrain, place.invXform(ray.from), place.invXform(ray.to), normal, material);
  if (!(f > 0.0f && f < best)) return;
  best = f;
  ray.fraction = f;
  ray.object = &terrain;
  ray.hitPoint = ray.from.lerp(ray.to, f);
  ray.hitNormal = place.getBasis() * normal;
  ray.material = material != nullptr ? material : shape->Material();
  ray.kind = 1;
  if (wheel >= 0 && wheel < CarWheelGround::kWheels) {
    wheels_.groundHeight[static_cast<size_t>(wheel)] = ray.hitPoint.y();
    wheels_.dust[static_cast<size_t>(wheel)] = 0.0f;
  }
}

void CarRaycaster::CastObject(const btCollisionObject& candidate, int32_t wheel, int32_t filterGroup,
                              int32_t filterMask, zrn::WheelRay& ray, float& best) {
  ObjectHit hit;
  // CastAgainst fills the hit only as far as the filters and the shape allow, and a hit no nearer
  // than the best leaves both the ray and the wheel's record alone.
  if (!CastAgainst(candidate, ray.from, ray.to, filterGroup, filterMask, hit) || !(hit.fraction < best)) return;
  best = hit.fraction;
  ray.fraction = hit.fraction;
  ray.object = &candidate;
  ray.hitPoint = hit.point;
  // The reversed ray, so the suspension pushes along it whatever the slope.
  const btVector3 back = ray.from - ray.to;
  const float length = back.length();
  ray.hitNormal = length > 0.0f ? back / length : btVector3(0, 0, 0);
  ray.material = hit.material;
  ray.kind = 1;
  if (wheel >= 0 && wheel < CarWheelGround::kWheels) {
    // Replaces what farther terrain may have written for this wheel: a wheel standing on an object
    // raises no dust.
    wheels_.dust[static_cast<size_t>(wheel)] = 0.0f;
    wheels_.groundHeight[static_cast<size_t>(wheel)] = hit.point.y();
  }
}
