#pragma once
// The type of one kind of ammunition, a class of "CfgAmmo": its damage
// values, flight and guidance constants, the projectile simulation kind,
// tracer, lock and visibility settings, the sounds per hit surface,
// effects, camera shakes, barrel wear and jam chances. The type bank makes
// one for a class of "CfgAmmo" that "CfgVehicles" does not have and
// shares it as any other type.

#include <array>
#include <cstdint>
#include <utility>

#include "config/param_entry_ptr.h"
#include "config/readers/sound_pars.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/camera_shake.h"
#include "entities/entity_type.h"
#include "exprscript/game_instruction.h"
#include "landscape/hit_info.h"
#include "sound/definitions/sound_params.h"

class EntityAIType;
class LODShape;

// The projectile an ammunition makes, by its "simulation".
enum class AmmoSimulation : int32_t {
  kNone = 0,
  kShell = 1,
  kMissile = 2,  // "shotMissile" and "shotRocket"
  kBullet = 4,
  kSpread = 5,
  kIlluminating = 6,
  kSmoke = 7,
  kTimeBomb = 8,
  kPipeBomb = 9,
  kMine = 10,
  kStroke = 11,
};

// The hit sound lists, by the hit sound kind a surface names.
inline constexpr int32_t kHitSoundKindCount = 16;
extern const char* const kHitSoundKeys[kHitSoundKindCount];

// Sounds to choose from, each with its probability: the configuration's
// array of (sound, probability) pairs, each sound an array of the class
// (or the array itself).
struct SoundChoices {
  AutoArray<std::pair<SoundPars, float>> sounds;
  AutoArray<RString> names;

  // Nothing for an absent key.
  void Load(const ParamEntry& owner, const char* key);
  // The sound whose cumulative probability first passes `random` (0 to 1)
  // of the probabilities' sum; null for none.
  const SoundPars* SelectRandom(float random) const;
};

class AmmoType final : public EntityType {
 public:
  // The longest ammunition class name the server keeps in its store.
  static constexpr size_t kMaxAmmoName = 255;

  explicit AmmoType(const ParamEntryPtr& entry);
  ~AmmoType() override;
  AmmoType(const AmmoType&) = delete;
  AmmoType& operator=(const AmmoType&) = delete;

  // Reads the class (required keys reported as missing read as 0): the
  // derived values, the kind of "simulation" (case ignored; "%s: Bad ammo
  // simulation %s" and no kind for an unknown one), the sounds, camera
  // shakes, barrel wear and jam chances. The models always load reversed.
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  // The cartridge type ("Warning: unable to create ammo cartridge: %s" for
  // a class that is no inventory entity type), the proxy and decal models.
  void InitShape() override;
  void DeinitShape() override;
  // "scope" is a plain number, 1 when absent.
  bool IsGenericType() const override { return false; }
  bool SimulatesAsMapObject() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(AmmoType); }

  // The effects class of the first "HitEffects" member whose name is the
  // impact (case ignored); "ImpactEffectsSmall" for none.
  RString FindHitEffect(const RString& impact) const;
  const SoundPars* SelectBulletFlySound(float random) const { return bulletFlySounds.SelectRandom(random); }
  // The configured sound sets that loaded and have shaders, in order.
  const SoundSetList& GetSoundSetExplosion() const { return soundSetExplosion; }
  const SoundSetList& GetSoundSetBulletFly() const { return soundSetBulletFly; }
  const SoundSetList& GetSoundSetSuperSonic() const { return soundSetSuperSonic; }
  // What a hit reads of the type.
  const AmmoValues& Values() const { return values_; }
  const GameInstructionList& BlindingScriptCode() const { return blindingScriptCode_; }

  float hit = 0.0f;
  float indirectHit = 0.0f;
  float indirectHitRange = 0.0f;
  float maxControlRange = 0.0f;
  float maneuvrability = 0.0f;
  float trackOversteer = 0.0f;
  float trackLead = 0.0f;
  float initSpeed = 0.0f;
  float invInitSpeed = 0.0f;
  float maxLeadSpeed = 0.0f;
  float initTime = 0.0f;
  float thrustTime = 0.0f;
  float thrust = 0.0f;
  float sideAirFriction = 0.0f;
  float explosionTime = 0.0f;
  float fuseDistance = 0.0f;
  float cost = 0.0f;
  float maxSpeed = 0.0f;
  float simulationStep = 0.0f;
  int32_t airLock = 1;
  bool irLock = false;
  bool laserLock = false;
  bool nvLock = false;
  bool manualControl = false;
  float explosive = 0.0f;
  float caliber = 0.0f;
  float deflecting = 0.0f;
  float deflectionSlowDown = 0.8f;
  float timeToLive = 0.0f;
  float airFriction = -0.0005f;
  float coefGravity = 1.0f;
  float typicalSpeedSquared = 0.0f;
  float affectSkeleton = 0.0f;
  AmmoSimulation simulationKind = AmmoSimulation::kNone;
  Ref<EntityAIType> cartridgeType;
  Ref<LODShape> proxyShape;
  Ref<LODShape> decalShape;
  int32_t maverickweaponIndexOffset = 0;
  float audibleFire = 0.0f;
  float visibleFire = 0.0f;
  float visibleFireTime = 0.0f;
  std::array<SoundChoices, kHitSoundKindCount> hitSounds;
  SoundChoices bulletFlySounds;
  SoundPars soundFly;
  SoundPars soundEngine;
  // The supersonic cracks, near and far.
  SoundPars supersonicCrackNear;
  SoundPars supersonicCrackFar;
  RString defaultMagazine;
  RString explosionEffects;
  RString craterEffects;
  AutoArray<std::pair<RString, RString>> hitEffects;
  RString effectsMissile;
  RString effectsSmoke;
  RString decalClass;
  float tracerScale = 1.0f;
  float tracerStartTime = -1.0f;
  float tracerEndTime = 4.0f;
  bool nvgOnly = false;
  float whistleDist = 0.0f;
  int32_t whistleOnFire = 0;
  float damageBarrel = 0.0f;
  float damageBarrelDestroyed = 0.0f;
  float jamChance = 0.0f;
  float jamChanceDestroyed = 0.0f;
  CameraShake camShakeExplode;
  CameraShake camShakeFire;
  CameraShake camShakePlayerFire;
  CameraShake camShakeHit;
  // Resolved sound sets; the configured names are in the values.
  SoundSetList soundSetExplosion;
  SoundSetList soundSetSuperSonic;
  SoundSetList soundSetBulletFly;
  float blindingHitRange = 0.0f;
  RString blindingScript;

 private:
  void FillValues();

  GameInstructionList blindingScriptCode_;
  AmmoValues values_;
};

// The kind of a "simulation" text (case ignored), false for a text that
// names none; "" is kind 0.
bool AmmoSimulationFromName(const char* name, AmmoSimulation& kind);
