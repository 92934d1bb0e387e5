/*
 * Gives projectiles their shared life: each is counted on construction and counted out on
 * destruction, and the factory's caps rest on those counts. While it lives, a shot carries one
 * looped flying sound and can be ended when its position or speed stops being finite. Its state
 * goes to other machines in the creation message and to saved games through the archive. HitSource
 * turns a shot, or a collision without one, into the cause of a hit.
 */
#include "game/weapons/shot.h"

#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "config/param_archive.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/shot_messages.h"
#include "network/messages/network_transfer.h"
#include "objects/sound_scene.h"

namespace shot_base_impl {
namespace {

// The live shots, in all and per shooter. Shots live on the main thread
// only: no lock.
struct ShotCensus {
  int32_t total = 0;
  std::unordered_map<const void*, int32_t> byShooter;
};

ShotCensus& Census() {
  static ShotCensus census;
  return census;
}

void CountIn(const void* shooter) {
  ShotCensus& census = Census();
  ++census.total;
  if (shooter != nullptr) ++census.byShooter[shooter];
}

void CountOut(const void* shooter) {
  ShotCensus& census = Census();
  --census.total;
  // Shots without a shooter were counted in the total only.
  if (shooter == nullptr) return;
  const auto found = census.byShooter.find(shooter);
  if (found == census.byShooter.end()) return;
  // The entry goes with the last shot, so the map holds only shooters with live shots and does not
  // grow with everyone who ever fired.
  if (--found->second <= 0) census.byShooter.erase(found);
}

bool FiniteVector(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A float entry written only when it differs from its default, read as
// the default when absent.
LSError ShotArchiveFloat(ParamArchive& archive, const char* name, float& value, int minVersion, float fallback) {
  // An archive older than the entry leaves the value untouched, with no fallback applied.
  if (archive.GetArVersion() < minVersion) return LSOK;
  if (archive.IsSaving()) {
    if (value == fallback) return LSOK;
    return archive.SerializeFloat(name, value, minVersion);
  }
  if (!archive.Exists(name)) {
    value = fallback;
    return LSOK;
  }
  return archive.SerializeFloat(name, value, minVersion);
}

}  // namespace
}  // namespace shot_base_impl

Shot::Shot(EntityAIFull* shooter, const AmmoType& ammo)
    : Entity(ammo.GetShape(), const_cast<AmmoType*>(&ammo), CreationRecord{}),
      ammo_(&ammo),
      parent_(shooter),
      countedShooter_(shooter) {
  // A missing shape is only reported; the shot is still made and counted.
  if (ammo.GetShape() == nullptr) LstF("No shape for ammo type %s", ammo.GetClassName().CStr());
  timeToLive_ = ammo.timeToLive;
  SetSimulationPrecision(ammo.simulationStep);
  SetSecondaryPrecisions(0.0f);
  // The destructor counts out the same stored pointer. The parent link cannot serve for this,
  // because loading a saved game may change it.
  shot_base_impl::CountIn(countedShooter_);
}

Shot::~Shot() {
  flySound_.reset();
  shot_base_impl::CountOut(countedShooter_);
}

int32_t LiveShotCount() { return shot_base_impl::Census().total; }

// Answers 0 for a null shooter, whose shots are not entered in the map.
int32_t LiveShotCountOf(const void* shooter) {
  const auto& counts = shot_base_impl::Census().byShooter;
  const auto found = counts.find(shooter);
  return found != counts.end() ? found->second : 0;
}

void Shot::AssignSeed() {
  const auto micros = static_cast<uint64_t>(GetPerformanceTime(1000000.0));
  // Clearing the lowest bit makes the seed even: 1234567 becomes 1234566. The 32 bits wrap after
  // about 71 minutes, so seeds do not order shots by age.
  seed_ = static_cast<uint32_t>(micros) & ~1u;
}

void Shot::Sound(bool, float) {
  const SoundPars& fly = ammo_->soundFly;
  const Vector3 at = CurrentState().Position();
  const Vector3 speed = CurrentState().Speed();
  if (!flySound_) {
    if (fly.name.GetLength() == 0) return;
    SoundScene& scene = CurrentSoundScene();
    // An inaudible shot starts nothing now but is asked again at the next call, so the sound can
    // begin once the shot comes within hearing.
    if (!scene.IsAudible(at, fly.volume)) return;
    SoundStart start;
    start.name = fly.name.CStr();
    start.owner = this;
    start.position = at;
    start.velocity = speed;
    start.volume = fly.volume;
    start.frequency = fly.frequency;
    start.distance = fly.distance;
    start.playback = SoundPlayback::kLooped;
    flySound_ = scene.Play(start);
    return;
  }
  flySound_->MoveTo(at, speed);
}

void Shot::StopFlyingSound() { flySound_.reset(); }

bool Shot::EndIfNotFinite() {
  if (shot_base_impl::FiniteVector(CurrentState().Position()) &&
      shot_base_impl::FiniteVector(CurrentState().Speed())) {
    return false;
  }
  EndAsNotFinite();
  return true;
}

void Shot::EndAsNotFinite() {
  // A shot already marked for deletion is left alone, which keeps the report to one line.
  if (IsMarkedDeleted()) return;
  LstF("Projectile of %s ended: its flight is no longer a number", ammo_->GetClassName().CStr());
  SetDelete();
}

int32_t Shot::GetNMType(int32_t updateClass) const {
  switch (updateClass) {
    case NMCCreate: return NetworkMessageCreateShot::kType;
    // -1 stands for no message: after creation every machine flies its own copy, so these updates
    // are not sent.
    case NMCUpdateGeneric:
    case NMCUpdateDamage:
    case NMCUpdatePosition: return -1;
    default: return Entity::GetNMType(updateClass);
  }
}

int32_t Shot::TransferMsg(NetworkMessageContext& context) {
  if (context.MessageClass() != NMCCreate) return Entity::TransferMsg(context);
  auto* const message = dynamic_cast<NetworkMessageCreateShot*>(context.Record());
  if (message == nullptr) return kNetworkTransferBadRecord;
  if (context.IsSending()) {
    // The entity's own fields go first, and a result above 1 from them stops the message before
    // the shot's fields are filled.
    if (const int32_t result = TransferBase(context); result > 1) return result;
    message->parent = ShotReferenceTo(Parent());
    message->type = ammo_->GetClassName();
    message->createPos = CurrentState().Position();
    message->createOrient = CurrentState().Orientation();
    message->createSpeed = CurrentState().Speed();
    message->timeToLive = timeToLive_;
    return kNetworkTransferOk;
  }
  // Shooter and ammunition are not read here, since the constructor has already taken both.
  Matrix4 placed;
  placed.orientation = message->createOrient;
  placed.position = message->createPos;
  Move(placed);
  SetSpeed(message->createSpeed);
  timeToLive_ = message->timeToLive;
  return kNetworkTransferOk;
}

NetworkMessageFormat& Shot::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  if (updateClass != NMCCreate) return Entity::CreateFormat(updateClass, format);
  return CreateShotFormat(format);
}

LSError Shot::Serialize(ParamArchive& archive) {
  if (const LSError error = Entity::Serialize(archive); error != LSOK) return error;
  if (archive.GetArVersion() >= 1) {
    if (const LSError error = SerializeLink(archive, "Parent", parent_); error != LSOK) return error;
  }
  // A life of exactly 10 seconds is left out of the save and comes back as the default.
  return shot_base_impl::ShotArchiveFloat(archive, "timeToLive", timeToLive_, 1, kDefaultShotTimeToLive);
}

HitSource::HitSource(const Shot* shot, EntityAIFull* owner, const Object& object, const Vector3& vector)
    : owner(owner), position(vector) {
  if (shot != nullptr) {
    counts = shot->IsLocal();
    ammo = &shot->Ammo();
    fromShot = true;
    // Points back along the flight, towards where the shot came from.
    direction = -shot->CurrentState().Orientation().Direction();
    return;
  }
  ammo = nullptr;
  fromShot = false;
  counts = owner == nullptr || owner->IsLocal();
  // Without a shot the vector serves twice: unchanged as the position, and turned by the object's
  // orientation as the direction.
  direction = object.GetTransform().orientation * vector;
}

bool Shot::IsDrawn(const Vector3& cameraSpeed) const {
  // Squares are compared to spare a root. A shot at 450 m/s beside a camera moving 100 m/s the
  // same way differs by 350 and is drawn; for a camera at rest it is not.
  return HasShape() && (CurrentState().Speed() - cameraSpeed).SquaredSize() <= kDrawnSpeedSquared;
}
