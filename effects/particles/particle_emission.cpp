// The emission step of a source record and the making of one particle
// with its random spread. The order of the random draws is part of the
// algorithm: a recorded sequence gives the same particles.

#include <cmath>

#include "core/math/matrix3.h"
#include "core/random/random_generator.h"
#include "effects/particles/particle_source_base.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"

namespace {

ParticleEmissionScene& ParticleSceneStandIn() {
  static ParticleEmissionScene* const standIn = new ParticleEmissionScene();
  return *standIn;
}

ParticleEmissionScene* installedParticleScene = nullptr;

// At most this many particles in one step; the rest of the debt is dropped.
constexpr int kMaxParticlesPerStep = 1000;
// Particles of 10000 m/s or more are not made.
constexpr float kMaxParticleSpeedSquared = 1e8f;

// Spreads a draw evenly around zero: 0.75 becomes 0.5 and 0.25 becomes -0.5.
float SignedParticleDraw() { return 2.0f * RandomFloat() - 1.0f; }

}  // namespace

// Null means no name or a file not there yet, so callers have to expect it.
Ref<LODShape> ParticleEmissionScene::RequestShape(const RString& modelName, bool) {
  Ref<LODShape> model;
  if (modelName.IsEmpty()) return model;
  // Without waiting: false while the file is still being fetched.
  if (!GShapeBank().Preload(0, modelName.CStr(), 0, model)) return Ref<LODShape>();
  return model;
}

float ParticleEmissionScene::SurfaceHeight(float x, float z, float& gradientX, float& gradientZ) const {
  // Zeroed first so that a missing landscape reads as level ground.
  gradientX = 0.0f;
  gradientZ = 0.0f;
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->SurfaceYAboveWater(x, z, &gradientX, &gradientZ, nullptr) : 0.0f;
}

ParticleEmissionScene& TheParticleEmissionScene() {
  return installedParticleScene != nullptr ? *installedParticleScene : ParticleSceneStandIn();
}

ParticleEmissionScene* InstallParticleEmissionScene(ParticleEmissionScene* scene) {
  ParticleEmissionScene* const previous = &TheParticleEmissionScene();
  installedParticleScene = scene;
  return previous;
}

// The early returns come before the timer is touched, so a source that is switched off or far from
// the camera builds up no debt to release later.
void CParticleSourceBase::Simulate(const Object* entity, float deltaT) {
  if (interval <= 0.0f || type == nullptr) return;
  if (type->isObject && type->object.Get() == nullptr) return;
  ParticleEmissionScene& scene = TheParticleEmissionScene();
  if (shape == nullptr) shape = scene.RequestShape(particleShape, type->particleType == kParticleBillboard);
  const Vector3 sourcePosition = GetSourcePosition(entity);
  if (!scene.IsCameraNear(sourcePosition)) return;
  float lodCoef = scene.LodCoefficient(sourcePosition);
  // Written as a negated comparison so that NaN also becomes 1. With the next line the coefficient
  // stays within 1 to 3.
  if (!(lodCoef >= 1.0f)) lodCoef = 1.0f;
  if (lodCoef >= 3.0f) lodCoef = 3.0f;

  // With interval 0.1, nextTime 0.05 and a step of 0.2, the timer falls to -0.15 and two particles
  // bring it to 0.05. At coefficient 2 each one costs 0.4, so one is due and 0.25 remains.
  nextTime -= deltaT;
  int due = 0;
  while (nextTime <= 0.0f && due < kMaxParticlesPerStep) {
    ++due;
    nextTime += interval * lodCoef * lodCoef;
  }
  if (nextTime <= 0.0f) nextTime = 0.0f;

  const Vector3 current = PositionToWorld(entity, type->position);
  if (started) {
    if (due > 0) {
      const Vector3 speed = GetSourceSpeed(entity, Vector3{});
      // Spreads the particles along the path since the last step: four due get fractions 0.25,
      // 0.5, 0.75 and 1. While the shape is missing they are skipped but still paid for.
      for (int k = 1; k <= due; ++k) {
        if (shape != nullptr) {
          DropParticle(entity, lodCoef, previousPosition, static_cast<float>(k) / static_cast<float>(due), speed);
        }
      }
    }
  } else {
    // The first step has no earlier position, so fraction 1 places everything at the current one.
    for (int k = 0; k < due; ++k) {
      if (shape != nullptr) DropParticle(entity, lodCoef, Vector3{}, 1.0f, Vector3{});
    }
    started = true;
  }
  // Updated even when nothing was due, so the next step spans only its own movement.
  previousPosition = current;
}

void CParticleSourceBase::DropParticle(const Object* entity, float lodCoef, const Vector3& previous, float fraction,
                                       const Vector3& sourceSpeed) {
  if (type == nullptr) return;
  const CParticleType& t = *type;
  const ParticleRandomization& r = randomization;
  ParticleInit init;
  init.lifeTime = t.lifeTime + SignedParticleDraw() * r.lifeTimeVar;
  init.moveVelocity.x = t.moveVelocity.x + SignedParticleDraw() * r.moveVelocityVar.x;
  init.moveVelocity.y = t.moveVelocity.y + SignedParticleDraw() * r.moveVelocityVar.y;
  init.moveVelocity.z = t.moveVelocity.z + SignedParticleDraw() * r.moveVelocityVar.z;
  init.rotationVelocity = t.rotationVelocity + SignedParticleDraw() * r.rotationVelocityVar;
  init.randomDirectionPeriod = t.randomDirectionPeriod + SignedParticleDraw() * r.randomDirectionPeriodVar;
  init.randomDirectionIntensity = t.randomDirectionIntensity + SignedParticleDraw() * r.randomDirectionIntensityVar;
  init.angle = t.angle + SignedParticleDraw() * r.angleVar;
  // The exponential keeps the factor positive and even-handed: a variance of 0.7 gives about 0.5
  // to 2.
  init.sizeCoef = std::exp(SignedParticleDraw() * r.sizeVar);
  init.colorCoef.r = std::exp(SignedParticleDraw() * r.colorVar.r);
  init.colorCoef.g = std::exp(SignedParticleDraw() * r.colorVar.g);
  init.colorCoef.b = std::exp(SignedParticleDraw() * r.colorVar.b);
  init.colorCoef.a = std::exp(SignedParticleDraw() * r.colorVar.a);
  init.position = previous * (1.0f - fraction) + PositionToWorld(entity, t.position) * fraction;
  Vector3 spread;
  // Drawn z, y, x, unlike the velocity; reordering would change recorded sequences.
  spread.z = SignedParticleDraw() * r.positionVar.z;
  spread.y = SignedParticleDraw() * r.positionVar.y;
  spread.x = SignedParticleDraw() * r.positionVar.x;
  if (t.orientToSource) {
    spread = DirectionToWorld(entity, spread);
    init.moveVelocity = DirectionToWorld(entity, init.moveVelocity);
  }
  init.position += spread;
  // Only types with bones inherit the source's speed.
  if (t.bones.Size() > 0) init.moveVelocity += sourceSpeed;
  if (circleRadius > 0.0f) {
    // An extra draw, taken only with a circle. Angle 0 points along +z, so radius 5 adds (0, 0,
    // 5).
    const float theta = 2.0f * 3.14159265358979f * RandomFloat();
    init.position += Vector3{circleRadius * std::sin(theta), 0.0f, circleRadius * std::cos(theta)};
    float gradientX = 0.0f;
    float gradientZ = 0.0f;
    const float height =
        TheParticleEmissionScene().SurfaceHeight(init.position.x, init.position.z, gradientX, gradientZ);
    // At surface height 10, y 14 drops to 10 only with onSurface, while y 8 is raised to 10 either
    // way.
    if (onSurface || init.position.y < height) init.position.y = height;
    Matrix3 frame;
    // The frame stands on the slope's normal and faces outward, so circleVelocity turns with the
    // angle.
    frame.SetUpAndDirection(Vector3{-gradientX, 1.0f, -gradientZ}, Vector3{std::sin(theta), 0.0f, std::cos(theta)});
    init.moveVelocity += frame * circleVelocity;
  }
  // Checked last, on the sum of all velocity parts.
  if (init.moveVelocity.SquaredSize() >= kMaxParticleSpeedSquared) return;
  TheParticleEmissionScene().Emit(*this, init, lodCoef);
}
