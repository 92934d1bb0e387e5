/*
 * Steps shells and bullets through the world and settles what they do at each surface they meet.
 * Simulate runs down the timers and calls FlightStep, which finds the nearest object or ground
 * hit, moves there and tries Deflect, then Penetrate, then StopAtSurface; the first two call
 * FlightStep again for the time left. The steps share the cached flight record, the recursion
 * depth and finished_, which nested steps only set so that Simulate can delete the shell once they
 * have returned. Path damage, line queries and random draws go through installable global hooks
 * with built-in defaults.
 */
#include "game/weapons/shot_shell.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <typeinfo>

#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "core/random/random_generator.h"
#include "entities/entity_ai.h"
#include "entities/hit_part.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "landscape/landscape.h"
#include "objects/collision_buffer.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

namespace shot_shell_impl {
namespace {

constexpr float kGravity = 9.8066f;
constexpr float kRestartOffset = 0.1f;
constexpr float kStopOffset = 0.001f;
// A ricochet or passage continues the step; a surface that turns the
// shell back onto itself again and again ends the step at this depth.
constexpr int32_t kMaxFlightDepth = 16;

class StandInPathHitSink final : public ShotPathHitSink {
 public:
  void ApplyPathHits(const AmmoType&, const std::vector<ShotPathHit>&) override {
    // The exchange lets one caller through even when several threads arrive together, so the
    // message is logged once per process.
    if (!said_.exchange(true)) LstF("Nothing applies the hits along a projectile's path yet");
  }

 private:
  std::atomic<bool> said_{false};
};

// The default is a function-local static, built on first use, so it is ready even if a shot is
// simulated during static initialisation. The other two hooks do the same.
StandInPathHitSink& StandInSink() {
  static StandInPathHitSink sink;
  return sink;
}
// Null means the default is in use. The hooks hold bare pointers and delete nothing: whoever
// installs an object must keep it alive until it is replaced and no running step still uses it.
std::atomic<ShotPathHitSink*> gSink{nullptr};

ShotLineQuery& PresentQuery() {
  static ShotLineQuery present;
  return present;
}
std::atomic<const ShotLineQuery*> gQuery{nullptr};

ShotDraws& GlobalDraws() {
  static ShotDraws draws;
  return draws;
}
std::atomic<ShotDraws*> gDraws{nullptr};

// Squares at or below FLT_MIN count as standing still, which keeps the callers' 1 / speed finite.
// Components of 1e-20 square to about 1e-40 and give 0.
float SpeedOf(const Vector3& v) {
  const float squared = v.SquaredSize();
  return squared > FLT_MIN ? std::sqrt(squared) : 0.0f;
}

// Each component moves toward 0 by at most `amount`, never past it.
float TowardZero(float value, float amount) {
  if (value > 0.0f) return std::max(0.0f, value - std::fabs(amount));
  if (value < 0.0f) return std::min(0.0f, value + std::fabs(amount));
  return 0.0f;
}

// Null when the face has no texture; callers take that as a surface without thickness or
// penetration data.
const SurfaceInfo* SurfaceOfResult(const CollisionResult& result) {
  return result.surface != nullptr ? result.surface->Surface() : nullptr;
}

// Restores the flight depth when a continuation returns.
class FlightDepthGuard {
 public:
  explicit FlightDepthGuard(int32_t& depth) : depth_(depth) { ++depth_; }
  ~FlightDepthGuard() { --depth_; }
  FlightDepthGuard(const FlightDepthGuard&) = delete;
  FlightDepthGuard& operator=(const FlightDepthGuard&) = delete;

 private:
  int32_t& depth_;
};

}  // namespace
}  // namespace shot_shell_impl

// The acquire load pairs with the release in the install function, so a thread that sees the new
// pointer also sees the object it points to fully built.
ShotPathHitSink& CurrentShotPathHitSink() {
  ShotPathHitSink* const installed = shot_shell_impl::gSink.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : shot_shell_impl::StandInSink();
}

ShotPathHitSink* InstallShotPathHitSink(ShotPathHitSink* sink) {
  return shot_shell_impl::gSink.exchange(sink, std::memory_order_acq_rel);
}

void ShotLineQuery::CollisionLine(const Shot& shot, CollisionBuffer& result, const Vector3& start,
                                  const Vector3& end) const {
  // Without a landscape the buffer stays as it was passed in, and FlightStep reads an empty one as
  // free flight.
  const Landscape* const landscape = CurrentLandscape();
  if (landscape == nullptr) return;
  // The shot and its shooter are both left out, otherwise a round could hit its own gun or vehicle
  // as it leaves the muzzle.
  const Landscape::FilterIgnoreTwo filter(&shot, shot.Parent());
  landscape->ObjectCollisionLine(0.0f, result, filter, start, end, 0.0f, IntersectionLevel::Fire,
                                 IntersectionLevel::None, 0);
}

const ShotLineQuery& CurrentShotLineQuery() {
  const ShotLineQuery* const installed = shot_shell_impl::gQuery.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : shot_shell_impl::PresentQuery();
}

const ShotLineQuery* InstallShotLineQuery(const ShotLineQuery* query) {
  return shot_shell_impl::gQuery.exchange(query, std::memory_order_acq_rel);
}

float ShotDraws::Uniform() { return RandomFloat(); }

float ShotDraws::Clustered(float minimum, float middle, float maximum) {
  return GlobalRandomGenerator().RandomValue3(minimum, middle, maximum);
}

ShotDraws& CurrentShotDraws() {
  ShotDraws* const installed = shot_shell_impl::gDraws.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : shot_shell_impl::GlobalDraws();
}

ShotDraws* InstallShotDraws(ShotDraws* draws) { return shot_shell_impl::gDraws.exchange(draws); }

// Any missing link (no texture, no config class, no text entry) answers false, so the face then
// counts as an ordinary one. The config is looked up on each call, which matters because the hit
// loops ask once per result.
bool IsCoreBlackTexture(const Texture* texture) {
  if (texture == nullptr) return false;
  const ParamEntryPtr core = GlobalConfig().FindEntry("CfgCoreData");
  if (core.IsNull() || !core->IsClass()) return false;
  const ParamEntryPtr black = core->FindEntry("textureBlack");
  if (black.IsNull() || !black->IsTextValue()) return false;
  const RString name = NormalizeTextureName(black->GetValueText().CStr());
  return !name.IsEmpty() && name == NormalizeTextureName(texture->GetName().CStr());
}

float ShotDeflectionFactor(const Object* object) {
  if (object == nullptr) return 1.0f;
  return object->IsKindOf(NetworkObjectKind::Person) ? 0.0f : 1.0f;
}

// An explosionTime of 0 or less is stored as FLT_MAX, the mark for "no timer" that Simulate and
// IsArmed test for. A negative fuse distance becomes 0, which means armed from the start.
ShotShell::ShotShell(EntityAIFull* shooter, const AmmoType& ammo, bool effective)
    : Shot(shooter, ammo),
      airFriction_(ammo.airFriction),
      initDelay_(ammo.initTime),
      fuseDistanceLeft_(std::max(ammo.fuseDistance, 0.0f)),
      timeToExplosion_(ammo.explosionTime > 0.0f ? ammo.explosionTime : FLT_MAX),
      effective_(effective) {}

// Both conditions must hold. With a fuse distance of 20 m and no timer the shell is unarmed until
// Move has used up the 20 m; with a timer as well, it must also have run out.
bool ShotShell::IsArmed() const {
  const bool timerDone = timeToExplosion_ == FLT_MAX || timeToExplosion_ <= 0.0f;
  return timerDone && fuseDistanceLeft_ <= 0.0f;
}

void ShotShell::Finish() {
  finished_ = true;
  // A local shell's deletion is announced to the other machines here.
  SetDelete();
}

// The step in which the delay ends is flown in full. With a delay of 0.05 and steps of 0.02 the
// delay goes 0.03, 0.01, -0.01, and the third step flies its whole 0.02 s. Life and explosion
// timers do not run before that.
void ShotShell::Simulate(float deltaT, int32_t) {
  if (finished_) return;
  initDelay_ -= deltaT;
  if (initDelay_ > 0.0f) return;
  if (timeToLive_ != FLT_MAX) {
    timeToLive_ -= deltaT;
    if (timeToLive_ <= 0.0f) {
      Finish();
      return;
    }
  }
  // FLT_MAX is not counted down, so the "no timer" mark stays exact for the comparison in IsArmed.
  if (timeToExplosion_ == FLT_MAX) {
    FlightStep(deltaT, false, false);
  } else {
    timeToExplosion_ -= deltaT;
    // An armed shell with a timer goes off where it is, without a surface: hence the null result
    // and the zero normal and velocity. If HitEffects answers false, it flies on and is asked
    // again next step.
    if (IsArmed() && HitEffects(nullptr, CurrentState().Position(), Vector3(), Vector3())) {
      Finish();
      return;
    }
    FlightStep(deltaT, false, false);
  }
  if (IsMarkedDeleted()) return;
  // The record holds what the flight wrote to the visual state: finite
  // there, finite in the state.
  if (!(flightKnown_ && FlightFinite()) && EndIfNotFinite()) {
    // Keeps later Simulate calls from stepping a shell whose position or velocity is no longer a
    // number.
    finished_ = true;
    return;
  }
  // Hits inside the flight only set finished_. Deleting here, after the nested steps have
  // returned, means none of them runs on a shell already marked deleted.
  if (finished_) Finish();
}

void ShotShell::OnAddedToList() {
  // Covers a shell that finished before it was filed in a list and is not marked deleted at that
  // moment.
  if (finished_ && !IsMarkedDeleted()) SetDelete();
}

void ShotShell::Sound(bool cameraEntity, float deltaT) {
  if (initDelay_ > 0.0f) return;
  Shot::Sound(cameraEntity, deltaT);
}

void ShotShell::Move(const char*, float dt, const Vector3& position, float weight) {
  // A reference to the record, not a copy: the distance flown has to be taken before FlyTo
  // overwrites the position, while the velocity stays the old one until SetFlightSpeed.
  const FlightRecord& flight = Flight();
  // A spent fuse stays at 0 whatever the distance flown.
  if (fuseDistanceLeft_ > 0.0f) {
    fuseDistanceLeft_ = std::max(0.0f, fuseDistanceLeft_ - flight.position.Distance(position));
  } else {
    fuseDistanceLeft_ = 0.0f;
  }
  FlyTo(position);
  // Ordinary moves pass 1; a passage through material passes its resistance. A resistance above
  // caliber x 1000 therefore gives no gravity or drag inside the material.
  if (weight > 0.0f && weight <= Ammo().caliber * 1000.0f) {
    Vector3 v = flight.velocity;
    // The coefficient is negative, so the drag term points against the motion and grows with the
    // square of the speed. At 800 m/s and -0.0005 it is 320 m/s², which takes 3.2 m/s off in 0.01
    // s. The position was already advanced with the old velocity.
    const Vector3 acceleration = Vector3(0.0f, -shot_shell_impl::kGravity * Ammo().coefGravity, 0.0f) +
                                 v * (v.Size() * airFriction_);
    v += acceleration * dt;
    SetFlightSpeed(v);
  }
}

// Loads the record from the visual state on first use and after an outside change, then serves it
// from memory. The exact typeid test, unlike a cast, is false for derived states, whose own
// SetPosition must still run.
ShotShell::FlightRecord& ShotShell::Flight() {
  if (!flightKnown_) {
    const EntityVisualState& state = CurrentState();
    flight_.position = state.Position();
    flight_.velocity = state.Speed();
    plainState_ = typeid(state) == typeid(EntityVisualState);
    flightKnown_ = true;
  }
  return flight_;
}

// Position is written to both the record and the visual state, as SetFlightSpeed does for
// velocity. Writing just one would let flight and drawing drift apart.
void ShotShell::FlyTo(const Vector3& position) {
  Flight().position = position;
  // The virtual call would read the state's own first line before the
  // store; a state of no derived class is set directly.
  if (plainState_) {
    CurrentState().EntityVisualState::SetPosition(position);
  } else {
    SetFlightPosition(position);
  }
}

void ShotShell::SetFlightSpeed(const Vector3& velocity) {
  Flight().velocity = velocity;
  SetFlightVelocity(velocity);
}

// Looks at the record alone, so the answer means something only while flightKnown_ is true;
// Simulate checks that first.
bool ShotShell::FlightFinite() const {
  const auto finite = [](const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  return finite(flight_.position) && finite(flight_.velocity);
}

// This and the overrides below drop the record before passing the call on. Any new way of placing
// the shell or setting its speed from outside must do so too, or the next step would start from
// the old values and overwrite the change.
void ShotShell::Move(const Matrix4& transform) {
  flightKnown_ = false;
  Shot::Move(transform);
}

void ShotShell::SetTransform(const Matrix4& transform) {
  flightKnown_ = false;
  Shot::SetTransform(transform);
}

void ShotShell::SetFramePosition(const Vector3& position) {
  flightKnown_ = false;
  Shot::SetFramePosition(position);
}

void ShotShell::SetFrameTransformGeneral(const Matrix4& transform) {
  flightKnown_ = false;
  Shot::SetFrameTransformGeneral(transform);
}

void ShotShell::SetFrameTransformDetect(const Matrix4& transform) {
  flightKnown_ = false;
  Shot::SetFrameTransformDetect(transform);
}

void ShotShell::SetSpeed(const Vector3& speed) {
  flightKnown_ = false;
  Shot::SetSpeed(speed);
}

void ShotShell::OnMoved() {
  flightKnown_ = false;
  Shot::OnMoved();
}

// Exit faces of surfaces with a thickness are skipped, since Penetrate already crosses the whole
// thickness from the entry face. An object at the same distance as valid ground loses to the
// ground, and among equal objects the first in the buffer wins.
int32_t ShotShell::NearestHit(const CollisionBuffer& results, float segLen, float groundDist, bool groundValid,
                              float& best) const {
  // Stays FLT_MAX when nothing qualifies, so PathDamage then has no upper limit except the ground.
  best = FLT_MAX;
  int32_t nearest = -1;
  for (int32_t i = 0; i < results.Size(); ++i) {
    const CollisionResult& result = results[i];
    if (result.object == nullptr) continue;
    // The entry is a fraction of the segment: 0.25 on a 12 m segment is 3 m.
    const float d = segLen * result.entry;
    if (groundValid && d >= groundDist) continue;
    if (IsBulletLike() && IsCoreBlackTexture(result.surface)) continue;
    const SurfaceInfo* const surface = shot_shell_impl::SurfaceOfResult(result);
    if (surface != nullptr && surface->thickness > 0.0f && !result.entered) continue;
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  return nearest;
}

void ShotShell::PathDamage(const CollisionBuffer& results, float segLen, float groundDist, bool groundValid,
                           float best) const {
  std::vector<ShotPathHit> hits;
  for (const CollisionResult& result : results) {
    if (result.object == nullptr) continue;
    const float d = segLen * result.entry;
    if (groundValid && d >= groundDist) continue;
    // The nearest hit itself still counts here, because only greater distances are dropped.
    if (d > best) continue;
    // The reverse of the test in NearestHit: for bullets, the black faces that do not stop them
    // are the ones that deal path damage. Other shells damage through all faces.
    if (IsBulletLike() && !IsCoreBlackTexture(result.surface)) continue;
    ShotPathHit hit;
    hit.object = result.object;
    hit.shooter = Parent();
    hit.component = result.component;
    hit.hit = Ammo().hit;
    // Model space ties the point to the object rather than to where it stands in the world.
    hit.modelPosition = result.object->GetVisualState().GetInvTransform().TransformPoint(result.position);
    hits.push_back(hit);
  }
  if (!hits.empty()) CurrentShotPathHitSink().ApplyPathHits(Ammo(), hits);
}

void ShotShell::FlightStep(float dt, bool startOffset, bool noDeflection) {
  using namespace shot_shell_impl;
  // Written so that NaN is refused too. A hit that used up the whole step also ends here, with no
  // time left.
  if (!(dt > 0.0f)) return;
  // The time left is dropped at this depth, and the shell goes on from its present place in the
  // next step.
  if (flightDepth_ >= kMaxFlightDepth) return;
  const FlightDepthGuard depth(flightDepth_);
  const FlightRecord& flight = Flight();
  const Vector3 p = flight.position;
  const Vector3 v = flight.velocity;
  const float speed = SpeedOf(v);
  const Vector3 end = p + v * dt;
  const float len = speed * dt;
  // Caught before any query, so the landscape is not searched along an infinite or NaN line.
  if (!std::isfinite(len)) {
    finished_ = true;
    EndAsNotFinite();
    return;
  }
  if (!(len > 0.0f)) {
    // A resting shell still goes through Move, so gravity gives it speed for the next step.
    Move("no speed", dt, end, 1.0f);
    return;
  }
  const Vector3 dir = v * (1.0f / speed);
  Vector3 start = p;
  // Starting 10 cm ahead keeps the query from finding the surface just left as a new hit.
  if (startOffset) start += dir * kRestartOffset;
  const float segLen = (end - start).Size();

  const Landscape* const landscape = CurrentLandscape();
  Vector3 groundPoint = end;
  float groundDist = FLT_MAX;
  if (landscape != nullptr) {
    bool water = false;
    groundDist = landscape->IntersectWithGroundOrWaterEx(&groundPoint, &water, p, dir, 0.0f, len);
  }
  // The ground line still starts at the shell itself, so after a restart ground closer than 10 cm
  // is taken for the surface just left and ignored.
  const bool groundValid = !startOffset || groundDist >= kRestartOffset;

  CollisionBuffer results;
  CurrentShotLineQuery().CollisionLine(*this, results, start, end);
  float best = FLT_MAX;
  // Most steps meet no object: nothing to choose from or to damage.
  const int32_t nearest = results.Empty() ? -1 : NearestHit(results, segLen, groundDist, groundValid, best);
  // Runs before the nearest hit is handled, because a ricochet or passage would move the shell and
  // start further steps.
  if (!results.Empty() && effective_ && IsLocal() && IsArmed()) {
    PathDamage(results, segLen, groundDist, groundValid, best);
  }

  if (nearest >= 0) {
    // A remote copy does not know what the local one hit: it waits there.
    if (!IsLocal()) return;
    const CollisionResult& hit = results[nearest];
    const Vector3 normal = hit.normal.Normalized();
    const float reach = best + (startOffset ? kRestartOffset : 0.0f);
    // The cap keeps the time left from going negative through the offset or rounding. At 500 m/s
    // with dt 0.02, a hit at 4 m takes 0.008 s and leaves 0.012 s.
    const float timeToHit = std::min(reach / speed, dt);
    Move("collision", timeToHit, hit.position, 1.0f);
    const float timeLeft = dt - timeToHit;
    if (effective_ && hit.object->IsKindOf(NetworkObjectKind::EntityAI)) {
      HitPartHit part;
      part.position = hit.position;
      part.direction = dir;
      part.component = hit.component;
      // The cast relies on the IsKindOf test above.
      static_cast<EntityAI*>(hit.object)->RaiseHitPart(part, const_cast<AmmoType*>(&Ammo()), Parent());
    }
    // A factor of 0 rules out a ricochet but not sliding, so a sliding shell can keep sliding.
    const float factor = noDeflection ? 0.0f : ShotDeflectionFactor(hit.object);
    // The order matters: each call returns true once it has dealt with the hit, including the rest
    // of the step. A false leaves position and velocity untouched for the next attempt.
    if (!Deflect(&hit, normal, hit.position, reach, timeLeft, factor) &&
        !Penetrate(hit, normal, hit.position, reach, timeLeft)) {
      if (IsArmed() && HitEffects(&hit, hit.position, normal, Vector3())) finished_ = true;
      StopAtSurface(normal);
    }
    return;
  }
  // Without a landscape the distance is still FLT_MAX, so the null pointer is not used below.
  if (groundValid && groundDist < len) {
    const Vector3 normal = landscape->SurfaceNormal(groundPoint.x, groundPoint.z);
    const float timeToGround = groundDist / speed;
    Move("landscape", timeToGround, groundPoint, 1.0f);
    if (!Deflect(nullptr, normal, groundPoint, groundDist, dt - timeToGround, noDeflection ? 0.0f : 1.0f)) {
      if (IsArmed() && HitEffects(nullptr, groundPoint, normal, Vector3())) finished_ = true;
      StopAtSurface(normal);
    }
    return;
  }
  Move("free flight", dt, end, 1.0f);
}

// Handles a surface in two ways: a ricochet, or a slide for a slow unarmed shell lying close to
// it. Returns false when neither applies.
bool ShotShell::Deflect(const CollisionResult* result, const Vector3& normal, const Vector3& hitPos, float dist,
                        float timeLeft, float factor) {
  using namespace shot_shell_impl;
  const float d = Ammo().deflecting;
  if (!(factor > 0.0f) && !(d > 0.0f)) return false;
  ShotDraws& draws = CurrentShotDraws();
  // Random tilt stands in for roughness. The offset is at most about 0.87 long, so added to a unit
  // normal it cannot cancel it out before normalising.
  Vector3 tilted = normal + Vector3(draws.Clustered(-0.5f, 0.0f, 0.5f), draws.Clustered(-0.5f, 0.0f, 0.5f),
                                    draws.Clustered(-0.5f, 0.0f, 0.5f));
  tilted.Normalize();
  const bool early = !(dist > 0.01f);
  // Read again after Move, so it already includes the gravity and drag of the way to the surface.
  Vector3 v = Flight().velocity;
  const float speed = SpeedOf(v);
  const Vector3 dir = speed > 0.0f ? v * (1.0f / speed) : Vector3();
  // The sine of the angle to the tilted surface: 0 is grazing, 1 is head-on, and negative means
  // flying away from it.
  const float u = dir.Dot(-tilted);
  const float into = std::max(0.0f, -normal.Dot(v));
  // Sliding is left for a shell that is unarmed, presses in at less than 2 m/s and is within 10 cm
  // of the surface. Everything else must ricochet or is refused.
  if (IsArmed() || into >= 2.0f || dist >= kRestartOffset) {
    if (!(u >= 0.0f && u < d && u < factor)) return false;
    // Below a deflecting value of 1, a ricochet needs more than 5 m/s. The next test refuses a
    // bounce that the tilt would send into the real surface.
    if (d < 1.0f && !(v.SquaredSize() > 25.0f)) return false;
    Vector3 r = v - tilted * (2.0f * v.Dot(tilted));
    if (d < 1.0f && !(r.Dot(normal) > 0.0f)) return false;
    // Flatter hits keep more speed. With u 0.2 and d 0.4 the ratio is 0.5 and k is 0.75; a
    // deflectionSlowDown of 0.8 leaves 0.75, and a draw of 0.9 makes it 0.675 of the speed.
    const float ratio = u / d;
    const float k = std::max(0.0f, 1.0f - ratio * ratio);
    r *= std::min(k, Ammo().deflectionSlowDown) * draws.Clustered(0.6f, 0.9f, 1.0f);
    HitEffects(result, hitPos, normal, r);
    if (finished_) return true;
    SetFlightSpeed(r);
    if (!early) AddTrailPoint(Flight().position);
    FlightStep(timeLeft, true, false);
    return true;
  }
  if (!early) AddTrailPoint(Flight().position);
  // Friction scales with how hard the shell presses in, reaching full at a cosine of -0.01. It
  // must be taken before the next line removes the inward speed, after which it would be about 0.
  const float w = std::clamp(-100.0f * v.CosAngle(normal), 0.0f, 1.0f);
  v += normal * into;
  for (int axis = 0; axis < 3; ++axis) {
    // Constant plus speed-dependent friction per axis. At 2 m/s and w 1 it is 3.2 m/s², so 0.1 s
    // leaves 1.68 m/s; a slow axis stops at 0 instead of reversing.
    const float f = (3.0f * Sign(v[axis]) + 0.1f * v[axis]) * w;
    v[axis] = TowardZero(v[axis], f * timeLeft);
  }
  SetFlightSpeed(v);
  FlightStep(timeLeft, true, true);
  return true;
}

// Passes through if the speed exceeds what the material takes away; otherwise returns false with
// nothing changed. Surfaces without a positive penetrationFactor stop the shell.
bool ShotShell::Penetrate(const CollisionResult& result, const Vector3& normal, const Vector3& hitPos, float dist,
                          float timeLeft) {
  using namespace shot_shell_impl;
  const SurfaceInfo* const surface = result.object != nullptr ? SurfaceOfResult(result) : nullptr;
  float resistance = surface != nullptr ? surface->penetrationFactor : 0.0f;
  if (!(resistance > 0.0f)) return false;
  // Strongly explosive rounds do not pass through the more resistant materials.
  if (Ammo().explosive >= 0.7f && resistance > 100.0f) return false;
  const Vector3 v = Flight().velocity;
  const float speed = SpeedOf(v);
  if (!(speed > 0.0f) || !(Ammo().caliber > 0.0f)) return false;
  const Vector3 dir = v * (1.0f / speed);
  float h = result.SegmentLength();
  const float thickness = surface->thickness;
  if (thickness > 0.0f) {
    if (result.entered) {
      const float c = dir.Dot(normal.Normalized());
      // A slanted path is longer: 0.02 m of thickness at a cosine of -0.5 gives 0.04 m. When the
      // segment was cut, its own length is used if shorter.
      const float across = c != 0.0f ? std::fabs(thickness / c) : h;
      h = result.cut ? std::min(h, across) : across;
    } else {
      resistance = 0.01f;
    }
  }
  // A path of 0.04 m with resistance 250 and caliber 1 costs 10 m/s: 800 becomes 790. Larger
  // calibers lose proportionally less.
  const float loss = h * resistance / Ammo().caliber;
  if (!(speed > loss)) return false;
  ShotDraws& draws = CurrentShotDraws();
  const Vector3 exitPoint = hitPos + dir * h;
  const Vector3 scatter(draws.Clustered(-0.25f, 0.0f, 0.25f), draws.Clustered(-0.25f, 0.0f, 0.25f),
                        draws.Clustered(-0.25f, 0.0f, 0.25f));
  // Scatter grows with the share of speed lost, so an easy passage hardly bends the path: 10 of
  // 800 m/s scales the random offset by 0.0125.
  const Vector3 newDir = (dir + scatter * (loss / speed)).Normalized();
  const Vector3 newV = newDir * (speed - loss);
  const float timeThrough = std::min(timeLeft, h / speed);
  // Counts the distance inside against the fuse. Any velocity Move sets here is replaced by newV
  // below.
  Move("penetrating", timeThrough, exitPoint, resistance);
  HitEffects(&result, hitPos, normal, newV);
  if (finished_) return true;
  SetFlightSpeed(newV);
  if (dist > 0.01f) AddTrailPoint(Flight().position);
  FlightStep(timeLeft - timeThrough, true, false);
  return true;
}

// Leaves the shell 1 mm off the surface with 1 mm/s along the normal, so the next step starts
// outside it and has a direction to fly in.
void ShotShell::StopAtSurface(const Vector3& normal) {
  FlyTo(Flight().position + normal * shot_shell_impl::kStopOffset);
  SetFlightSpeed(normal * shot_shell_impl::kStopOffset);
}

LSError ShotShell::Serialize(ParamArchive& archive) {
  if (const LSError error = Shot::Serialize(archive); error != LSOK) return error;
  for (auto& [name, value] : {std::pair<const char*, float*>{"airFriction", &airFriction_},
                              {"initDelay", &initDelay_},
                              {"fuseDistanceLeft", &fuseDistanceLeft_},
                              {"timeToExplosion", &timeToExplosion_}}) {
    // Saving leaves out zeros, so a missing entry has to load as 0, not keep the constructor's
    // value. Both branches must change together.
    if (archive.IsLoading() && !archive.Exists(name)) {
      *value = 0.0f;
      continue;
    }
    if (archive.IsSaving() && *value == 0.0f) continue;
    if (const LSError error = archive.SerializeFloat(name, *value, 0); error != LSOK) return error;
  }
  return LSOK;
}

ShotBullet::ShotBullet(EntityAIFull* shooter, const AmmoType& ammo, bool effective)
    : ShotShell(shooter, ammo, effective) {
  timeToLive_ = ammo.timeToLive;
  ShotDraws& draws = CurrentShotDraws();
  // Spreads the start by up to 5 % either way: 0.1 s becomes 0.095 to 0.105. The factor is
  // positive, so a negative start time, which means no tracer, stays negative.
  tracerStart_ = ammo.tracerStartTime * (1.0f + (draws.Uniform() - 0.5f) * 0.1f);
  tracerEnd_ = ammo.tracerEndTime;
  if (tracerEnd_ > 0.0f) tracerEnd_ *= 1.0f + (draws.Uniform() - 0.5f) * 0.1f;
  tracerOn_ = tracerStart_ >= 0.0f;
}

void ShotBullet::Simulate(float deltaT, int32_t listIndex) {
  ShotShell::Simulate(deltaT, listIndex);
  // Tracer times run from the first step on, even while the shell waits out its initial delay.
  tracerStart_ -= deltaT;
  if (tracerEnd_ > 0.0f) tracerEnd_ -= deltaT;
}

void ShotBullet::OnAddedToList() {
  ResetTrail(CurrentState().Position());
  ShotShell::OnAddedToList();
}

void ShotBullet::ResetTrail(const Vector3& position) {
  trailCount_ = 0;
  trailStart_ = position;
  // The zero vector means not yet set, so later resets restart the trail but keep the first
  // origin.
  if (tracerOrigin_ == Vector3(0.0f, 0.0f, 0.0f)) tracerOrigin_ = position;
}

void ShotBullet::AddTrailPoint(const Vector3& position) {
  if (trailStart_.SquaredSize() <= 0.000001f) trailStart_ = position;
  // Once four points are stored, a new one overwrites the last: the fifth goes to index 3, keeping
  // the first three bends and the newest.
  trailCount_ = std::min(trailCount_ + 1, 4);
  trail_[static_cast<size_t>(trailCount_ - 1)] = position;
}

ShotBullet* CastToShotBullet(Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::ShotBullet) ? static_cast<ShotBullet*>(object)
                                                                               : nullptr;
}

bool ShotShell::IsDrawn(const Vector3& cameraSpeed) const {
  return !(initDelay_ > 0.0f) && Shot::IsDrawn(cameraSpeed);
}

bool ShotBullet::IsDrawn(const Vector3& cameraSpeed) const {
  return ShotShell::IsDrawn(cameraSpeed) || (tracerOn_ && tracerStart_ <= 0.0f);
}
