#pragma once
// The shared, configuration-loaded description of one class of world
// objects: its names, its model and how that model is loaded, the
// "simulation" word that decides what is created, placement and display
// flags, structural armour, thermal values and the destruction-effect
// classes. The type bank creates, shares and caches types; every object of
// the class holds a reference to its type.

#include <array>
#include <cstdint>
#include <vector>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/links/tlink_bidir.h"
#include "core/strings/rstring.h"
#include "models/animation_sections.h"
#include "entities/animation_source.h"
#include "entities/base_plane.h"
#include "entities/fsm_entity_type.h"
#include "entities/hit_point.h"
#include "entities/proxy_objects.h"
#include "models/lod_shape.h"
#include "models/proxy_object.h"
#include "objects/object_destroy_anim.h"
#include "objects/wound_textures.h"
#include "objects/object.h"
#include "objects/object_type.h"

class VehicleTypeBank;

// Whether level preloads also preload the types of the level's proxies; on
// by default, switched off by the application in one configuration.
bool EntityTypePreloadsProxyTypes();
void SetEntityTypePreloadsProxyTypes(bool on);

// How objects of a type stand on the ground; the "placement" words, matched
// without regard to case (an unknown word is Default).
enum class TypePlacement : uint8_t { Default = 0, Vertical = 1, Slope = 2, ForceSlopeOnTerrain = 3 };
TypePlacement PlacementFromText(const char* text);

// The six thermal entries, in the order they are read.
enum ThermalEntry { kThermalHtMin, kThermalHtMax, kThermalAfMax, kThermalMfMax, kThermalMFact, kThermalTBody, kThermalCount };
extern const char* const kThermalEntryNames[kThermalCount];

// An animated section of the model whose faces change texture: the
// selection's name, the texture animation's rate (1 / its period, 0 for a
// period not above 0) and the section's per-level data, built and shown
// through CurrentAnimatedSections().
struct AnimatedTextureRecord {
  RString selection;
  float animSpeed = 0.0f;
  AnimationAnimatedTexture section;
};

// The per-level section data of animated textures; by default the record's
// own section resolves its selection level by level and shows the frames.
class AnimatedSectionLevels {
 public:
  virtual ~AnimatedSectionLevels() = default;
  virtual void InitLevel(AnimatedTextureRecord& record, LODShape& model, int32_t level) = 0;
  virtual void DeinitLevel(AnimatedTextureRecord& record, LODShape& model, int32_t level) = 0;
  // Shows the record's section on the level as at the phase (0 to 1).
  virtual void ApplyLevel(const AnimatedTextureRecord& record, AnimationContext& context, const LODShape& model,
                          int32_t level, float phase) = 0;
};
AnimatedSectionLevels& CurrentAnimatedSections();
// Installing null goes back to the stand-in.
void InstallAnimatedSections(AnimatedSectionLevels* sections);

// The creation states of a type.
enum : int32_t { kTypeNotCreatable = 0, kTypeCreatable = 1, kTypeModelReady = 2 };

class EntityType : public ObjectType, public LODShapeLoadHandler, public TLinkBidir {
 public:
  // From a configuration class and the bank's variant code.
  EntityType(const ParamEntryPtr& entry, int32_t variantCode);
  // From a model alone, without configuration: the model is held and the
  // type registers at once as its load handler.
  explicit EntityType(LODShape* model);
  // From a model file that replaces the configured one.
  EntityType(const char* shapeName, const ParamEntryPtr& entry);
  ~EntityType() override;
  EntityType(const EntityType&) = delete;
  EntityType& operator=(const EntityType&) = delete;

  // The last reference went: a named type goes to the bank's cache of
  // unused types, an unnamed one is deleted.
  void OnUsedZero() const override;

  // ObjectType.
  const RString& GetClassName() const override { return className_; }
  const RString& GetShapeName() const override { return shapeNameOverride_; }
  const RString& GetModelName() const override { return modelName_; }
  const RString& GetSimulationName() const override { return simulation_; }
  // The creation state: objects exist only for a positive one.
  int32_t GetScope() const override { return state_; }
  const ObjectType* GetParentType() const override { return parentType_.Get(); }
  LODShape* GetShape() const override { return shape_.Get(); }
  void AddShapeUse() override;
  void ReleaseShapeUse() override;
  float GetFeatureSize(const Vector3&) const override { return featureSize_; }
  // The level's proxy records, made as the level loads.
  bool HasProxies(int32_t level) const override { return GetProxyCount(level) > 0; }
  int32_t GetProxyCount(int32_t level) const override { return levelProxies_.Count(level); }
  bool GetProxyEntry(int32_t level, int32_t index, ObjectTypeProxy& out) const override;
  // Sorted records (the creation flag's) put the largest models first.
  bool UsesProxyOrder() const override { return GetProxyCreationFlag(); }

  // Reads the type from its configuration class; the override, when given,
  // names the model instead of "model".
  virtual void Load(const ParamEntryPtr& entry, const char* shapeNameOverride);
  // Fills the type of a bank key beginning with "#" without configuration.
  void InitInternal(const RString& className, const RString& shapeName);

  // Creation. The flag is handed on unchanged.
  virtual Object* CreateObject(bool flag, const CreationRecord& record);
  virtual Object* CreateEntity(bool flag) { return CreateObject(flag, CreationRecord{}); }
  // A script instance of the class bound to this type (or of a parent
  // type's class deriving from requiredClass); null without a module.
  Object* CreateScriptedObject(bool flag, const CreationRecord& record, const char* requiredClass, LODShape* model);

  // The queries the specialised types answer.
  virtual float GetArmor() const { return 1.0f; }
  virtual float GetOrientationCorrectionRate() const { return 0.4f; }
  // Whether the level's proxy records are sorted (and hidden inside the
  // model's proxy occluders) as they are made.
  virtual bool GetProxyCreationFlag() const { return false; }
  // The type of the record's object; null outside the records or for a
  // record without an object.
  virtual const ObjectType* GetProxy(int32_t level, int32_t index) const;
  // The record's bone; -1 outside the records.
  virtual int32_t GetProxyAttribute(int32_t level, int32_t index) const;
  virtual int32_t GetInventorySlot(int32_t index) const { return -1; }
  virtual int32_t GetInventorySlotCount() const { return 0; }
  virtual bool HasCargoSpace() const { return false; }
  virtual bool SkipsAnimationControllers() const { return false; }
  // What the entities of the type are sized by; the type classes that read
  // hit points, animated textures and animations answer their counts.
  virtual int32_t GetHitPointCount() const { return hitPoints_.Size(); }
  virtual int32_t GetAnimatedTextureCount() const { return animatedTextures_.Size(); }
  // Phase change per second of an animated texture.
  virtual float GetAnimatedTextureRate(int32_t index) const {
    return index >= 0 && index < animatedTextures_.Size() ? animatedTextures_[index].animSpeed : 0.0f;
  }
  // One phase pair per user index the animation sources handed out.
  virtual int32_t GetAnimationStateCount() const { return animationSources_.UserCount(); }
  // An entity's state sized for the type.
  Ref<ObjectVisualState> CreateVisualState() const override;
  virtual int32_t GetAnimationId() const { return -1; }
  virtual bool NeedsSimulation() const { return SimulatesAsMapObject() || SimulatesAsEntity(); }
  // Whether a map object of the type becomes a simulated entity.
  virtual bool SimulatesAsMapObject() const { return true; }
  virtual bool SimulatesAsEntity() const { return true; }
  // The generic bases read "scope" only to clear what it leaves behind.
  virtual bool IsGenericType() const { return true; }
  // The listing value of the type (0: not listed).
  virtual int32_t GetListingValue() const { return 0; }
  // Whether the landscape's physics step keeps the type's bodies once they
  // come to rest (cars and helicopters keep theirs by their simulation).
  virtual bool KeepsBody() const { return false; }
  virtual bool NeedsPermanentInstance() const { return true; }
  // Prepares what the type needs; true when ready.
  virtual bool Prepare(int32_t priority) { return Preload(priority); }
  virtual bool IsAIType() const { return false; }

  // --- state machines ("fsm") ---
  // The factories the type's machines find their functions through; an
  // entity class with functions of its own answers tables of its own.
  virtual const FSMConditionFactory& GetFSMConditionFactory() const;
  virtual const FSMActionFactory& GetFSMActionInFactory() const;
  virtual const FSMActionFactory& GetFSMActionOutFactory() const;
  const std::vector<Ref<FSMEntityType>>& FSMTypes() const { return fsmTypes_; }
  virtual size_t GetMemorySize() const { return sizeof(EntityType); }

  // The model-dependent data; the model notifications call these.
  virtual void InitShape();
  virtual void DeinitShape();
  virtual void InitLevel(int32_t level);
  virtual void DeinitLevel(int32_t level);
  virtual void AfterShapeLoaded();
  // The loaders of skeletal types call it: the model animates by bones.
  void SetSkeletalAnimated(const ParamEntry* entry = nullptr) { animated_ = 2; }

  // --- hit points ---
  // From a member class of "HitPoints", with the type's armour; the index.
  int32_t AddHitPoint(const ParamEntry& hitPoint, float typeArmor);
  // Without a class name: the selection of that name, its wound textures.
  int32_t AddHitPointByName(const char* name, float armor, int32_t material);
  // Without a class name: the selection (by name, else as alternative) and
  // the fire-geometry components that overlap it.
  int32_t AddHitPointForSelection(float armor, const char* name);
  // The first hit point of the name (case ignored); -1, reported, when none.
  int32_t FindHitPoint(const char* name) const;
  // The same without the report.
  int32_t FindHitPointQuiet(const char* name) const;

  // --- animation sources (animation sources of the model's animations) ---
  // The source for one animation of the model and its source word: "::"
  // takes the rest as a built-in word, else an "AnimationSources" entry of
  // that name, else the word itself.
  virtual Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word);
  // The source an "AnimationSources" entry describes: "hit" or a direct one.
  virtual Ref<AnimationSource> CreateAnimationSource(const AnimationType& animation, const ParamEntry& entry);
  // A direct source with the next user index, named "User%d" without a name.
  Ref<AnimationSource> CreateDirectSource(const RString* name);
  // A user source with the next user index, read from its entry.
  Ref<AnimationSource> CreateUserSource(const ParamEntry& entry);
  // The next phase slot, for a source a derived type makes itself.
  int32_t TakeAnimationUserIndex() { return animationSources_.TakeUserIndex(); }
  const AnimationSourceSet& AnimationSources() const { return animationSources_; }
  // The sources the type steps together for one of its entities, before
  // the entity steps the others one at a time; whether any moved.
  virtual bool AnimateSourceBlocks(Entity&, float) const { return false; }
  // Takes the source out of the one-at-a-time step: the type's block step
  // moves it.
  void StepAnimationSourceInBlock(const AnimationSource& source) { animationSources_.StepInBlock(source); }
  const AnimationHolder* ModelAnimationHolder() const;
  const AutoArray<HitPoint>& HitPoints() const { return hitPoints_; }
  const HitPoint& GetHitPoint(int32_t index) const { return hitPoints_[index]; }
  const WoundInfo* GetWoundInfo() const { return woundInfo_.Get(); }
  const AutoArray<AnimatedTextureRecord>& AnimatedTextures() const { return animatedTextures_; }
  ObjectDestroyAnim* DestroyAnim() const { return destroyAnim_.Get(); }
  const ProxyRecords& LevelProxies() const { return levelProxies_; }

  // LODShapeLoadHandler.
  void ShapeLoaded(LODShape* model) override;
  void ShapeUnloaded(LODShape* model) override;
  void LevelLoaded(LODShape* model, int32_t level) override;
  void LevelUnloaded(LODShape* model, int32_t level) override;
  // The type of a proxy model ("Proxy" and the model's file name) from the
  // type's bank; null when no root has that class.
  EntityType* FindProxyType(const char* proxyModel);
  // Preloads the proxy types or models the names give, at priority 100.
  bool PreloadProxyNames(const AutoArray<RString>& names);

  // Preloading: whether the model (and what its display needs) is ready,
  // requesting what is missing.
  bool Preload(int32_t priority);
  bool PreloadShape(int32_t priority, Ref<LODShape>& out);
  bool PreloadForDistance(int32_t priority, float distance);
  virtual bool PreloadLevel(int32_t priority, LODShape& model, int32_t level);

  // The cache of unused types.
  void AddToCache(VehicleTypeBank& bank);
  uint64_t RemoveFromCache(VehicleTypeBank& bank);
  bool InCache() const { return IsLinked(); }
  static constexpr int32_t kNotCached = INT32_MIN;
  int32_t CacheStamp() const { return cacheStamp_; }
  uint64_t CacheSize() const { return cacheSize_; }

  // The bank whose cache the type goes to when unused (the program's bank
  // when none was set).
  void SetCacheOwner(VehicleTypeBank* bank) { cacheOwner_ = bank; }
  // That bank, where the types a type names come from.
  VehicleTypeBank& OwnerBank() const;

  // The fields.
  int32_t ShapeUses() const { return shapeUses_; }
  const ParamEntryPtr& GetConfigClass() const { return configClass_; }
  EntityType* GetParentEntityType() const { return parentType_.Get(); }
  // For type classes that choose their parent themselves.
  void SetParentType(EntityType* parent) { parentType_ = parent; }
  bool ShapeReversed() const { return shapeReversed_ != 0; }
  bool Shadow() const { return shadow_ != 0; }
  bool AutoCenter() const { return autoCenter_ != 0; }
  bool UseRoadwayForVehicles() const { return useRoadwayForVehicles_ != 0; }
  bool AlwaysShow() const { return alwaysShow_ != 0; }
  uint8_t Animated() const { return animated_; }
  void SetAnimated(uint8_t animated) { animated_ = animated; }
  // The plane the model stands on, found once per model and kept: it
  // depends on the model alone.
  const BasePlane& ModelBasePlane(const LODShape& model) const;
  TypePlacement Placement() const { return static_cast<TypePlacement>(placement_); }
  const std::array<float, kThermalCount>& Thermal() const { return thermal_; }
  bool ThermalComplete() const { return thermalComplete_; }
  int32_t VariantCode() const { return variantCode_; }
  int32_t State() const { return state_; }
  float InvArmorStructural() const { return invArmorStructural_; }
  float FeatureSize() const { return featureSize_; }
  const AutoArray<DestructionEffectInfo>& DestructionEffects() const { return destructionEffects_; }
  bool HasDestructionEffects() const override { return hasDestructionEffects_; }
  int32_t BoundingSelection() const { return boundingSelection_; }
  // The codes a vehicle type lists for its kind (a car's 14 to 17, a
  // tank's 20 to 25), in the order its model initialisation added them;
  // rebuilt with the model data, so a reloaded model does not repeat them.
  const AutoArray<int32_t>& TypeCodes() const { return typeCodes_; }
  // Whether the frame's step has sources to move or animated bounds to
  // follow: most items have neither, and their step skips the controllers.
  bool HasAnimatedControllers() const { return animationSources_.Distinct().Size() > 0 || boundingSelection_ >= 0; }
  // The model flags the shape bank loads the model with.
  int32_t ModelFlags() const { return (shapeReversed_ ? 1 : 0) | (shadow_ ? 2 : 0); }

 protected:
  void SetState(int32_t state) { state_ = state; }
  void SetClassName(const RString& name) { className_ = name; }
  void SetBoundingSelection(int32_t index) { boundingSelection_ = index; }
  void AppendTypeCode(int32_t code) { typeCodes_.Add(code); }
  // For type classes that read the model's orientation flag themselves.
  void SetShapeReversed(bool reversed) { shapeReversed_ = reversed ? 1 : 0; }
  // Holds the model the link still reaches for the span of a notification.
  template <class Step>
  void WithLinkedShape(Step&& step);

 private:
  friend class VehicleTypeBank;
  friend struct EntityTypeKeyTraits;
  void ApplyDefaultFlags();
  void ApplyThermalToModel(const ParamEntry& config);
  HitPoint& AppendHitPoint(HitPoint hitPoint);
  void ReadScope(const ParamEntry& entry);
  void ReadFSMTypes(const ParamEntry& entry);

  uint64_t cacheSize_ = 0;
  int32_t cacheStamp_ = kNotCached;
  int32_t shapeUses_ = 0;
  // Whether the loaded model's skeleton use is this type's to give back.
  bool skeletonUsed_ = false;
  Ref<LODShape> shape_;
  LLink<LODShape> shapeLink_;
  RString className_;
  RString shapeNameOverride_;
  RString modelName_;
  ParamEntryPtr configClass_;
  Ref<EntityType> parentType_;
  uint8_t shapeReversed_ = 1;
  uint8_t shadow_ = 1;
  uint8_t autoCenter_ = 1;
  uint8_t useRoadwayForVehicles_ = 0;
  uint8_t alwaysShow_ = 0;
  uint8_t animated_ = 0;
  uint8_t placement_ = 0;
  mutable const LODShape* basePlaneModel_ = nullptr;
  mutable BasePlane basePlane_;
  std::array<float, kThermalCount> thermal_{};
  bool thermalComplete_ = false;
  RString simulation_;
  int32_t variantCode_ = 0;
  int32_t state_ = kTypeNotCreatable;
  AutoArray<DestructionEffectInfo> destructionEffects_;
  // The model data (entity_type_model.cpp).
  ProxyRecords levelProxies_;
  AutoArray<HitPoint> hitPoints_;
  Ref<WoundInfo> woundInfo_;
  AutoArray<AnimatedTextureRecord> animatedTextures_;
  AnimationSourceSet animationSources_;
  Ref<ObjectDestroyAnim> destroyAnim_;
  float invArmorStructural_ = 1.0f;
  float featureSize_ = 0.0f;
  bool hasDestructionEffects_ = false;
  int32_t boundingSelection_ = -1;
  AutoArray<int32_t> typeCodes_;
  VehicleTypeBank* cacheOwner_ = nullptr;
  // The bank's key text, set when the bank enters the type.
  RString bankKey_;
  std::vector<Ref<FSMEntityType>> fsmTypes_;
};
