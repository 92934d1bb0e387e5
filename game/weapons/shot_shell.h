#pragma once
// The ballistic projectiles: shells and, through ShotBullet, every bullet.
// Each step a shell waits out its initial delay, counts down its life and
// its explosion timer and flies: gravity and air friction, the terrain and
// the sea, the objects of the landscape; at the nearest hit it ricochets,
// slides, passes through or stops. What a hit does to the world (the
// explosion damage, the crater of a shell flying on) is HitEffects. A
// remote copy meets only the ground and deals nothing.

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "game/weapons/shot.h"

struct CollisionResult;
class AmmoType;
class CollisionBuffer;
class Texture;

// The hits a shell's path deals before its nearest hit: one per object
// component crossed, with the ammunition's hit value, in model space.
struct ShotPathHit {
  Object* object = nullptr;
  Object* shooter = nullptr;
  int32_t component = -1;
  float hit = 0.0f;
  Vector3 modelPosition;
};

// Where the path hits go: the objects' damage (shot_path_damage.h). The
// stand-in applies nothing and says so once.
class ShotPathHitSink {
 public:
  virtual ~ShotPathHitSink() = default;
  // The hits of one step of a shot of the ammunition, in result order.
  virtual void ApplyPathHits(const AmmoType& ammo, const std::vector<ShotPathHit>& hits) = 0;
};
ShotPathHitSink& CurrentShotPathHitSink();
// Null: the stand-in again; returns the previous.
ShotPathHitSink* InstallShotPathHitSink(ShotPathHitSink* sink);

// Where a shot's line query tests the characters and vehicles: the
// present, or (for a shot aimed on a screen that lagged) where they stood
// at the shot's view time. The stand-in is the present.
class ShotLineQuery {
 public:
  virtual ~ShotLineQuery() = default;
  virtual void CollisionLine(const Shot& shot, CollisionBuffer& result, const Vector3& start, const Vector3& end) const;
};
const ShotLineQuery& CurrentShotLineQuery();
const ShotLineQuery* InstallShotLineQuery(const ShotLineQuery* query);

// The random draws of flight and impacts; tests install fixed ones.
class ShotDraws {
 public:
  virtual ~ShotDraws() = default;
  // Uniform in [0, 1).
  virtual float Uniform();
  // In [minimum, maximum], clustered around the middle.
  virtual float Clustered(float minimum, float middle, float maximum);
};
ShotDraws& CurrentShotDraws();
ShotDraws* InstallShotDraws(ShotDraws* draws);

class ShotShell : public Shot {
 public:
  ShotShell(EntityAIFull* shooter, const AmmoType& ammo, bool effective);

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ShotShell || Shot::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ShotShell); }
  bool IsIneffective() const override { return !effective_; }

  void Simulate(float deltaT, int32_t listIndex) override;
  void OnAddedToList() override;
  void Sound(bool cameraEntity, float deltaT) override;
  // Not while its initial delay runs.
  bool IsDrawn(const Vector3& cameraSpeed) const override;
  LSError Serialize(ParamArchive& archive) override;
  using Shot::Move;
  // Whatever places the shell or sets its speed from outside its flight
  // (its creation, a script) goes to the visual state; the flight reads it
  // again on its next step.
  void Move(const Matrix4& transform) override;
  void SetTransform(const Matrix4& transform) override;
  void SetFramePosition(const Vector3& position) override;
  void SetFrameTransformGeneral(const Matrix4& transform) override;
  void SetFrameTransformDetect(const Matrix4& transform) override;
  void SetSpeed(const Vector3& speed) override;
  void OnMoved() override;

  // The flight of dt seconds with every hit; `startOffset`: restarted 10
  // cm beyond a surface it just left; `noDeflection`: sliding on.
  void FlightStep(float dt, bool startOffset, bool noDeflection);
  // Moves to the position and, for 0 < weight <= caliber x 1000, adds
  // gravity and air friction over dt.
  void Move(const char* reason, float dt, const Vector3& position, float weight);
  bool Deflect(const CollisionResult* result, const Vector3& normal, const Vector3& hitPos, float dist, float timeLeft,
               float factor);
  bool Penetrate(const CollisionResult& result, const Vector3& normal, const Vector3& hitPos, float dist,
                 float timeLeft);
  void StopAtSurface(const Vector3& normal);
  // What the hit does to the world; true: the shell has ended.
  virtual bool HitEffects(const CollisionResult* result, const Vector3& position, const Vector3& normal,
                          const Vector3& velocityAfter);
  virtual void AddTrailPoint(const Vector3&) {}

  // Its explosion timer ran out (or never ran) and its fuse is armed.
  bool IsArmed() const;
  bool IsFinished() const { return finished_; }
  bool IsEffective() const { return effective_; }
  float InitDelay() const { return initDelay_; }
  float TimeToExplosion() const { return timeToExplosion_; }
  float FuseDistanceLeft() const { return fuseDistanceLeft_; }
  float AirFriction() const { return airFriction_; }
  Vector3 Velocity() const { return CurrentState().Speed(); }
  // Whether this shell skips faces of the core black texture and deals
  // path damage only on them (bullets and spread shots).
  virtual bool IsBulletLike() const { return false; }

 protected:
  // Ends the shell: deleted at once, so nothing waits on a list the World
  // never files it in again.
  void Finish();
  // The nearest hit among the results; -1 for none.
  int32_t NearestHit(const CollisionBuffer& results, float segLen, float groundDist, bool groundValid,
                     float& best) const;
  // The damage along the path up to `best`.
  void PathDamage(const CollisionBuffer& results, float segLen, float groundDist, bool groundValid, float best) const;

  float airFriction_ = -0.0005f;
  float initDelay_ = 0.0f;
  float fuseDistanceLeft_ = 0.0f;
  float timeToExplosion_ = 0.0f;
  bool finished_ = false;
  bool effective_ = true;
  // The depth of the present step's continuation after a ricochet or a
  // passage: a pathological surface cannot recurse without end.
  int32_t flightDepth_ = 0;

 private:
  // The position and velocity the flight steps from, beside the timers
  // each step reads: a step reads none of the separately allocated visual
  // state (its first touch was a cache miss on every step). The flight
  // writes both; while `flightKnown_` is false (a new shell, or one placed
  // or sped from outside) the next step takes them from the visual state.
  struct FlightRecord {
    Vector3 position;
    Vector3 velocity;
  };
  FlightRecord& Flight();
  void FlyTo(const Vector3& position);
  void SetFlightSpeed(const Vector3& velocity);
  bool FlightFinite() const;

  FlightRecord flight_;
  bool flightKnown_ = false;
  // The visual state is of EntityVisualState itself, not a derived class.
  bool plainState_ = false;
};

class ShotBullet : public ShotShell {
 public:
  ShotBullet(EntityAIFull* shooter, const AmmoType& ammo, bool effective);

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ShotBullet || ShotShell::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ShotBullet); }
  float GetMass() const override { return 0.01f; }
  bool IsBulletLike() const override { return true; }

  void Simulate(float deltaT, int32_t listIndex) override;
  void OnAddedToList() override;
  // Also while its tracer shows: it has one and its start time has run out.
  bool IsDrawn(const Vector3& cameraSpeed) const override;
  void AddTrailPoint(const Vector3& position) override;
  void ResetTrail(const Vector3& position);

  int32_t TrailCount() const { return trailCount_; }
  bool TracerOn() const { return tracerOn_; }
  float TracerStart() const { return tracerStart_; }
  float TracerEnd() const { return tracerEnd_; }

 protected:
  // Counted down every step: kept beside the shell's own timers.
  float tracerStart_ = -1.0f;
  float tracerEnd_ = 0.0f;
  int32_t trailCount_ = 0;
  Vector3 trailStart_;
  std::array<Vector3, 4> trail_{};
  Vector3 tracerOrigin_;
  bool tracerOn_ = false;
};

// Whether the face is of the core black texture: the one "CfgCoreData"
// names by "textureBlack" (names compared as the texture bank keeps them).
bool IsCoreBlackTexture(const Texture* texture);
// How much of a hit's speed an object turns into a ricochet: 0 for
// characters, 1 for the rest.
float ShotDeflectionFactor(const Object* object);
