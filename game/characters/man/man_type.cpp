/*
 * Turns a character class's configuration into the values held by its type object, then answers
 * creation, path cost, sound and action map queries from them. The constructor reads step noises,
 * noise templates and the animation system, so these exist before Load runs. Load then runs the
 * base class's load and fills the rest section by section, reading the step noises again over what
 * the constructor left. Optional keys fall back to defaults or to a related key, and the array and
 * topic readers cap how many items they take. The queries at the end are const and rely on index
 * positions the readers preserve, so a skipped entry in an indexed table must keep its place.
 */
#include "game/characters/man/man_type.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/name_hash_crc.h"
#include "core/random/random_generator.h"
#include "entities/type_config_reads.h"
#include "game/characters/man/character_factory.h"
#include "game/characters/man/man_visual_state.h"
#include "game/inventory/character_slot_defaults.h"

namespace man_type {
namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// Angles are written in degrees in the configuration and kept in radians: 90 becomes about 1.5708.
float RequiredRadians(const ParamEntryPtr& cls, const char* name) { return RequiredFloat(cls, name) * kDegreesToRadians; }

bool RequiredIntFlag(const ParamEntryPtr& cls, const char* name) { return RequiredInt(cls, name) != 0; }

// Gives null both when the name is absent and when it names a plain value or array, so callers
// need only one test before reading members.
ParamEntryPtr MemberClass(const ParamEntry& owner, const char* name) {
  ParamEntryPtr found = owner.FindEntry(name);
  if (found && found->IsClass()) return found;
  return ParamEntryPtr();
}

// Sound parameters of a nested array item.
SoundPars SoundParsOfItem(const IParamArrayValue& item) {
  SoundPars pars;
  pars.Load(item);
  return pars;
}

// [sound parameters, probability] when the item is such a pair.
bool ReadWeightedSoundItem(const IParamArrayValue& item, WeightedSound& out) {
  if (!item.IsArrayValue() || item.GetItemCount() != 2) return false;
  const IParamArrayValue* const pars = item.GetItem(0);
  const IParamArrayValue* const probability = item.GetItem(1);
  if (pars == nullptr || probability == nullptr) return false;
  out.pars = SoundParsOfItem(*pars);
  out.probability = probability->GetFloat();
  return true;
}

// Pairs of a member name of the type's class holding sound parameters and
// a probability.
WeightedSoundList ReadSoundSet(const ParamEntryPtr& cls, const char* key) {
  // The array alternates names and probabilities, so the item cap allows 512 pairs. Stopping at i
  // + 1 < count drops a trailing name without a probability: of five items, two pairs are read.
  WeightedSoundList list;
  const ParamEntryPtr array = cls.GetEntry(key);
  if (!array->IsArray()) return list;
  const int32_t count = std::min(array->GetSize(), ManType::kMaxSoundItems);
  for (int32_t i = 0; i + 1 < count; i += 2) {
    WeightedSound sound;
    const ParamEntryPtr pars = cls->FindEntry(array->GetItem(i).GetValue().CStr());
    // A name that finds no array still adds an entry with default sound parameters, so the
    // probabilities of the other entries keep their meaning in a draw.
    if (pars && pars->IsArray()) sound.pars.Load(*pars);
    sound.probability = array->GetItem(i + 1).GetFloat();
    list.Add(sound);
  }
  return list;
}

// Six numbers give both positions. With fewer, missing numbers count as zero and the counterpart
// is the position mirrored in x: {1, 2, 3} gives (1, 2, 3) and (-1, 2, 3). An entry that is no
// array gives a default pair.
CameraPositionPair CameraPairOf(const ParamEntry& array) {
  CameraPositionPair pair;
  if (!array.IsArray()) return pair;
  float values[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  const int32_t size = array.GetSize();
  for (int32_t i = 0; i < std::min(size, 6); ++i) values[i] = array.GetItem(i).GetFloat();
  pair.position = Vector3(values[0], values[1], values[2]);
  pair.counterpart = size >= 6 ? Vector3(values[3], values[4], values[5]) : Vector3(-values[0], values[1], values[2]);
  return pair;
}

// The key's pair; when it is absent, the pair its fallback key resolved
// to, so that a class with only the required position has it everywhere.
CameraPositionPair CameraPairWithFallback(const ParamEntryPtr& cls, const char* key,
                                          const CameraPositionPair& fallback) {
  if (const ParamEntryPtr found = cls->FindEntry(key)) return CameraPairOf(*found);
  return fallback;
}

// The order of the names must match ManPostureIndex, since the result indexes the posture tables
// directly. Case is ignored, and an unknown name gives -1, which ReadPostureTable skips.
int32_t PostureIndexOf(const char* name) {
  static const char* const kNames[kPostureCount] = {"stand", "kneel", "prone", "down"};
  for (int32_t i = 0; i < kPostureCount; ++i) {
    if (strcasecmp(name, kNames[i]) == 0) return i;
  }
  return -1;
}

void ReadPostureTable(const ParamEntry& owner, const char* name, std::array<float, kPostureCount>& table) {
  // Filling first makes 1 the neutral factor for each posture the class leaves out, and drops
  // values from an earlier load even when the class is missing.
  table.fill(1.0f);
  const ParamEntryPtr cls = MemberClass(owner, name);
  if (!cls) return;
  for (int32_t i = 0; i < cls->GetEntryCount(); ++i) {
    const ParamEntryPtr member = cls->GetEntryByIndex(i);
    const int32_t posture = PostureIndexOf(member->GetName().CStr());
    if (posture >= 0 && !member->IsClass() && !member->IsArray()) table[posture] = member->GetFloat();
  }
}

// Finds the group ignoring case, or appends an empty one. The reference points into the array, so
// a later call that adds a group may invalidate it; use it before calling again.
HitDamageGroup& GroupNamed(AutoArray<HitDamageGroup>& groups, const RString& name) {
  for (HitDamageGroup& group : groups) {
    if (strcasecmp(group.name.CStr(), name.CStr()) == 0) return group;
  }
  HitDamageGroup added;
  added.name = name;
  groups.Add(added);
  return groups[groups.Size() - 1];
}

// Members are taken by position, not by name: the first is the list of weighted sounds, the second
// the list of [group name, parameters] pairs. Either may be missing or not an array, and its part
// of the result then stays empty.
HitDamageSounds ReadHitDamageClass(const ParamEntry& cls) {
  HitDamageSounds sounds;
  if (cls.GetEntryCount() > 0) {
    const ParamEntryPtr probabilities = cls.GetEntryByIndex(0);
    if (probabilities->IsArray()) {
      const int32_t count = std::min(probabilities->GetSize(), ManType::kMaxSoundItems);
      for (int32_t i = 0; i < count; ++i) {
        WeightedSound sound;
        if (ReadWeightedSoundItem(probabilities->GetItem(i), sound)) sounds.probabilities.Add(sound);
      }
    }
  }
  if (cls.GetEntryCount() > 1) {
    const ParamEntryPtr groups = cls.GetEntryByIndex(1);
    if (groups->IsArray()) {
      const int32_t count = std::min(groups->GetSize(), ManType::kMaxSoundItems);
      for (int32_t i = 0; i < count; ++i) {
        const IParamArrayValue& item = groups->GetItem(i);
        if (!item.IsArrayValue() || item.GetItemCount() != 2) continue;
        const IParamArrayValue* const name = item.GetItem(0);
        const IParamArrayValue* const pars = item.GetItem(1);
        if (name == nullptr || pars == nullptr) continue;
        // The group is made before its parameters are checked, so a name whose items are all
        // rejected still appears, with no entries. Items that repeat a name collect in one group
        // in configuration order.
        HitDamageGroup& group = GroupNamed(sounds.groups, name->GetValue());
        // The four values are read from indices 4 to 7, so an item needs at least eight elements.
        if (!pars->IsArrayValue() || pars->GetItemCount() <= 7) continue;
        if (group.entries.Size() >= ManType::kMaxSoundItems) continue;
        HitDamageEntry entry;
        entry.pars = SoundParsOfItem(*pars);
        for (int32_t v = 0; v < 4; ++v) entry.values[v] = pars->GetItem(4 + v)->GetFloat();
        group.entries.Add(entry);
      }
    }
  }
  return sounds;
}

}  // namespace
}  // namespace man_type

ManType::ManType(const ParamEntryPtr& entry) : EntityAIType(entry) {
  // These strengths hold for a posture whose noise class is absent; ReadStepNoises replaces the
  // whole record when the class is there.
  noiseStepStand.strength = 30.0f;
  noiseStepCrouch.strength = 15.0f;
  noiseStepProne.strength = 5.0f;
  // Zero is a valid bone and slot number, so the zero-initialised arrays must be set to -1 to mean
  // unbound. This comes before the early return, so a type without a class has no false bindings
  // either.
  meshBoneSlot.fill(-1);
  slotMeshBone.fill(-1);
  if (!entry || !entry->IsClass()) return;
  ReadNoises(*entry);
  ReadAnimSystem(*entry);
}

ManType::~ManType() = default;

// Runs from the constructor and again from Load. A posture without a class is not touched, so on
// the second run it keeps what the first left.
void ManType::ReadStepNoises(const ParamEntry& entry) {
  const std::pair<const char*, AINoiseParams*> steps[] = {
      {"NoiseStepStand", &noiseStepStand}, {"NoiseStepCrouch", &noiseStepCrouch}, {"NoiseStepProne", &noiseStepProne}};
  for (const auto& [name, noise] : steps) {
    // A class present without "strength" reads 100, not the posture's default.
    if (const ParamEntryPtr cls = man_type::MemberClass(entry, name)) {
      *noise = AINoiseParams{};
      noise->Load(*cls);
    }
  }
}

void ManType::ReadNoises(const ParamEntry& entry) {
  ReadStepNoises(entry);
  const ParamEntryPtr templates = entry.FindEntry("NoiseTemplates");
  if (!templates || !templates->IsClass()) return;
  for (int32_t i = 0; i < templates->GetEntryCount(); ++i) {
    const ParamEntryPtr member = templates->GetEntryByIndex(i);
    if (!member->IsClass()) continue;
    AINoiseParams noise;
    noise.Load(*member);
    // Templates are keyed by the hash of their class name. emplace does not overwrite, so of two
    // members with the same hash the first stays.
    noiseTemplates.emplace(CalcNameHash(member->GetName().CStr()), noise);
  }
}

void ManType::ReadAnimSystem(const ParamEntry& entry) {
  const ParamEntryPtr system = entry.FindEntry("AnimSystem");
  if (!system || !system->IsClass()) return;
  RString meshName;
  RString graphName;
  TryReadText(system, "meshObject", meshName);
  TryReadText(system, "animGraph", graphName);
  CharacterAnimResources& resources = TheCharacterAnimResources();
  if (!meshName.IsEmpty()) meshObject = resources.FindMeshObject(meshName);
  // The mesh object must be resolved first, because the graph lookup takes it as an argument; it
  // is null when no mesh was named or found.
  if (!graphName.IsEmpty()) animGraph = resources.FindAnimGraph(graphName, meshObject.Get());
  if (const ParamEntryPtr events = man_type::MemberClass(*system, "AnimEventSounds")) {
    for (int32_t i = 0; i < events->GetEntryCount(); ++i) {
      const ParamEntryPtr member = events->GetEntryByIndex(i);
      if (!member->IsClass()) continue;
      AnimEventSound sound;
      const ParamEntryPtr sounds = member->GetEntry("sounds");
      if (sounds->IsArray()) {
        const int32_t count = std::min(sounds->GetSize(), kMaxSoundItems);
        for (int32_t s = 0; s < count; ++s) sound.sounds.Add(sounds->GetItem(s).GetValue());
      }
      if (!TryReadFloat(member, "distance", sound.distance)) sound.distance = 20.0f;
      if (!TryReadFloat(member, "volume", sound.volume)) sound.volume = 1.0f;
      // The sound is moved into the map under its name's hash, and the first entry for a hash is
      // kept.
      animEventSounds.emplace(CalcNameHash(member->GetName().CStr()), std::move(sound));
    }
  }
  BuildMeshSlots();
}

// Builds both directions of the binding: meshBoneSlot gives the first slot of a bone, slotMeshBone
// the bone that drives a slot. One bone may drive several slots through a chain, so the second
// table is filled by walking the chains.
void ManType::BuildMeshSlots() {
  if (!meshObject) return;
  const CharacterMeshObject& mesh = *meshObject;
  // The per-bone arrays hold kMaxMeshSlots elements, so the count is clamped before it bounds the
  // loops below; further bones are reported and ignored.
  meshBoneCount = std::clamp(mesh.BoneCount(), 0, kMaxMeshSlots);
  if (meshBoneCount < mesh.BoneCount()) {
    LstF("%s: the mesh object has %d bones, only the first %d are bound", GetClassName().CStr(), mesh.BoneCount(),
         kMaxMeshSlots);
  }
  for (int32_t bone = 0; bone < meshBoneCount; ++bone) meshBoneSlot[bone] = mesh.BoneSlot(bone);
  slotMeshBone.fill(-1);
  for (int32_t bone = 0; bone < meshBoneCount; ++bone) {
    std::array<bool, kMaxMeshSlots> seen{};
    int32_t steps = 0;
    // The walk ends at the first slot outside 0 to 254, which also protects the array accesses.
    // Bones are taken in ascending order, so a slot reached from two bones belongs to the higher
    // one.
    for (int32_t slot = meshBoneSlot[bone]; slot >= 0 && slot < kMaxMeshSlots; slot = mesh.NextChainSlot(bone, slot)) {
      // Without this check a circular chain would never end. For 3, 7, 3 the slots 3 and 7 are
      // bound, then the second 3 is logged and the walk stops; the bindings made so far remain.
      if (seen[slot] || ++steps > kMaxMeshSlots) {
        LstF("%s: the slot chain of mesh bone %d loops at slot %d; it is cut there", GetClassName().CStr(), bone,
             slot);
        break;
      }
      seen[slot] = true;
      slotMeshBone[slot] = bone;
    }
  }
  for (int32_t bone = 0; bone < meshBoneCount; ++bone) {
    const int32_t slot = meshBoneSlot[bone];
    // Only the first slot of a bone's chain receives the bind pose; the other slots of the chain
    // keep the default one.
    if (slot >= 0 && slot < kMaxMeshSlots) slotBindPose[slot] = mesh.BindPose(bone);
  }
}

// The base class loads first, even for an entry that is no class; the character's own sections
// need a class and are skipped without one.
void ManType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityAIType::Load(entry, shapeNameOverride);
  if (!entry || !entry->IsClass()) return;
  LoadEmptySlotTypes(*this, entry);
  ReadVisionAndNoises(entry);
  ReadAimingAndCamera(entry);
  ReadBehaviourAndSounds(entry);
  ReadIdentityAndBones(entry);
  ReadTalkTopics(entry);
  ReadBreathSounds(entry);
  ReadHitDamage(entry);
  ReadPostureTables(entry);
  if (const ParamEntryPtr meleeClass = man_type::MemberClass(*entry, "Melee")) {
    melee = ReadCharacterMeleePars(*meleeClass);
  } else {
    // Releases the values of an earlier load when the class has no melee section.
    melee.Free();
  }
  SetDefaultAttachmentSlots(*this);
}

void ManType::ReadVisionAndNoises(const ParamEntryPtr& entry) {
  const std::pair<const char*, float*> visionKeys[] = {
      {"visionSizeStand", &vision.visionSizeStand},       {"visionSizeCrouch", &vision.visionSizeCrouch},
      {"visionSizeProne", &vision.visionSizeProne},       {"visionNightMinMult", &vision.visionNightMinMult},
      {"visionNightMaxMult", &vision.visionNightMaxMult}, {"visionRainMinMult", &vision.visionRainMinMult},
      {"visionRainMaxMult", &vision.visionRainMaxMult},   {"visionFogMinMult", &vision.visionFogMinMult},
      {"visionFogMaxMult", &vision.visionFogMaxMult},     {"visionSpeedMin", &vision.visionSpeedMin},
      {"visionSpeedMax", &vision.visionSpeedMax},         {"visionSpeedMaxMult", &vision.visionSpeedMaxMult},
      {"alertDropSpeed", &vision.alertDropSpeed},         {"valueMultiplyVision", &vision.valueMultiplyVision},
      {"valueMultiplyAlert", &vision.valueMultiplyAlert}};
  // Resetting before the reads gives an absent key its default instead of the value of an earlier
  // load. The pointers in the table stay valid, because the assignment writes into the same
  // object.
  vision = VisionPars{};
  for (const auto& [key, value] : visionKeys) TryReadFloat(entry, key, *value);
  ReadStepNoises(*entry);
}

void ManType::ReadAimingAndCamera(const ParamEntryPtr& entry) {
  using namespace man_type;
  isMan = RequiredIntFlag(entry, "isMan");
  minGunElev = RequiredRadians(entry, "minGunElev");
  maxGunElev = RequiredRadians(entry, "maxGunElev");
  RequiredFloat(entry, "minGunTurn");
  maxGunTurn = RequiredRadians(entry, "maxGunTurn");
  minGunTurnAI = RequiredRadians(entry, "minGunTurnAI");
  maxGunTurnAI = RequiredRadians(entry, "maxGunTurnAI");
  headLimits.Load(entry.GetEntry("HeadLimits"));
  minHeadTurnAI = RequiredRadians(entry, "minHeadTurnAI");
  maxHeadTurnAI = RequiredRadians(entry, "maxHeadTurnAI");
  extCameraPositions[0] = CameraPairOf(*entry.GetEntry("extCameraPosition"));
  std::array<CameraPositionPair, kCameraPositionCount>& pairs = extCameraPositions;
  // Each pair falls back to one already resolved, so the order of these lines matters. With only
  // the basic and Moving keys present, pairs 1 and 2 take the basic position, while 4 and 5 take
  // the moving one.
  pairs[1] = CameraPairWithFallback(entry, "extCameraPositionRaised", pairs[0]);
  pairs[2] = CameraPairWithFallback(entry, "extCameraPositionRaisedWeapon", pairs[1]);
  pairs[3] = CameraPairWithFallback(entry, "extCameraPositionMoving", pairs[0]);
  pairs[4] = CameraPairWithFallback(entry, "extCameraPositionRaisedMoving", pairs[3]);
  pairs[5] = CameraPairWithFallback(entry, "extCameraPositionRaisedWeaponMoving", pairs[4]);
  const ParamEntryPtr speedBound = entry.GetEntry("extCameraSpeedBound");
  if (speedBound->IsArray()) {
    extCameraSpeedBoundMin = speedBound->GetItem(0).GetFloat();
    extCameraSpeedBoundMax = speedBound->GetItem(1).GetFloat();
  }
  // The key is optional, so zero is set first and stays when the read finds nothing.
  extCamTopZoomCoef = 0.0f;
  TryReadFloat(entry, "extCamTopZoomCoef", extCamTopZoomCoef);
}

void ManType::ReadBehaviourAndSounds(const ParamEntryPtr& entry) {
  using namespace man_type;
  canHideBodies = RequiredIntFlag(entry, "canHideBodies");
  canDeactivateMines = RequiredIntFlag(entry, "canDeactivateMines");
  useInternalLODInVehicles = RequiredIntFlag(entry, "useInternalLODInVehicles");
  lyingLimitSpeedHiding = RequiredFloat(entry, "lyingLimitSpeedHiding");
  crouchProbabilityHiding = RequiredFloat(entry, "crouchProbabilityHiding");
  lyingLimitSpeedCombat = RequiredFloat(entry, "lyingLimitSpeedCombat");
  crouchProbabilityCombat = RequiredFloat(entry, "crouchProbabilityCombat");
  lyingLimitSpeedStealth = RequiredFloat(entry, "lyingLimitSpeedStealth");
  RequiredFloat(entry, "maxTurnAngularVelocity");
  costTurnCoef = RequiredFloat(entry, "costTurnCoef");
  hitSounds = ReadSoundSet(entry, "hitSounds");
  vegetationSounds = ReadSoundSet(entry, "vegetationSounds");
  woman = RequiredIntFlag(entry, "woman");
}

void ManType::ReadIdentityAndBones(const ParamEntryPtr& entry) {
  genericNames = RequiredText(entry, "genericNames");
  faceType = RequiredText(entry, "faceType");
  RequiredInt(entry, "glassesEnabled");
  identityTypes.Clear();
  const ParamEntryPtr identities = entry.GetEntry("identityTypes");
  if (identities->IsArray()) {
    const int32_t count = std::min(identities->GetSize(), kMaxSoundItems);
    for (int32_t i = 0; i < count; ++i) {
      const RString name = identities->GetItem(i).GetValue();
      bool present = false;
      // Repeated names are dropped and the first occurrence keeps its place. The limit counts
      // configured items, duplicates included.
      for (const RString& known : identityTypes) present = present || known == name;
      if (!present) identityTypes.Add(name);
    }
  }
  const std::pair<const char*, RString*> bones[] = {
      {"boneHead", &boneHead},           {"boneHeadCutScene", &boneHeadCutScene},
      {"boneLEye", &boneLEye},           {"boneREye", &boneREye},
      {"boneLEyelidUp", &boneLEyelidUp}, {"boneREyelidUp", &boneREyelidUp},
      {"boneLEyelidDown", &boneLEyelidDown}, {"boneREyelidDown", &boneREyelidDown},
      {"boneLPupil", &boneLPupil},       {"boneRPupil", &boneRPupil}};
  for (const auto& [key, name] : bones) *name = RequiredText(entry, key);
}

void ManType::ReadTalkTopics(const ParamEntryPtr& entry) {
  const ParamEntryPtr topics = entry.GetEntry("TalkTopics");
  if (!topics->IsClass()) return;
  // The topics are gathered in a new base, made only when the first usable topic turns up. If
  // there is none, talkTopics is not assigned.
  Ref<TalkKnowledgeBase> base;
  const int32_t count = topics->GetEntryCount();
  if (count > kMaxTalkTopics) {
    LstF("%s: %d talk topics, only the first %d are read", topics->GetContext().CStr(), count, kMaxTalkTopics);
  }
  for (int32_t i = 0; i < std::min(count, kMaxTalkTopics); ++i) {
    const ParamEntryPtr member = topics->GetEntryByIndex(i);
    if (member->IsClass() || member->IsArray()) continue;
    // The first topic of a name wins; later ones are skipped before the topic bank is asked for
    // them.
    if (base && base->FindTopic(member->GetName().CStr()) != nullptr) continue;
    const Ref<KBTopicExt> topic = TheKBTopicBank().Get(member->GetName(), member->GetValueString());
    if (!base) base = TheTalkTopicsLink().MakeKnowledgeBase();
    base->AddTopic(Ref<KBTopic>(topic.Get()));
  }
  if (base) talkTopics = base;
}

void ManType::ReadBreathSounds(const ParamEntryPtr& entry) {
  breathSounds.Clear();
  const ParamEntryPtr breath = entry.GetEntry("SoundBreath");
  if (!breath->IsClass()) return;
  const int32_t rows = std::min(breath->GetEntryCount(), kMaxSoundItems);
  // The table is sized up front and unusable rows or lists stay empty in place, because
  // ChooseBreathSound finds them by position. Compacting them would shift the later rows to other
  // numbers.
  breathSounds.Resize(rows);
  for (int32_t r = 0; r < rows; ++r) {
    const ParamEntryPtr member = breath->GetEntryByIndex(r);
    if (!member->IsArray() || member->GetSize() == 0) continue;
    AutoArray<WeightedSoundList>& row = breathSounds[r];
    const int32_t lists = std::min(member->GetSize(), kMaxSoundItems);
    row.Resize(lists);
    for (int32_t l = 0; l < lists; ++l) {
      const IParamArrayValue& list = member->GetItem(l);
      if (!list.IsArrayValue()) continue;
      const int32_t items = std::min(list.GetItemCount(), kMaxSoundItems);
      row[l].Resize(items);
      for (int32_t i = 0; i < items; ++i) {
        const IParamArrayValue* const item = list.GetItem(i);
        if (item != nullptr) man_type::ReadWeightedSoundItem(*item, row[l][i]);
      }
    }
  }
}

void ManType::ReadHitDamage(const ParamEntryPtr& entry) {
  hitDamageSounds.Clear();
  const ParamEntryPtr hitDamage = entry.GetEntry("HitDamage");
  if (!hitDamage->IsClass()) return;
  const int32_t count = std::min(hitDamage->GetEntryCount(), kMaxSoundItems);
  hitDamageSounds.Resize(count);
  for (int32_t i = 0; i < count; ++i) {
    const ParamEntryPtr member = hitDamage->GetEntryByIndex(i);
    // A member that is no class leaves an empty element, so indices match the configuration's
    // order.
    if (member->IsClass()) hitDamageSounds[i] = man_type::ReadHitDamageClass(*member);
  }
}

void ManType::ReadPostureTables(const ParamEntryPtr& entry) {
  man_type::ReadPostureTable(*entry, "audibility", audibility);
  man_type::ReadPostureTable(*entry, "visibility", visibility);
}

Object* ManType::CreateObject(bool flag, const CreationRecord& record) {
  // A script instance takes precedence; the character factory is asked only when none was made.
  if (Object* const scripted = CreateScriptedObject(flag, record, "Man", nullptr)) return scripted;
  return CreateCharacterObject(*this, flag, record);
}

Ref<ObjectVisualState> ManType::CreateVisualState() const {
  return Ref<ObjectVisualState>(new ManVisualState(this));
}

// Starts from about 0.139 seconds per metre, which is 7.2 metres per second, multiplies by the
// flag and gradient factors and then adds the special cost. Flags 0x1830 with special and
// withGradient set have gradient 3 and special index 1: 0.1388889 * 1.2 + 0.5 is about 0.667.
float ManType::GetBaseCost(int32_t flags, bool special, bool withGradient) const {
  float cost = 0.1388889f;
  const bool specialField = (flags & 0x10) != 0 && special;
  // This cost is final: it is returned before the gradient or the other flags can change it.
  if (specialField && ((flags & 0x3) == 2 || (flags & 0x3) == 3)) return 10.0f;
  if ((flags & 0x4) != 0) cost *= 10.0f;
  if (withGradient) {
    static constexpr float kGradientFactors[7] = {1.0f, 1.0f, 1.1f, 1.2f, 1.5f, 2.0f, 3.0f};
    const int32_t gradient = (flags >> 11) & 0x7;
    // The three gradient bits reach 7, one past the table; that value gets a prohibitive cost
    // instead of an array access.
    cost *= gradient < 7 ? kGradientFactors[gradient] : 1e30f;
  }
  if (specialField) {
    static constexpr float kSpecialCosts[4] = {0.0f, 0.5f, 10.0f, 10.0f};
    cost += kSpecialCosts[(flags >> 5) & 0x3];
  }
  return cost;
}

// The sign is dropped, so uphill and downhill cost the same. Limits are tested from the steepest
// down and are inclusive: 0.4 gives 2, 0.39 gives 1.5, and 0.95 or more is practically impassable.
float ManType::GetGradientPenalty(float gradient) const {
  const float a = std::fabs(gradient);
  if (a >= 0.95f) return 1e30f;
  if (a >= 0.6f) return 3.0f;
  if (a >= 0.4f) return 2.0f;
  if (a >= 0.25f) return 1.5f;
  if (a >= 0.15f) return 1.2f;
  if (a >= 0.1f) return 1.1f;
  return 1.0f;
}

SoundPars ManType::ChooseBreathSound(int32_t row, float x) const { return ChooseBreathSound(row, x, RandomFloat()); }

SoundPars ManType::ChooseBreathSound(int32_t row, float x, float draw) const {
  if (row >= 0 && row < breathSounds.Size() && breathSounds[row].Size() > 0) {
    const AutoArray<WeightedSoundList>& lists = breathSounds[row];
    const int32_t last = lists.Size() - 1;
    // Truncation means the last list is reached only at x = 1: with five lists, 0.5 picks index 2
    // and 0.99 picks index 3. The clamp keeps an x outside 0 to 1 from indexing past the row.
    const int32_t index = std::clamp(static_cast<int32_t>(static_cast<float>(last) * x), 0, last);
    const WeightedSoundList& list = lists[index];
    if (list.Size() > 0) {
      // Each weight is taken off the draw until it falls below zero. With weights 0.5, 0.3 and
      // 0.2, a draw of 0.6 leaves 0.1 and then -0.2, so the second sound is chosen. The last entry
      // is not tested and takes the remainder, so weights that sum to less than the draw still
      // give a sound.
      for (int32_t i = 0; i + 1 < list.Size(); ++i) {
        draw -= list[i].probability;
        if (draw < 0.0f) return list[i].pars;
      }
      return list[list.Size() - 1].pars;
    }
  }
  // Reached for a row out of range, an empty row or an empty list. Without a soundEngine array in
  // the class, the result is default sound parameters.
  SoundPars engine;
  if (const ParamEntryPtr& cls = GetConfigClass(); cls && cls->IsClass()) {
    if (const ParamEntryPtr pars = cls->FindEntry("soundEngine"); pars && pars->IsArray()) engine.Load(*pars);
  }
  return engine;
}

const ActionMap* ManType::GetActionMap(int32_t moveIndex, int32_t subclass) const {
  if (!moveType) return nullptr;
  const MoveInfoMan* const info = moveType->GetManMoveInfo(moveIndex);
  if (info != nullptr) {
    // A subclass without its own record uses the move's base record. A chosen record without a map
    // goes straight to the default map, not back to the base record's map.
    const MoveInfoMan* const chosen = info->SubclassInfo(subclass) != nullptr ? info->SubclassInfo(subclass) : info;
    if (chosen->actionMap) return chosen->actionMap.Get();
  }
  return moveType->NoActions().Get();
}
