#pragma once
// Small loose objects of the world that fall, tumble, slide, rest and sink:
// a `Thing` is a full entity with the rigid-body step (contacts with the
// ground, the water and objects, rest after 5 s still, impact damage,
// crash sounds), a `ThingEffectLight` a light effect entity (an ejected
// cartridge, a piece thrown by an explosion, an ambient object) moved by
// gravity and the drag of the wind. One type class serves both.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "config/readers/sound_pars.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "objects/sound_scene.h"

class ThingType final : public EntityAIType {
 public:
  explicit ThingType(const ParamEntryPtr& entry) : EntityAIType(entry) {}
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  // "thingeffect" makes a ThingEffectLight, the other simulations a Thing.
  Object* CreateObject(bool flag, const CreationRecord& record) override;
  Object* CreateEntity(bool flag) override { return CreateObject(flag, CreationRecord{}); }
  size_t GetMemorySize() const override { return sizeof(ThingType); }
  bool IsGenericType() const override { return false; }

  float submerged = 0.0f;
  float submergeSpeed = 0.0f;
  float timeToLive = 0.0f;
  bool disappearAtContact = false;
  // Drag per model axis: quadratic, linear and constant.
  Vector3 airFriction2{0.0f, 0.0f, 0.0f};
  Vector3 airFriction1{0.0f, 0.0f, 0.0f};
  Vector3 airFriction0{0.0f, 0.0f, 0.0f};
  float airRotation = 0.0f;
  float gravityFactor = 1.0f;
  bool hasAirFriction = false;
  float minHeight = 0.0f;
  float avgHeight = 0.0f;
  float maxHeight = 0.0f;
  SoundPars soundLandCrash;
  SoundPars soundWaterCrash;
  SoundPars soundCrash;
};

// The crash a step found, for the sound step to play: at most one sound
// per thing in any 3 s.
struct ThingCrash {
  static constexpr int32_t kNone = 0;
  static constexpr int32_t kLand = 1;
  static constexpr int32_t kWater = 2;
  static constexpr int32_t kObject = 3;
  static constexpr float kSoundGapSeconds = 3.0f;

  int32_t kind = kNone;
  float volume = 0.0f;
  Time lastSound{};
  std::unique_ptr<PlayingSound> playing;

  // Plays the crash's sound when one is pending and the last is 3 s old;
  // the crash is cleared in every case.
  void Sound(const ThingType& type, const Object* owner, const Vector3& position, const Vector3& speed, Time now);
};

class Thing final : public EntityAI {
 public:
  static constexpr float kSubstep = 0.05f;
  static constexpr float kPrecision = 1.0f / 15.0f;
  static constexpr float kMaxSpeed = 100.0f;
  static constexpr float kMaxAngularMomentum = 1000.0f;
  static constexpr float kRescaledAngularMomentum = 900.0f;
  // The fastest a contact's correction leaves it moving into the contact.
  static constexpr float kContactSpeed = 0.5f;

  explicit Thing(ThingType* type, const CreationRecord& record = CreationRecord{});
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Thing || EntityAI::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(Thing); }
  void Simulate(float deltaT, int32_t listIndex) override;
  void Sound(bool cameraEntity, float deltaT) override;

  float Submerged() const { return submerged_; }
  const ThingCrash& Crash() const { return crash_; }

  // The contact step's correction: the speed's part into the offset's
  // direction is brought up to -0.5 m/s; the crash is how far beyond
  // 0.3 m the correction reached.
  static float CorrectIntoContact(const Vector3& offset, Vector3& speed);
  // A speed of 100 m/s or more is cut to 100; an angular momentum above
  // 1000 to 900.
  static void LimitMotion(Vector3& speed, Vector3& angularMomentum);
  // The crash's damage: 4 x the crash x the inverse armour.
  static float CrashDamage(float crash, float invArmor) { return std::max(crash, 0.0f) * 4.0f * invArmor; }

 private:
  void Substep(float step);
  void ApplyTransform(const Matrix4& transform);

  const ThingType* thingType_;
  ThingCrash crash_;
  float submerged_ = 0.0f;
  bool keptOutOfGrid_ = false;
  // The step's contacts, kept between steps so that a step allocates
  // nothing once it has seen its largest contact count.
  std::vector<EntityContact> contacts_;
  std::vector<EntityContact> used_;
};

class ThingEffectLight final : public Entity {
 public:
  static constexpr float kPrecision = 0.2f;
  static constexpr float kRunaway = 1000000.0f;

  explicit ThingEffectLight(ThingType* type);
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ThingEffectLight || Entity::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ThingEffectLight); }
  void Simulate(float deltaT, int32_t listIndex) override;
  void Sound(bool cameraEntity, float deltaT) override;
  // Turned at random, raised by the type's spawn height and blown by the
  // wind, for an ambient-life area.
  void PlaceInArea(AmbientController* area, const Vector3& position);
  // The area that spawned it places it where it stands; leaving an area
  // only forgets it.
  void SetAmbient(AmbientController* area) override;

  bool IsLit() const { return lit_; }
  void SetLit(bool lit) { lit_ = lit; }
  void SetKeptOutOfGrid(bool kept) { keptOutOfGrid_ = kept; }
  float TimeToLive() const { return timeToLive_; }
  float Submerged() const { return submerged_; }
  AmbientController* Area() const { return Ambient(); }

  // The wind near the ground gains an upward part: below 0.5 m over the
  // surface it blends towards 0.3 x its length (beyond it below 0.2 m).
  static Vector3 NearGroundWind(const Vector3& wind, float height);
  // The drag on one model axis for the air's speed along it.
  static float AxisDrag(float air, float quadratic, float linear, float constant);
  // A drag that would reverse the motion on the axis within dt stops it.
  static float LimitDrag(float drag, float speed, float deltaT);

 private:
  float GroundHeight(float x, float z) const;
  void ApplyTransform(const Matrix4& transform);

  const ThingType* thingType_;
  ThingCrash crash_;
  float submerged_ = 0.0f;
  float timeToLive_ = 0.0f;
  bool lit_ = false;
  bool keptOutOfGrid_ = false;
};

// Null for anything that is no ThingEffectLight (or null).
ThingEffectLight* CastToThingEffectLight(Object* object);

void RegisterThingTypes();
