#pragma once
// The shared, configuration-loaded description of every entity that owns an
// inventory (items, weapons, clothing, characters, vehicles, buildings with
// inventories): its names and speech, AI and movement values, inventory
// slots, item size, cargo, attachment slots and their conditions, sensors,
// the pilot's view, transported weapons and the key sets the sound tables
// are built from. Read once by the type bank; read-only afterwards.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "config/code_readers.h"
#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/cargo_config.h"
#include "entities/entity_events_configured.h"
#include "entities/entity_obstacle.h"
#include "entities/entity_sound_tables.h"
#include "entities/entity_type.h"
#include "entities/lights/entity_light_config.h"
#include "entities/marker_light_info.h"
#include "entities/type_conditions.h"
#include "entities/type_model_bindings.h"
#include "entities/type_user_actions.h"
#include "entities/view_pars.h"
#include "models/animation_sections.h"
#include "objects/object_keys.h"
#include "objects/wound_textures.h"
#include "textures/texture.h"

class AnimationRT;
class DynEnum;
class Skeleton;
class EntityPlainWithCargoType;

// The clothing kinds by name ("clothingType" of characters, the entries of
// a garment's "ClothingTypes"), numbered in order of first use.
DynEnum& ClothingTypeNames();

// What the type asks of layers built later: the agent AI's team registry
// and the navigation's obstacle service. The stand-ins know no team and
// have no obstacle service, each saying so once in the report log.
class EntityAITypeServices {
 public:
  virtual ~EntityAITypeServices() = default;
  // The index of the team of the lower-case name's hash; -1 for none.
  virtual int32_t FindTeamIndex(uint32_t nameHash);
  // The type's obstacle description from its "ObstacleGenerator" class;
  // null without an obstacle service.
  virtual std::shared_ptr<const EntityObstacleDescription> CreateObstacleDescription(const ParamEntry& generator);
  // An entity's obstacle at its transform; null without a navigation to
  // stand in.
  virtual std::unique_ptr<EntityObstacle> CreateObstacle(const EntityObstacleDescription& description,
                                                         const Matrix4& transform) {
    return nullptr;
  }
};
EntityAITypeServices& CurrentEntityAITypeServices();
// Installing null goes back to the stand-ins.
void InstallEntityAITypeServices(EntityAITypeServices* services);

// One attachment slot of the type.
struct AttachmentSlotInfo {
  int32_t slotId = 0;
  int32_t priority = 0;
  RString displayName;
  RString iconName;
  Ref<Texture> icon;
};

struct SpeechVariant {
  RString name;
  AutoArray<RString> singular;
  AutoArray<RString> plural;
};

// A variable the type's entities synchronise, with its number and the
// statement that runs when a script changes its value. The configuration
// gives no statement (the load leaves it empty); a subscription with code
// brings one.
struct SynchronizedVariableDesc {
  RString name;
  float value = 0.0f;
  RString handlerText;
  ConfigCode handler;
  bool HasHandler() const { return !handlerText.IsEmpty() || !handler.Empty(); }
};

// A weapon or magazine a vehicle carries for others; the type is null while
// the weapons layer does not know the name as one.
struct TransportCargoEntry {
  Ref<EntityType> type;
  int32_t count = 0;
};

// The six inventory conditions of the type, in configuration order.
struct TypeConditionSlot {
  TypeCondition attachmentCondition;
  TypeCondition conditionDetach;
  TypeCondition inventoryCondition;
  TypeCondition conditionIntoHands;
  TypeCondition conditionOutOfHands;
  TypeCondition handheld;
};

struct EntityAITypeTexts {
  RString displayName;
  RString displayNameShort;
  RString nameSound;
  RString textSingular;
  AutoArray<RString> speechSingular;
  RString textPlural;
  AutoArray<RString> speechPlural;
  std::vector<SpeechVariant> speechVariants;
  RString targetCategory;
  RString pictureName;
  RString portraitName;
  RString iconName;
  Ref<Texture> picture;
  Ref<Texture> portrait;
  Ref<Texture> icon;
};

// The spotable and visible light factors.
enum LightFactor { kSpotableNightLightsOff, kSpotableNightLightsOn, kSpotableDarkNightLightsOff,
                   kVisibleNightLightsOff, kVisibleNightLightsOn, kLightFactorCount };

struct EntityAITypeValues {
  float accuracy = 0.0f;
  float camouflage = 0.0f;
  float audible = 0.0f;
  std::array<float, kLightFactorCount> lightFactors{};
  int32_t side = 0;
  int32_t weaponSlots = 0;
  float cost = 0.0f;
  float fuelCapacity = 0.0f;
  float fuelConsumptionRate = 0.0f;
  float armor = 0.0f;
  float invArmor = 1.0f;
  float logArmor = 0.0f;
  float damageResistance = 0.0f;
  Vector3 groupCameraPosition{0.0f, 0.0f, 0.0f};
  float maxSpeed = 0.0f;
  float invMaxSpeed = 1e10f;
  float limitedSpeedCoef = 0.0f;
  float secondaryExplosion = 0.0f;
  float sensitivity = 0.0f;
  float sensitivityEar = 0.0f;
  float brakeDistance = 0.0f;
  float precision = 0.0f;
  float formationX = 0.0f;
  float formationZ = 0.0f;
  float formationTime = 0.0f;
  float invFormationTime = 1e10f;
  float steerAheadSimul = 0.0f;
  float steerAheadPlan = 0.0f;
  float predictTurnSimul = 0.0f;
  float predictTurnPlan = 0.0f;
  float minFireTime = 0.0f;
  bool driverCanEject = false;
  bool cargoCanEject = false;
  bool enableWatch = false;
  bool enableRadio = false;
  float transportFuel = 0.0f;
  float transportRepair = 0.0f;
  float transportAmmo = 0.0f;
  bool showHeadPhones = false;
  bool reversed = false;
  bool forceSupply = false;
  bool showWeaponCargo = false;
  // Radians, positive down.
  float headAimDown = 0.0f;
};

struct EntityAITypeSensors {
  int32_t lockDetectionSystem = 0;
  int32_t incomingMissileDetectionSystem = 0;
  bool allowTabLock = false;
  bool alwaysTarget = false;
  bool irTarget = false;
  float irScanRangeMin = 0.0f;
  float irScanRangeMax = 0.0f;
  float irScanToEyeFactor = 0.0f;
  bool irScanGround = false;
  bool nightVision = false;
  int32_t commanderCanSee = 0;
  int32_t driverCanSee = 0;
  int32_t gunnerCanSee = 0;
  int32_t radarType = 0;
  bool attendant = false;
  bool engineer = false;
  bool preferRoads = false;
  AutoArray<RString> unitInfoTypes;
  AutoArray<RString> unitInfoTypesLite;
  bool hideUnitInfo = false;
};

// What a character shows in a body slot while nothing is attached there.
// The type is an inventory entity type, or null when the named class is
// none.
struct EmptySlotType {
  int32_t slotId = -1;
  Ref<EntityType> type;
};

struct EntityAITypeInventory {
  AutoArray<int32_t> slots;
  int32_t itemWidth = 1;
  int32_t itemHeight = 1;
  int32_t quickBarBonus = 0;
  bool rotateDropped = false;
  bool rotateInvert = false;
  bool rotateZ = false;
  bool simulationRequired = false;
  RString containerSlot;
  std::vector<AttachmentSlotInfo> attachments;
  TypeConditionSlot conditions;
  AutoArray<RString> baseAttachments;
  RString armAction;
  RString interactName;
  bool hasMelee = false;
  float spawnDamageMax = 0.0f;
  int32_t clothingType = -1;
  std::vector<EmptySlotType> emptySlotTypes;
};

// The model's selections scripts may retexture, with the type's own
// texture and material names for them.
struct EntityAITypeHiddenSelections {
  AutoArray<RString> selections;
  AutoArray<RString> textures;
  AutoArray<RString> materials;
};

// The sections of the type's model on which an entity's animation shows
// its state: the one a parent's proxy material covers, the one shown while
// the entity's lights are on, one per hidden selection (in their order)
// and the damage textures. Filled as the model's levels load; until then
// they act on nothing.
struct EntityAITypeSections {
  AnimationAnimatedTexture proxyMaterial;
  AnimationAnimatedTexture lightsOn;
  // The weapon set's muzzle flash ("selectionFireAnim"), with the textures
  // of its sections per level.
  AnimationAnimatedTexture fireAnim;
  // The clan sign, the damage shown on the model and the back lights.
  AnimationSection clan;
  AnimationSection showDamage;
  AnimationSection backLights;
  std::vector<AnimationAnimatedTexture> hidden;
  WoundTextureSet damage;
};

// A proxy cargo of the model's view geometry: the proxy's display name and
// its index among the level's proxies.
struct ProxyCargoPlace {
  RString displayName;
  int32_t proxyIndex = -1;
};

class EntityAIType : public EntityType {
 public:
  // At most this many attachment slots and synchronised variables a type
  // may declare; beyond that the class is reported and the list cut.
  static constexpr int32_t kMaxAttachmentSlots = 256;
  static constexpr int32_t kMaxSynchronizedVariables = 256;

  EntityAIType(const ParamEntryPtr& entry, int32_t variantCode = 0);
  ~EntityAIType() override;

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateEntity(bool flag) override;
  bool IsAIType() const override { return true; }
  size_t GetMemorySize() const override { return sizeof(EntityAIType); }
  // The weapon sources "reload", "revolving" and "reloadmagazine" of its
  // required `weapon` (linked only when it names a weapon type), the user
  // and direct sources, else the entity type's.
  Ref<AnimationSource> CreateAnimationSource(const AnimationType& animation, const ParamEntry& entry) override;
  // An old-style "reload" word (any case) with an "AnimationSources" class
  // gets a reload source of the animation's member's weapon, told once
  // per lookup; every other word the entity type's lookup.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;
  // Also resolves the fire animation, the clan, show-damage and back-lights
  // sections, the lights' selections and the hidden selections in the
  // level, takes the damage point of the damage level and collects the
  // proxy cargos of the view geometry level.
  void InitLevel(int32_t level) override;
  void DeinitLevel(int32_t level) override;
  // Also reads what the model binds: the names of the model's sections,
  // the supply point, the marker lights, the hidden selections' sections,
  // textures and materials, the event handlers and the configured user
  // actions.
  void InitShape() override;
  // Lets the hidden selections and the user actions go; the marker
  // lights, the supply point and the handlers stay.
  void DeinitShape() override;

  // The small queries.
  float GetArmor() const override { return values_.armor; }
  int32_t GetInventorySlot(int32_t index) const override;
  int32_t GetInventorySlotCount() const override { return inventory_.slots.Size(); }
  bool HasInventorySlot(int32_t slotId) const;
  bool HasCargoSpace() const override { return cargo_.HasSpace(); }
  float GetStoppingDistance() const { return std::max(values_.brakeDistance, values_.precision); }
  // The view distance times the to-eye factor, within the scan range (the
  // maximum wins when the minimum is above it).
  float GetIRScanRange(float viewDistance) const;
  // The speech variant of the name (case ignored); -1 for none.
  int32_t FindSpeechVariant(const char* name) const;
  // Whether the type is the "Static" type or derives from it. Found when
  // first asked (every frame's passes ask it of every entity): the class
  // chain is fixed once the type is made. A chain that loops or runs past
  // 64 base types is not "Static".
  bool IsStaticKind() const;
  // 0.5 and 1.5 times the landscape's grid size over 32.
  virtual void GetGridRange(float landGrid, float& lower, float& upper) const;
  // The animation that holds the type's grip for a skeleton; null for a
  // type nobody holds.
  virtual AnimationRT* FindHandAnimation(const Skeleton* /*skeleton*/) const { return nullptr; }
  // What an observer of that accuracy recognises: this type, or the first
  // parent up the chain whose accuracy is below it (parents without
  // inventory end the walk).
  const EntityAIType* TypeAtAccuracy(float accuracy) const;
  // How the type's entities are destroyed ("destrType").
  DestructType GetDestructType() const { return destructType_; }

  const EntityAITypeTexts& Texts() const { return texts_; }
  const EntityAITypeValues& Values() const { return values_; }
  const EntityAITypeSensors& Sensors() const { return sensors_; }
  const EntityAITypeInventory& Inventory() const { return inventory_; }
  // For the character types, which fill default slots after their load.
  EntityAITypeInventory& MutableInventory() { return inventory_; }
  const CargoConfig& Cargo() const { return cargo_; }
  const EntityAITypeHiddenSelections& HiddenSelections() const { return hiddenSelections_; }
  const EntityAITypeSections& ModelSections() const { return modelSections_; }
  // For the model binding that resolves them.
  EntityAITypeSections& MutableModelSections() { return modelSections_; }
  const ViewPars& ViewPilot() const { return viewPilot_; }
  int32_t TeamIndex() const { return teamIndex_; }
  // A type whose class holds an "AIAgentTemplate" makes light AI
  // characters (infected, animals): an agent drives each of them.
  bool MakesLightAICharacters() const { return makesLightAICharacters_; }
  // Null unless the type stands in the path agents' way.
  const EntityObstacleDescription* ObstacleDescription() const { return obstacleDescription_.get(); }
  const std::unordered_map<uint32_t, float>& ContinuousVisualNoises() const { return visualNoises_; }
  const AutoArray<RString>& StoreVariables() const { return storeVariables_; }
  const std::vector<SynchronizedVariableDesc>& SynchronizedVariables() const { return synchronizedVariables_; }
  const std::vector<TransportCargoEntry>& TransportWeapons() const { return transportWeapons_; }
  const std::vector<TransportCargoEntry>& TransportMagazines() const { return transportMagazines_; }
  const std::vector<Ref<EntityType>>& Weapons() const { return weapons_; }
  // The longest range the type's own weapons shoot, metres.
  float MaxWeaponRange() const { return maxWeaponRange_; }
  const std::vector<Ref<EntityType>>& Magazines() const { return magazines_; }
  const AutoArray<RString>& AgentTasks() const { return agentTasks_; }
  // Whether the class configures reflectors or point lights, the lights an
  // item's frame listener places with it.
  bool HasConfiguredLights() const { return hasConfiguredLights_; }
  // The marker lights of the model's marker selections, in order; at most
  // kMaxMarkerLights, more are reported (one line) and left out.
  static constexpr size_t kMaxMarkerLights = 64;
  const std::vector<MarkerLightInfo>& MarkerLightInfos() const { return markerLights_; }
  bool AddMarkerLightInfo(const MarkerLightInfo& info);
  void ClearMarkerLightInfos() { markerLights_.clear(); }
  // The memory point supplies are handed out from (-1 for none) and their
  // reach; read with the model.
  int32_t SupplyPoint() const { return supply_.point; }
  float SupplyRadius() const { return supply_.radius; }
  bool GpsEnabled() const { return gpsEnabled_; }
  // Where hits show on the model (the damage level's "poskozeni").
  const Vector3& DamagePoint() const { return damagePoint_; }
  // The reflectors and point lights the entity's light groups are made of.
  const EntityLightConfig& LightConfig() const { return lightConfig_; }
  EntityLightConfig& MutableLightConfig() { return lightConfig_; }
  // The sound sets, crash lists and keyed tables as configured; the sound
  // layer reads them.
  const EntitySoundTables& Sounds() const { return sounds_; }
  // What a step or movement on a surface sounds like (see
  // EntitySoundTables); the "soundEnviron" set when nothing is found.
  const SoundPars& GetEnvironSound(const char* environ, const char* sound, const char* sub) const {
    return sounds_.GetEnvironSound(environ, sound, sub);
  }
  const SoundPars& GetEnvironSoundByHash(const char* environ, uint32_t soundHash, const char* sub) const {
    return sounds_.GetEnvironSoundByHash(environ, soundHash, sub);
  }
  // A sound of the gear or equipment table; null when there is none.
  static const SoundPars* GetGearSound(const SoundGearTable& table, const char* entry, const char* sound) {
    return EntitySoundTables::GetGearSound(table, entry, sound);
  }
  const std::vector<ProxyCargoPlace>& ProxyCargoPlaces() const { return proxyCargoPlaces_; }
  // The cargo configuration of the proxy cargo at that place of the list.
  const CargoConfig* ProxyCargo(int32_t index) const;
  // The handlers its "EventHandlers" class configures, compiled.
  const ConfiguredEventHandlers& EventHandlers() const { return eventHandlers_; }
  // Reads and compiles them anew from the type's class.
  void ReadEventHandlers(const ParamEntry& typeClass) { eventHandlers_.Read(typeClass); }
  // The configured user actions; empty while the model is not loaded.
  const std::vector<TypeUserAction>& UserActions() const { return userActions_; }
  // Reads them from the type's class with the given model (tests read a
  // class without a model through it).
  void ReadUserActions(const ParamEntry& typeClass, const LODShape* model) {
    userActions_ = ReadTypeUserActions(typeClass, model);
  }

 protected:
  // A type that carries no fuel (a bicycle) replaces the class's capacity.
  void SetFuelCapacity(float capacity) { values_.fuelCapacity = capacity; }
  // A type whose gearing fixes its top speed (km/h) replaces the class's.
  void SetMaxSpeed(float kmh) {
    values_.maxSpeed = kmh;
    values_.invMaxSpeed = kmh > 0.0f ? static_cast<float>(3.6 / static_cast<double>(kmh)) : 1e10f;
  }

 private:
  void LoadNames(const ParamEntryPtr& entry);
  void LoadValues(const ParamEntryPtr& entry);
  void LoadInventory(const ParamEntryPtr& entry);
  void LoadAttachments(const ParamEntryPtr& entry);
  void LoadSensors(const ParamEntryPtr& entry);
  void LoadSoundsAndRest(const ParamEntryPtr& entry);
  void LoadDestructType(const ParamEntryPtr& entry);

  DestructType destructType_ = DestructType::NoDestruct;
  int32_t teamIndex_ = -1;
  // -1 until IsStaticKind first walks the class chain, then 0 or 1.
  mutable std::atomic<int8_t> staticKind_{-1};
  bool makesLightAICharacters_ = false;
  std::shared_ptr<const EntityObstacleDescription> obstacleDescription_;
  std::unordered_map<uint32_t, float> visualNoises_;
  EntityAITypeTexts texts_;
  EntityAITypeValues values_;
  EntityAITypeSensors sensors_;
  EntityAITypeInventory inventory_;
  CargoConfig cargo_;
  EntityAITypeHiddenSelections hiddenSelections_;
  EntityAITypeSections modelSections_;
  std::vector<TypeUserAction> userActions_;
  ViewPars viewPilot_;
  AutoArray<RString> storeVariables_;
  std::vector<SynchronizedVariableDesc> synchronizedVariables_;
  std::vector<TransportCargoEntry> transportWeapons_;
  std::vector<TransportCargoEntry> transportMagazines_;
  std::vector<Ref<EntityType>> weapons_;
  std::vector<Ref<EntityType>> magazines_;
  float maxWeaponRange_ = 0.0f;
  EntitySoundTables sounds_;
  AutoArray<RString> agentTasks_;
  bool hasConfiguredLights_ = false;
  std::vector<MarkerLightInfo> markerLights_;
  TypeSupplyPoint supply_;
  bool gpsEnabled_ = false;
  Vector3 damagePoint_{0.0f, 0.0f, 0.0f};
  EntityLightConfig lightConfig_;
  std::vector<ProxyCargoPlace> proxyCargoPlaces_;
  ConfiguredEventHandlers eventHandlers_;
  std::vector<Ref<EntityPlainWithCargoType>> proxyCargoTypes_;
};

// The unit conversions of displayed values; `unitOption` is the game's
// unit option (2 imperial). The distance's unit is written to `unit`.
enum class DisplayUnit : int32_t { Metres = 0, Kilometres = 1, Feet = 2, Miles = 3 };
float ConvertDistanceForDisplay(float metres, int32_t unitOption, DisplayUnit& unit);
float ConvertSpeedForDisplay(float metresPerSecond, int32_t unitOption);
float ConvertLengthForDisplay(float metres, int32_t unitOption);
float ConvertClimbRateForDisplay(float metresPerSecond, int32_t unitOption);
