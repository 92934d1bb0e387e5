/*
 * Gives explosion and hit code a single object to call for whatever lies above the landscape, and
 * a default for when no layer has installed one. Callers go through TheExplosionWorld, which picks
 * the installed object or a static instance of the base class. In that base class queries return
 * neutral answers and most actions only log through Absent, while IsAuthoritative and AddImpulse
 * do real work. An override therefore replaces one step without having to supply the others.
 */
#include "landscape/explosion_world.h"

#include <atomic>

#include "core/diagnostics.h"
#include "entities/entity.h"
#include "objects/object_network.h"

namespace {

// Not owned: nothing here deletes it, so the installer must keep the object alive until another
// pointer is installed.
ExplosionWorld* installedWorld = nullptr;

// One report line per kind of thing handed over while nothing is behind it.
void Absent(std::atomic<bool>& reported, const char* what) {
  // exchange returns the old value, so even when several threads arrive together exactly one of
  // them sees false and logs.
  if (!reported.exchange(true)) LstF("Explosions: %s: nothing behind this step yet", what);
}
// The flags stand for kinds, not methods: once Blind has logged through entityReported,
// RaiseHitPart and NotifyHit stay silent.
std::atomic<bool> forwardReported{false};
std::atomic<bool> effectsMessageReported{false};
std::atomic<bool> entityReported{false};
std::atomic<bool> effectReported{false};
std::atomic<bool> soundReported{false};
std::atomic<bool> impactReported{false};
std::atomic<bool> itemReported{false};

}  // namespace

bool ExplosionWorld::IsAuthoritative() const { return CurrentObjectNetwork().IsServer(); }
void ExplosionWorld::ForwardExplosionDamage(const ExplosionDamageRequest&) {
  Absent(forwardReported, "the request to the server");
}
bool ExplosionWorld::IsPlaying() const { return false; }
void ExplosionWorld::SendExplosionEffects(Object*, Object*, const HitInfo&, int32_t, float, float) {
  Absent(effectsMessageReported, "the effects message to clients");
}
// The kind check has to come before the static_cast; an object that is not an Entity is left
// without a push.
void ExplosionWorld::AddImpulse(Object& entity, const Vector3& impulse, const Vector3& torque) {
  // Entities take the push into their own rigid body for the next step.
  if (entity.IsKindOf(NetworkObjectKind::Entity)) static_cast<Entity&>(entity).AddImpulse(impulse, torque);
}
void ExplosionWorld::Blind(Object&, float, const HitInfo&, const Vector3&) {
  Absent(entityReported, "blinding and hit events of entities");
}
bool ExplosionWorld::HasHitPartHandler(const Object&) const { return false; }
std::optional<ComponentHitPoint> ExplosionWorld::HitPointOfComponent(const Object&, int32_t) const {
  return std::nullopt;
}
void ExplosionWorld::RaiseHitPart(Object&, const std::vector<HitPartInfo>&) {
  Absent(entityReported, "blinding and hit events of entities");
}
void ExplosionWorld::NotifyHit(Object&, const HitInfo&, int32_t) {
  Absent(entityReported, "blinding and hit events of entities");
}
void ExplosionWorld::CreateExplosion(const std::string&, Object*, float, const Vector3&) {
  Absent(effectReported, "explosion, crater and debris effects");
}
void ExplosionWorld::CreateCrater(const CraterRecord&) { Absent(effectReported, "explosion, crater and debris effects"); }
void ExplosionWorld::CreateDebris(const Vector3&, const Vector3&) {
  Absent(effectReported, "explosion, crater and debris effects");
}
void ExplosionWorld::PlayExplosionSound(const std::string&, const Vector3&, const ExplosionSoundEnvironment&) {
  Absent(soundReported, "hit and explosion sounds");
}
void ExplosionWorld::PlayHitSound(const std::string&, const Vector3&) { Absent(soundReported, "hit and explosion sounds"); }
void ExplosionWorld::AddImpact(const Vector3&, const ObjectType*) { Absent(impactReported, "the World's impact records"); }
std::optional<Vector3> ExplosionWorld::CameraPosition() const { return std::nullopt; }
float ExplosionWorld::BloodSetting() const { return 1.0f; }
ExplosionSoundEnvironment ExplosionWorld::Environment(const Vector3&) const { return {}; }

// The empty item has a null reference and all its flags false, so a caller must test it before
// using it.
HitDecalItem ExplosionWorld::NewVehicle(const std::string&) {
  Absent(itemReported, "items left by hits and projectile decals");
  return {};
}
void ExplosionWorld::SetQuantity(Object&, float) {}
void ExplosionWorld::AddCartridge(Object&, const Cartridge&) {}
void ExplosionWorld::PlaceLootOnGround(Object&, const Matrix4&) {}
// -1 means that no hit point covers the component, the same value a decal record starts with.
int32_t ExplosionWorld::HeaviestHitPointOfComponent(const Object&, int32_t) const { return -1; }
void ExplosionWorld::CreateProjectileDecal(const ProjectileDecalRecord&) {
  Absent(itemReported, "items left by hits and projectile decals");
}

ExplosionWorld& TheExplosionWorld() {
  static ExplosionWorld standIn;
  return installedWorld != nullptr ? *installedWorld : standIn;
}

ExplosionWorld* InstallExplosionWorld(ExplosionWorld* world) {
  ExplosionWorld* const previous = installedWorld;
  installedWorld = world;
  return previous;
}
