/*
 * Turns an ammunition class of the configuration into the numbers, effects, sounds and models a
 * shot uses. Load reads the fields, converts some of them to the form they are used in, and ends
 * with FillValues, which copies a part of them into plain standard strings and lists. Models come
 * separately: InitShape creates the cartridge type, proxy and decal shapes, and DeinitShape gives
 * them back. The cartridge's use count ties InitShape, DeinitShape and the destructor together,
 * since each use added must be released once. SoundChoices holds weighted sound lists, and
 * FindHitEffect looks up an effect by impact name.
 */
#include "game/weapons/ammunition/ammo_type.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "banks/search_paths.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/entity_ai_type.h"
#include "entities/type_config_reads.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_state.h"
#include "exprscript/reported_run.h"
#include "exprscript/source_doc.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"

// Indexed by hit sound kind: the key at position n fills hitSounds[n], so moving a name here gives
// its sounds to another kind.
const char* const kHitSoundKeys[kHitSoundKindCount] = {
    "hitDefault",  "hitGroundSoft", "hitGroundHard", "hitMan",          "hitArmor",    "hitIron",
    "hitBuilding", "hitFoliage",    "hitWood",       "hitGlass",        "hitGlassArmored", "hitConcrete",
    "hitPlastic",  "hitRubber",     "hitMetal",      "hitMetalplate"};

namespace ammo_type {
namespace {

struct SimulationRow {
  const char* name;
  AmmoSimulation kind;
};

// Far beyond any shot's speed (m/s); a larger one is a typing slip.
constexpr float kMaxShotSpeed = 20000.0f;
// What a shot whose time to live does not read lives, in seconds.
constexpr float kDefaultTimeToLive = 10.0f;

// The empty name is a valid row, so a class without a simulation gets kNone and no error. Rockets
// and missiles share one kind.
constexpr SimulationRow kSimulations[] = {
    {"", AmmoSimulation::kNone},
    {"shotShell", AmmoSimulation::kShell},
    {"shotMissile", AmmoSimulation::kMissile},
    {"shotRocket", AmmoSimulation::kMissile},
    {"shotBullet", AmmoSimulation::kBullet},
    {"shotSpread", AmmoSimulation::kSpread},
    {"shotIlluminating", AmmoSimulation::kIlluminating},
    {"shotSmoke", AmmoSimulation::kSmoke},
    {"shotTimeBomb", AmmoSimulation::kTimeBomb},
    {"shotPipeBomb", AmmoSimulation::kPipeBomb},
    {"shotMine", AmmoSimulation::kMine},
    {"shotStroke", AmmoSimulation::kStroke},
};

// The order the hit sound lists are read in; each goes to its kind.
constexpr int32_t kHitSoundReadOrder[kHitSoundKindCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 13, 15, 14, 0};

// The fallback is returned again when the read fails, so the result does not depend on what a
// failed read leaves in the variable.
float OptionalFloat(const ParamEntryPtr& cls, const char* name, float fallback) {
  float value = fallback;
  return TryReadFloat(cls, name, value) ? value : fallback;
}

// The names of a sound-set key (a text or an array of texts); nothing
// when neither the class nor a base has it.
AutoArray<RString> SoundSetNames(const ParamEntryPtr& cls, const char* key) {
  AutoArray<RString> names;
  TryReadTexts(cls, key, names);
  return names;
}

// Building a std::string from a null pointer is undefined, so a text without characters becomes an
// empty string here.
std::string Std(const RString& text) { return text.CStr() != nullptr ? std::string(text.CStr()) : std::string(); }

}  // namespace
}  // namespace ammo_type

// Case is ignored and a null name counts as the empty one. On an unknown name the caller's kind is
// left as it was.
bool AmmoSimulationFromName(const char* name, AmmoSimulation& kind) {
  for (const ammo_type::SimulationRow& row : ammo_type::kSimulations) {
    if (StrICmp(row.name, name != nullptr ? name : "") == 0) {
      kind = row.kind;
      return true;
    }
  }
  return false;
}

// --- sound choices -------------------------------------------------------------------------------

void SoundChoices::Load(const ParamEntry& owner, const char* key) {
  sounds.Clear();
  names.Clear();
  const ParamEntryPtr list = owner.FindEntry(key);
  if (!list || !list->IsArray()) return;
  // The list alternates sound and probability. A last sound without a probability is dropped, so
  // five items give two pairs.
  for (int i = 0; i + 1 < list->GetSize(); i += 2) {
    const IParamArrayValue& sound = list->GetItem(i);
    const float probability = list->GetItem(i + 1).GetFloat();
    SoundPars pars;
    if (sound.IsArrayValue()) {
      // A sound written in place has no name, so names can be shorter than sounds and the two must
      // not be indexed together.
      pars.Load(sound);
    } else {
      const RString name = sound.GetValue();
      names.Add(name);
      // The name refers to another array of the same owner class. If that is not found, the
      // default SoundPars is still added with its probability and keeps its share of the draw.
      const ParamEntryPtr named = name.IsEmpty() ? ParamEntryPtr() : owner.FindEntry(name.CStr());
      if (named && named->IsArray()) pars.Load(*named);
    }
    // Negative, infinite and NaN probabilities become 0, because one of them would spoil the total
    // that SelectRandom divides up.
    sounds.Add({pars, std::isfinite(probability) && probability > 0.0f ? probability : 0.0f});
  }
}

const SoundPars* SoundChoices::SelectRandom(float random) const {
  float total = 0.0f;
  for (const auto& [pars, probability] : sounds) total += probability;
  // An empty list, or one whose probabilities are all 0, has nothing to choose.
  if (sounds.Size() == 0 || !(total > 0.0f)) return nullptr;
  // Scaling by the total means the probabilities need not add up to 1. With 1 and 3, a random
  // value of 0.5 gives 2; the running sum passes it at 4, so the second sound is chosen.
  const float wanted = std::clamp(random, 0.0f, 1.0f) * total;
  float sum = 0.0f;
  for (const auto& [pars, probability] : sounds) {
    sum += probability;
    if (wanted < sum) return &pars;
  }
  // A random value of 1 gives exactly the total, which no running sum exceeds, so the last sound
  // is the answer. Rounding in the sums can end here too.
  return &sounds[sounds.Size() - 1].first;
}

// --- the type ------------------------------------------------------------------------------------

AmmoType::AmmoType(const ParamEntryPtr& entry) : EntityType(entry, 0) {}

// Gives back the cartridge use that InitShape added, for a type destroyed while its shapes are
// still set up.
AmmoType::~AmmoType() {
  if (cartridgeType != nullptr) cartridgeType->ReleaseShapeUse();
}

void AmmoType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  using namespace ammo_type;
  EntityType::Load(entry, shapeNameOverride);
  const ParamEntry& config = *entry;
  cost = RequiredFloat(entry, "cost");
  hit = RequiredFloat(entry, "hit");
  indirectHit = RequiredFloat(entry, "indirectHit");
  indirectHitRange = RequiredFloat(entry, "indirectHitRange");
  maxControlRange = RequiredFloat(entry, "maxControlRange");
  maneuvrability = RequiredFloat(entry, "maneuvrability");
  trackOversteer = RequiredFloat(entry, "trackOversteer");
  trackLead = RequiredFloat(entry, "trackLead");
  thrust = RequiredFloat(entry, "thrust");
  thrustTime = RequiredFloat(entry, "thrustTime");
  initTime = RequiredFloat(entry, "initTime");
  explosionTime = RequiredFloat(entry, "explosionTime");
  fuseDistance = RequiredFloat(entry, "fuseDistance");
  maxSpeed = RequiredFloatWithin(entry, "maxSpeed", 0.0f, 0.0f, kMaxShotSpeed);
  sideAirFriction = RequiredFloat(entry, "sideAirFriction");
  simulationStep = RequiredFloat(entry, "simulationStep");
  initSpeed = RequiredFloatWithin(entry, "initSpeed", 0.0f, 0.0f, kMaxShotSpeed);
  // Stored once so that users can multiply: 800 m/s gives 0.00125. A speed of 0 gets a huge finite
  // number in place of a division by zero.
  invInitSpeed = initSpeed > 0.0f ? 1.0f / initSpeed : 1e10f;
  maxLeadSpeed = RequiredFloat(entry, "maxLeadSpeed");
  blindingHitRange = RequiredFloat(entry, "blindingHitRange");

  blindingScript = RString();
  TryReadText(entry, "blindingScript", blindingScript);
  // Cleared before the test below, so a reload with no script does not keep the code compiled
  // earlier.
  blindingScriptCode_.Clear();
  if (!blindingScript.IsEmpty()) {
    GameState& state = GlobalGameState();
    // A context of its own: a compile error is reported with the class and
    // dropped, and the script then runs nothing.
    const ReportedRun run(state, std::string("blindingScript of ") + GetClassName().CStr());
    const SourceDoc doc(blindingScript);
    SourceDocPos position(doc);
    state.CompileStatements(doc, position, blindingScriptCode_, false, nullptr);
    if (state.GetLastErrorCode() != EvalOK) blindingScriptCode_.Clear();
  }

  airFriction = OptionalFloat(entry, "airFriction", -0.0005f);
  coefGravity = OptionalFloat(entry, "coefGravity", 1.0f);
  const float typicalSpeed = RequiredFloatWithin(entry, "typicalSpeed", 0.0f, 0.0f, kMaxShotSpeed);
  // Holds the square, so 900 m/s is stored as 810000 and has to be compared with squared speeds.
  typicalSpeedSquared = typicalSpeed * typicalSpeed;
  tracerScale = OptionalFloat(entry, "tracerScale", 1.0f);
  ReadBoolDefault(entry, "nvgOnly", nvgOnly, false);
  tracerStartTime = OptionalFloat(entry, "tracerStartTime", -1.0f);
  tracerEndTime = OptionalFloat(entry, "tracerEndTime", 4.0f);
  affectSkeleton = OptionalFloat(entry, "affectSkeleton", 0.0f);

  visibleFire = RequiredFloat(entry, "visibleFire");
  audibleFire = RequiredFloat(entry, "audibleFire");
  visibleFireTime = RequiredFloat(entry, "visibleFireTime");
  irLock = RequiredBool(entry, "irLock");
  laserLock = RequiredBool(entry, "laserLock");
  nvLock = RequiredBool(entry, "nvLock");
  airLock = RequiredInt(entry, "airLock");
  manualControl = RequiredBool(entry, "manualControl");
  explosive = RequiredFloat(entry, "explosive");
  caliber = RequiredFloat(entry, "caliber");
  deflecting = RequiredFloat(entry, "deflecting");
  deflectionSlowDown = OptionalFloat(entry, "deflectionSlowDown", 0.8f);
  ReadIntDefault(entry, "maverickweaponIndexOffset", maverickweaponIndexOffset, 0);

  explosionEffects = RequiredText(entry, "explosionEffects");
  craterEffects = RequiredText(entry, "craterEffects");
  hitEffects.Clear();
  const ParamEntryPtr effects = entry.GetEntry("HitEffects");
  // GetEntry reports a missing key through IsError, unlike FindEntry, whose result is tested for
  // null.
  if (!effects->IsError() && effects->IsClass()) {
    const int count = effects.GetEntryCount();
    hitEffects.Reserve(count, count);
    for (int i = 0; i < count; ++i) {
      const ParamEntryPtr member = effects.GetEntryByIndex(i);
      // A member that is itself a class is kept with an empty effect, so FindHitEffect answers
      // with the empty text for it and not with its fallback.
      if (member) hitEffects.Add({member->GetName(), member->IsClass() ? RString() : member->GetValueString()});
    }
  }
  effectsMissile = RequiredText(entry, "effectsMissile");
  effectsSmoke = RequiredText(entry, "effectsSmoke");
  decalClass = RequiredText(entry, "decalClass");

  constexpr float kDegreesToRadians = 0.017453292f;
  // The configuration gives an angle in degrees and the field keeps its sine from here on: 30
  // becomes 0.5. It must run once per read, as a second pass would take the sine of a sine. Values
  // of 0 or less stay as they are.
  if (deflecting > 0.0f) deflecting = std::sin(deflecting * kDegreesToRadians);
  // Negative: the shot lives until it hits.
  timeToLive = RequiredFloatWithin(entry, "timeToLive", kDefaultTimeToLive, -FLT_MAX, FLT_MAX);
  if (timeToLive < 0.0f) timeToLive = FLT_MAX;
  // A time of 0 or less becomes one that no shot lives to reach, so it does not mean an explosion
  // at once.
  if (explosionTime <= 0.0f) explosionTime = FLT_MAX;
  defaultMagazine = RString();
  TryReadText(entry, "defaultMagazine", defaultMagazine);
  // The ammunition's models always load reversed.
  SetShapeReversed(true);

  // The kind picks both the key and the list, so the reading order does not change where the
  // sounds end up: kind 15 reads "hitMetalplate" before kind 14 reads "hitMetal".
  for (const int32_t kind : kHitSoundReadOrder) hitSounds[kind].Load(config, kHitSoundKeys[kind]);
  bulletFlySounds.Load(config, "bulletFly");
  for (const auto& [key, pars] : {std::pair<const char*, SoundPars*>{"soundFly", &soundFly},
                                  {"soundEngine", &soundEngine},
                                  {"supersonicCrackNear", &supersonicCrackNear},
                                  {"supersonicCrackFar", &supersonicCrackFar}}) {
    *pars = SoundPars();
    const ParamEntryPtr sound = entry.GetEntry(key);
    // Each sound was reset to its default first, so a missing key does not leave the sound of an
    // earlier load.
    if (!sound->IsError()) pars->Load(*sound);
  }
  for (const auto& [key, list] :
       {std::pair<const char*, SoundSetList*>{"soundSetExplosion", &soundSetExplosion},
        {"soundSetBulletFly", &soundSetBulletFly},
        {"soundSetSuperSonic", &soundSetSuperSonic}}) {
    // Cleared even when the key is missing, for the same reason as the sounds above.
    list->Clear();
    if (const ParamEntryPtr names = config.FindEntry(key)) list->LoadFromArray(*names);
  }

  const RString simulation = RequiredText(entry, "simulation");
  simulationKind = AmmoSimulation::kNone;
  if (!AmmoSimulationFromName(simulation.CStr(), simulationKind)) {
    ErrF("%s: Bad ammo simulation %s", GetClassName().CStr(), simulation.CStr());
    // An unknown name is reported but does not stop the load; the type carries on with no
    // simulation.
    simulationKind = AmmoSimulation::kNone;
  }
  whistleDist = RequiredFloat(entry, "whistleDist");
  whistleOnFire = RequiredInt(entry, "whistleOnFire");
  for (const auto& [key, shake] : {std::pair<const char*, CameraShake*>{"CamShakeExplode", &camShakeExplode},
                                   {"CamShakeFire", &camShakeFire},
                                   {"CamShakePlayerFire", &camShakePlayerFire},
                                   {"CamShakeHit", &camShakeHit}}) {
    *shake = CameraShake();
    if (const ParamEntryPtr found = config.FindEntry(key)) shake->Load(found);
  }
  damageBarrel = RequiredFloat(entry, "damageBarrel");
  damageBarrelDestroyed = RequiredFloat(entry, "damageBarrelDestroyed");
  jamChance = RequiredFloat(entry, "jamChance");
  jamChanceDestroyed = RequiredFloat(entry, "jamChanceDestroyed");
  // Must stay last: it copies fields, effects and sound names that the lines above have just read,
  // and a field changed after it would differ from its copy.
  FillValues();
}

void AmmoType::FillValues() {
  using ammo_type::Std;
  const ParamEntryPtr& entry = GetConfigClass();
  // Starts from an empty set because the effects and hit sounds below are appended; without this a
  // second Load would list them twice.
  values_ = AmmoValues();
  values_.className = Std(GetClassName());
  values_.hit = hit;
  values_.indirectHit = indirectHit;
  values_.indirectHitRange = indirectHitRange;
  values_.explosive = explosive;
  values_.blindingHitRange = blindingHitRange;
  values_.explosionEffects = Std(explosionEffects);
  values_.craterEffects = Std(craterEffects);
  values_.decalClass = Std(decalClass);
  RString decalModel;
  if (entry) TryReadText(entry, "decalModel", decalModel);
  // The name is read from the configuration here, since decalShape is only created later, in
  // InitShape. It is normalized in the same way, so both name the same model.
  values_.decalShape = decalModel.IsEmpty() ? std::string() : Std(NormalizeModelName(decalModel.CStr()));
  const AutoArray<RString> explosionSets =
      entry ? ammo_type::SoundSetNames(entry, "soundSetExplosion") : AutoArray<RString>();
  // Only the first explosion sound set is passed on, and the text stays empty when there is none.
  if (explosionSets.Size() > 0) values_.soundSetExplosion = Std(explosionSets[0]);
  for (const auto& [impact, effectsClass] : hitEffects) values_.hitEffects.emplace_back(Std(impact), Std(effectsClass));
  for (int32_t kind = 0; kind < kHitSoundKindCount; ++kind) {
    // Only named sounds have an entry in names, so sounds written in place in the configuration do
    // not appear in these values.
    for (const RString& name : hitSounds[kind].names) values_.hitSounds[kind].push_back(Std(name));
  }
}

void AmmoType::InitShape() {
  EntityType::InitShape();
  const ParamEntryPtr& entry = GetConfigClass();
  if (!entry) return;
  const RString cartridge = RequiredText(entry, "cartridge");
  if (!cartridge.IsEmpty()) {
    EntityType* const found = OwnerBank().New(cartridge.CStr());
    // The cast below is valid only for an AI type. Any other type is treated like a missing one,
    // with a warning, and the ammunition goes on without a new cartridge.
    if (found != nullptr && found->IsAIType()) {
      EntityAIType* const type = static_cast<EntityAIType*>(found);
      // A repeated InitShape first gives back the use held on the earlier cartridge, which would
      // otherwise never be released once the link is overwritten.
      if (cartridgeType != nullptr) cartridgeType->ReleaseShapeUse();
      cartridgeType = type;
      cartridgeType->AddShapeUse();
    } else {
      LstF("Warning: unable to create ammo cartridge: %s", cartridge.CStr());
    }
  }
  const RString proxy = RequiredText(entry, "proxyShape");
  // The proxy is created with no model flags, while the decal below takes the flags of this type.
  if (!proxy.IsEmpty()) proxyShape = GShapeBank().New(NormalizeModelName(proxy.CStr()).CStr(), 0);
  const RString decal = RequiredText(entry, "decalModel");
  if (!decal.IsEmpty()) decalShape = GShapeBank().New(NormalizeModelName(decal.CStr()).CStr(), ModelFlags());
}

// Undoes InitShape, with the base class last. The use is released while the link still points to
// the cartridge type, because freeing the link first would leave nothing to call.
void AmmoType::DeinitShape() {
  if (cartridgeType != nullptr) {
    cartridgeType->ReleaseShapeUse();
    cartridgeType.Free();
  }
  proxyShape.Free();
  decalShape.Free();
  EntityType::DeinitShape();
}

// The first entry whose name matches without regard to case wins, so a later duplicate has no
// effect. An impact that is not listed gets the small default effect.
RString AmmoType::FindHitEffect(const RString& impact) const {
  for (const auto& [name, effectsClass] : hitEffects) {
    if (StrICmp(name.CStr(), impact.CStr()) == 0) return effectsClass;
  }
  return RString("ImpactEffectsSmall");
}
