/*
 * Runs the smoke, the delayed explosion and the flash of a burning wreck as one entity. Each step
 * tries the explosion first, then ages the smoke column and the two fire bursts, deletes the
 * entity when nothing is left to happen, and finally updates the light. A strong enough explosion
 * restarts the column and the bursts, which is why it has to come before the test for the end. The
 * attached form supplies the vehicle that sets the blast's strength, and
 * CreateDestructedEngineSmoke builds one with its own timings.
 */
#include "effects/smoke/smoke_source_vehicle.h"

#include <algorithm>
#include <cmath>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "config/readers/sound_pars.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "entities/entity_ai.h"
#include "entities/entity_creation.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "entities/lights/scene_lights.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/hit_info.h"
#include "landscape/landscape.h"

namespace smoke_source_vehicle {
namespace {

constexpr float kFireInterval = 0.05f;
constexpr float kFireIntensity = 0.8f;
constexpr Color kDarkFireColor{0.15f, 0.15f, 0.1f, 1.0f};
constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
// Weaker explosions only mark the wreck exploded.
constexpr float kSmallestBlast = 50.0f;
// The flash is brightest after one second and gone after two.
constexpr float kFlashSeconds = 2.0f;
// A saved wreck without its explosion time explodes in its next step.
constexpr int64_t kUnsavedExplosionTime = -2147483647;

// Gives a null entry when the config has no CfgCloudlets class; the "Explosion" and
// "DestructedEngineSmoke" lookups test for that.
ParamEntryPtr CloudletClass(const char* name) {
  const ParamEntryPtr cloudlets = GlobalConfig().FindEntry("CfgCloudlets");
  if (cloudlets.IsNull() || !cloudlets->IsClass()) return ParamEntryPtr();
  return cloudlets->GetEntry(name);
}

// The cast is valid only after the kind check. Any other object counts as 0, which leaves its
// explosion below kSmallestBlast.
float SecondaryExplosionOf(const Object& object) {
  if (!object.IsKindOf(NetworkObjectKind::EntityAI)) return 0.0f;
  return static_cast<const EntityAI&>(object).GetSecondaryExplosion();
}

// A float whose default is not written and is what a load without it reads.
LSError SerializeFloatDefault(ParamArchive& archive, const char* name, float& value, float byDefault) {
  // Exact comparison is meant here: only the very value that a load puts back may be left out.
  // Changing a default therefore also changes what saves without the key load as.
  if (archive.IsSaving() && value == byDefault) return LSOK;
  if (archive.IsLoading() && !archive.Exists(name)) {
    value = byDefault;
    return LSOK;
  }
  return archive.SerializeFloat(name, value, 1);
}

Object* MakeSmokeSource(EntityType&, bool, const CreationRecord&) {
  return new SmokeSourceVehicle(CloudletClass("DefaultSmoke"), 1.0f, nullptr);
}

}  // namespace
}  // namespace smoke_source_vehicle

SmokeSourceVehicle::SmokeSourceVehicle(const ParamEntryPtr& cls, float density, float size, Object* owner)
    : Entity(nullptr, SmokeSourceType(), CreationRecord{}),
      smoke_(cls),
      owner_(owner),
      fire_(Ref<LODShape>(), smoke_source_vehicle::kFireInterval),
      darkFire_(CoreCloudletShape("cloudletBasic"), smoke_source_vehicle::kFireInterval) {
  // The column has just loaded its class, so these two calls override the class's density, spread,
  // rise and puff size.
  smoke_.SetDensity(density);
  smoke_.SetSize(size);
  SetKind(ObjectKind::Effect);
  // Read after SetDensity, which sets the interval: a density of 2 gives a precision of 0.15.
  SetSimulationPrecision(smoke_.interval);
  SetSecondaryPrecisions(0.0f);
  const ParamEntryPtr explosion = smoke_source_vehicle::CloudletClass("Explosion");
  if (explosion.IsValid() && explosion->IsClass()) fire_.Load(explosion);
  // Comes after the load of the "Explosion" class so that the wreck's size has the last word.
  for (WeaponCloudsSource* source : {&fire_, &darkFire_}) source->size = source->sourceSize = size;
  darkFire_.cloudletColor = smoke_source_vehicle::kDarkFireColor;
}

SmokeSourceVehicle::~SmokeSourceVehicle() = default;

void SmokeSourceVehicle::ExplodeAt(Time when) {
  // With the explosion due at 100 s, a call for 80 s changes nothing, as 100 is not above 110,
  // while a call for 60 s moves it to 60. The time starts at Time::kMax, so a first call normally
  // sets it. A later time never delays it.
  if (explosionTime_ > when.AddSeconds(30.0f)) explosionTime_ = when;
  Explode();
}

void SmokeSourceVehicle::Explode() {
  if (exploded_ || GlobalGameTime < explosionTime_) return;
  // Set before anything can return, so a missing ammo type or a weak blast is not tried again and
  // Simulate can still delete the entity.
  exploded_ = true;
  const Ref<ObjectType> ammo = TheAmmoValues().FindType("FuelExplosion");
  if (ammo == nullptr) {
    ErrF("No explosion type");
    return;
  }
  HitInfo hit(Cartridge{0.0f, ammo}, GetVisualState().Position(), Vector3(), Vector3(0.0f, 1.0f, 0.0f), Vector3());
  Entity* const vehicle = BurningVehicle();
  if (vehicle != nullptr) {
    const float r1 = RandomFloat();
    const float r2 = RandomFloat();
    // The sum of two draws runs from 0 to 2 and favours the middle. With 0.5 and 0.75 the factor
    // lies between 0.5 and 1.0, so maxExplosionFactor_ is its average and not its upper limit.
    const float factor = minExplosionFactor_ + (maxExplosionFactor_ - minExplosionFactor_) * (r1 + r2);
    const float strength = smoke_source_vehicle::SecondaryExplosionOf(*vehicle) * factor;
    // Keeps the ratio of indirect to direct hit: 100 and 60 scaled to a strength of 200 give 120.
    // It needs the old hit, so it must precede the next assignment.
    hit.indirectHit = hit.hit != 0.0f ? hit.indirectHit * strength / hit.hit : 0.0f;
    hit.hit = strength;
  }
  lastHit_ = hit.hit;
  // The bound itself is refused, and so is NaN. lastHit_ has been recorded by now even for a weak
  // blast.
  if (!(hit.hit > smoke_source_vehicle::kSmallestBlast)) return;
  BurnAnew(hit.hit);
  PlayEngineHit();
  // An entity that is not local still shows the fire and plays the sound, but deals no damage.
  if (!IsLocal()) return;
  ++damageApplied_;
  if (Landscape* const landscape = CurrentLandscape()) {
    landscape->ExplosionDamage(owner_.Get(), Vector3(), vehicle, Vector3(), hit, nullptr, -1, 1.0f, 0.3f, 0.0f);
  }
}

void SmokeSourceVehicle::BurnAnew(float hit) {
  // A hit of 500 gives a size of 0.5 and a time of 1 s. The size stops growing at a hit of 1250,
  // the time already at 625.
  const float fireSize = std::clamp(0.001f * hit, 0.25f, 1.25f);
  const float fireTime = std::clamp(0.002f * hit, 0.25f, 1.25f);
  for (WeaponCloudsSource* source : {&fire_, &darkFire_}) {
    source->size = source->sourceSize = fireSize;
    source->Start(fireTime);
  }
  // Clears the fade-in so that the column is at full density from its next step, even if it had
  // already run out.
  smoke_.in = smoke_.inTime = smoke_.invIn = 0.0f;
  // Between 32 and 48 seconds, used once for the full phase and again for the fade-out. It cannot
  // be 0, so the division below needs no check.
  const float burn = (0.8f + 0.4f * RandomFloat()) * 40.0f;
  smoke_.timeToLive = smoke_.out = smoke_.outTime = burn;
  smoke_.invOut = 1.0f / burn;
}

void SmokeSourceVehicle::PlayEngineHit() {
  // Drawn before the config checks, so the random sequence advances the same way whether or not a
  // sound is configured. It varies the frequency by up to 5 percent either way.
  const float pitch = 0.95f + 0.1f * RandomFloat();
  const ParamEntryPtr destroy = GlobalConfig().FindEntry("CfgDestroy");
  if (destroy.IsNull() || !destroy->IsClass()) return;
  const ParamEntryPtr engineHit = destroy->FindEntry("EngineHit");
  if (engineHit.IsNull() || !engineHit->IsClass()) return;
  const ParamEntryPtr soundEntry = engineHit->FindEntry("sound");
  SoundPars pars;
  if (soundEntry.IsNull() || !pars.Load(*soundEntry)) return;
  ++soundsPlayed_;
  SoundStart start;
  start.name = pars.name.CStr() != nullptr ? pars.name.CStr() : "";
  start.owner = this;
  start.position = GetVisualState().Position();
  start.volume = pars.volume;
  start.frequency = pars.frequency * pitch;
  start.distance = pars.distance;
  // The entity owns the playing sound through sound_, so the handle lives as long as the entity or
  // until another sound replaces it.
  sound_ = CurrentSoundScene().Play(start);
}

void SmokeSourceVehicle::Simulate(float deltaT, int32_t level) {
  // Must run before the column's step: an explosion rewinds the column, and finished then comes
  // out false in the same step.
  Explode();
  const Vector3 position = GetVisualState().Position();
  const Vector3 speed = CurrentState().Speed();
  const bool finished = smoke_.Simulate(position, speed, deltaT);
  if (fire_.timeToLive < 0.0f && darkFire_.timeToLive < 0.0f) {
    // A column that has ended keeps its entity alive until the explosion has taken place.
    if (exploded_ && finished && !IsMarkedDeleted()) DoSetDelete();
  } else {
    fire_.Simulate(position, speed, smoke_source_vehicle::kFireIntensity, deltaT);
    darkFire_.Simulate(position, speed, smoke_source_vehicle::kFireIntensity, deltaT);
  }
  SimulateFlash(deltaT, level);
}

void SmokeSourceVehicle::SimulateFlash(float deltaT, int32_t level) {
  // The level only decides whether a light is created; an existing one runs to its end at any
  // level. It starts black, and its brightness is set further down in the same call.
  if (fire_.timeToLive >= 0.0f && level <= 2 && light_ == nullptr) {
    light_ = new LightPoint(smoke_source_vehicle::kBlack, smoke_source_vehicle::kBlack);
    TheSceneLights().AddLight(*light_);
    TheSceneLights().AddLightSecondary(*light_);
  }
  if (light_ == nullptr) return;
  lightTime_ += deltaT;
  // A triangle over time, scaled by the puff size: at size 1 it gives 0.5 after half a second, 1
  // after one second and 0.5 again after one and a half. The max keeps it from going negative past
  // two seconds.
  const float intensity = std::max((1.0f - std::fabs(lightTime_ - 1.0f)) * smoke_.size, 0.0f);
  light_->Frame().SetPosition(GetVisualState().Position());
  light_->SetDiffuse(Color{intensity, intensity, intensity, intensity});
  light_->SetAmbient(Color{0.2f * intensity, 0.2f * intensity, 0.2f * intensity, intensity});
  if (lightTime_ >= smoke_source_vehicle::kFlashSeconds) light_ = nullptr;
}

LSError SmokeSourceVehicle::Serialize(ParamArchive& archive) {
  if (const LSError error = Entity::Serialize(archive); error != LSOK) return error;
  // The column writes into this same archive level and not into an object of its own, so its keys
  // must stay distinct from those of the entity and of the lines below.
  if (const LSError error = smoke_.Serialize(archive); error != LSOK) return error;
  // The light itself is not stored. If the fire is still burning after a load, SimulateFlash makes
  // a new one and continues from this time.
  if (const LSError error = archive.SerializeFloat("_lightTime", lightTime_, 1); error != LSOK) return error;
  if (const LSError error = SerializeLink(archive, "_owner", owner_); error != LSOK) return error;
  if (const LSError error = archive.SerializeObject("_fire", fire_, 1); error != LSOK) return error;
  if (const LSError error = archive.SerializeObject("_darkFire", darkFire_, 1); error != LSOK) return error;
  if (const LSError error =
          smoke_source_vehicle::SerializeFloatDefault(archive, "_minExplosionFactor", minExplosionFactor_, 0.5f);
      error != LSOK) {
    return error;
  }
  if (const LSError error =
          smoke_source_vehicle::SerializeFloatDefault(archive, "_maxExplosionFactor", maxExplosionFactor_, 0.75f);
      error != LSOK) {
    return error;
  }
  if (const LSError error = archive.SerializeBool("_exploded", exploded_, 1); error != LSOK) return error;
  if (archive.IsLoading() && !archive.Exists("_explosionTime")) {
    // Has no effect on a wreck loaded as exploded, since Explode tests that flag first.
    explosionTime_ = Time(smoke_source_vehicle::kUnsavedExplosionTime);
    return LSOK;
  }
  return archive.SerializeTime("_explosionTime", explosionTime_, 1);
}

SmokeSourceOnVehicle::SmokeSourceOnVehicle(const ParamEntryPtr& cls, float density, float size, Object* owner,
                                           Entity* vehicle, const Vector3& position)
    : SmokeSourceVehicle(cls, density, size, owner), AttachedOnVehicle(vehicle, position, Vector3{0, 0, 1}, false) {}

// Directions are only turned by the vehicle's orientation, while the point goes through the full
// transform.
void SmokeSourceOnVehicle::UpdatePosition(const Matrix4& vehicleTransform) {
  if (Vehicle() == nullptr) return;
  Vector3 direction = vehicleTransform.orientation * ModelDirection();
  Vector3 up = vehicleTransform.orientation * Vector3{0, 1, 0};
  Matrix4 placed;
  placed.position = vehicleTransform.TransformPoint(ModelPosition());
  placed.orientation.SetDirectionAndUp(direction, up);
  Move(placed);
}

Ref<SmokeSourceOnVehicle> CreateDestructedEngineSmoke(Entity& vehicle, Object* killer, float density, float size,
                                                  const Vector3& modelPoint) {
  const ParamEntryPtr cls = smoke_source_vehicle::CloudletClass("DestructedEngineSmoke");
  if (cls.IsNull() || !cls->IsClass()) return Ref<SmokeSourceOnVehicle>();
  // Scales all three phases together, from 0.16 to 0.24. At 0.2 the column fades in for 1 s, stays
  // full for 6 s and fades out for 6 s.
  const float h = 0.2f * (0.8f + 0.4f * RandomFloat());
  Ref<SmokeSourceOnVehicle> smoke(new SmokeSourceOnVehicle(cls, density, size, killer, &vehicle, modelPoint));
  SmokeSource& column = smoke->Column();
  const auto inverse = [](float seconds) { return seconds > 0.0f ? 1.0f / seconds : 0.0f; };
  // These replace the times the constructor loaded from the class, and each inverse must be
  // changed together with its length. The explosion remains unscheduled until ExplodeAt is called.
  column.timeToLive = 30.0f * h;
  column.in = column.inTime = 5.0f * h;
  column.invIn = inverse(5.0f * h);
  column.out = column.outTime = 30.0f * h;
  column.invOut = inverse(30.0f * h);
  const float m = RandomFloat();
  // One draw scales colour and alpha alike: 0.5 gives 0.075, 0.075, 0.05 and alpha 0.5.
  column.cloudletColor = {0.15f * m, 0.15f * m, 0.1f * m, m};
  Matrix4 at = smoke->GetVisualState().Transform();
  at.position = vehicle.GetVisualState().Transform().TransformPoint(modelPoint);
  // Placed at the vehicle's point before it joins the world, keeping its own orientation.
  smoke->Move(at);
  CurrentEntityWorld().AddAnimal(*smoke);
  return smoke;
}

EntityType* SmokeSourceType() { return GVehicleTypeBank().New("#smokesource"); }

void RegisterSmokeSourceCreation() {
  for (EntityCreationTable* rows : {&InternalCreationRows(), &PlainCreationRows()}) {
    rows->Register("smokesource", smoke_source_vehicle::MakeSmokeSource);
  }
}
