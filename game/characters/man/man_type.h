#pragma once
// The configuration type every human character shares per class: AI
// perception (vision, step noises, audibility, visibility), aiming and
// head limits, its moves and gestures, identity settings, sound sets,
// external camera positions, its conversation topics, melee values, path
// costs and the newer engine's animation system; and, while its model is
// loaded, the bindings to that model (memory points, wounds, sections,
// skeleton bones, hit points, collision mapping, limb chains).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "config/param_entry_ptr.h"
#include "config/readers/sound_pars.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/ai_noise.h"
#include "entities/entity_ai_type.h"
#include "entities/head_limits.h"
#include "game/characters/man/character_anim_system.h"
#include "game/characters/man/melee_pars_link.h"
#include "game/characters/man/talk_topics_link.h"
#include "game/characters/moves/moves_type_man.h"
#include "models/animation_sections.h"
#include "modelanim/moves/action_map.h"
#include "modelanim/skeletal/animation_rt.h"
#include "modelanim/skeletal/ik_animation.h"
#include "objects/wound_textures.h"

class btCollisionShape;

struct VisionPars {
  float visionFogMinMult = 1.0f;
  float visionFogMaxMult = 0.1f;
  float visionRainMinMult = 1.0f;
  float visionRainMaxMult = 0.3f;
  float visionNightMinMult = 1.0f;
  float visionNightMaxMult = 0.3f;
  float visionSizeStand = 1.0f;
  float visionSizeCrouch = 0.6f;
  float visionSizeProne = 0.2f;
  float visionSpeedMin = 0.1f;
  float visionSpeedMax = 10.0f;
  float visionSpeedMaxMult = 1.4f;
  float alertDropSpeed = 20.0f;
  float valueMultiplyVision = 0.5f;
  float valueMultiplyAlert = 0.5f;
};

struct CameraPositionPair {
  Vector3 position;
  Vector3 counterpart;
};

struct AnimEventSound {
  float distance = 20.0f;
  float volume = 1.0f;
  AutoArray<RString> sounds;
};

// A sound of a weighted list.
struct WeightedSound {
  SoundPars pars;
  float probability = 0.0f;
};
using WeightedSoundList = AutoArray<WeightedSound>;

struct HitDamageEntry {
  SoundPars pars;
  float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct HitDamageGroup {
  RString name;
  AutoArray<HitDamageEntry> entries;
};

struct HitDamageSounds {
  WeightedSoundList probabilities;
  AutoArray<HitDamageGroup> groups;
};

// The body postures the audibility and visibility tables are kept by.
enum ManPostureIndex : int32_t { kPostureStand = 0, kPostureKneel = 1, kPostureProne = 2, kPostureDown = 3 };
inline constexpr int32_t kPostureCount = 4;

// The six external camera positions, in the order of their keys.
inline constexpr int32_t kCameraPositionCount = 6;
// The wound texture sets: head, body, left and right arm, left and right leg.
inline constexpr int32_t kWoundSetCount = 6;
inline constexpr int32_t kMaxMeshSlots = 255;

class ManType : public EntityAIType {
 public:
  // Sound lists and arrays of the configuration beyond these are not read.
  static constexpr int32_t kMaxSoundItems = 1024;
  static constexpr int32_t kMaxTalkTopics = 1024;
  static constexpr float kMinCost = 2.0f;

  explicit ManType(const ParamEntryPtr& entry);
  ~ManType() override;

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  // A script instance of the character script class, else the installed
  // character factory's object.
  Object* CreateObject(bool flag, const CreationRecord& record) override;
  // A character class is made as itself, never only a generic base.
  bool IsGenericType() const override { return false; }
  // New entities of the type (NewVehicle) are made as its objects are.
  Object* CreateEntity(bool flag) override { return CreateObject(flag, CreationRecord{}); }
  size_t GetMemorySize() const override { return sizeof(ManType); }
  // A character's visual state: the body with its moves and adjustments.
  Ref<ObjectVisualState> CreateVisualState() const override;

  void InitShape() override;
  void DeinitShape() override;
  void InitLevel(int32_t level) override;
  void DeinitLevel(int32_t level) override;
  // The collision mapping step of InitShape.
  void MapCollisionGeometry();

  virtual float GetMinCost() const { return kMinCost; }
  // Seconds per metre of a terrain field of those flags.
  virtual float GetBaseCost(int32_t flags, bool special, bool withGradient) const;
  virtual float GetGradientPenalty(float gradient) const;
  // A breath sound of the row at x in [0, 1]; the type's engine sound
  // outside the rows.
  SoundPars ChooseBreathSound(int32_t row, float x) const;
  // The same with the weighted draw given.
  SoundPars ChooseBreathSound(int32_t row, float x, float draw) const;
  // The action map of the move in the subclass; the moves' default map
  // for -1 or a record without one; null without moves.
  const ActionMap* GetActionMap(int32_t moveIndex, int32_t subclass) const;

  // --- configuration ---
  VisionPars vision;
  AINoiseParams noiseStepStand;
  AINoiseParams noiseStepCrouch;
  AINoiseParams noiseStepProne;
  bool isMan = false;
  float minGunElev = 0.0f;
  float maxGunElev = 0.0f;
  float maxGunTurn = 0.0f;
  float minGunTurnAI = 0.0f;
  float maxGunTurnAI = 0.0f;
  float costTurnCoef = 0.0f;
  float minHeadTurnAI = 0.0f;
  float maxHeadTurnAI = 0.0f;
  HeadLimits headLimits;
  WeightedSoundList hitSounds;
  WeightedSoundList vegetationSounds;
  AutoArray<HitDamageSounds> hitDamageSounds;
  AutoArray<AutoArray<WeightedSoundList>> breathSounds;
  bool canHideBodies = false;
  bool canDeactivateMines = false;
  bool useInternalLODInVehicles = false;
  bool woman = false;
  RString genericNames;
  RString faceType;
  AutoArray<RString> identityTypes;
  float lyingLimitSpeedHiding = 0.0f;
  float crouchProbabilityHiding = 0.0f;
  float lyingLimitSpeedCombat = 0.0f;
  float crouchProbabilityCombat = 0.0f;
  float lyingLimitSpeedStealth = 0.0f;
  std::array<CameraPositionPair, kCameraPositionCount> extCameraPositions{};
  float extCameraSpeedBoundMin = 0.0f;
  float extCameraSpeedBoundMax = 0.0f;
  float extCamTopZoomCoef = 0.0f;
  Ref<CharacterMeleePars> melee;
  RString boneHead;
  RString boneHeadCutScene;
  RString boneLEye;
  RString boneREye;
  RString boneLEyelidUp;
  RString boneREyelidUp;
  RString boneLEyelidDown;
  RString boneREyelidDown;
  RString boneLPupil;
  RString boneRPupil;
  Ref<TalkKnowledgeBase> talkTopics;
  Ref<CharacterMeshObject> meshObject;
  Ref<CharacterAnimGraph> animGraph;
  std::unordered_map<uint32_t, AnimEventSound> animEventSounds;
  std::unordered_map<uint32_t, AINoiseParams> noiseTemplates;
  int32_t meshBoneCount = 0;
  std::array<int32_t, kMaxMeshSlots> meshBoneSlot{};
  std::array<int32_t, kMaxMeshSlots> slotMeshBone{};
  std::array<BonePose, kMaxMeshSlots> slotBindPose{};
  std::array<float, kPostureCount> audibility{1.0f, 1.0f, 1.0f, 1.0f};
  std::array<float, kPostureCount> visibility{1.0f, 1.0f, 1.0f, 1.0f};
  // The physics shapes of a move: A for the body, B reaching down by half
  // the base height, and the base (the bounds' lower y). It owns them.
  struct MoveCollisionShapes {
    MoveCollisionShapes() = default;
    MoveCollisionShapes(const MoveCollisionShapes&) = delete;
    MoveCollisionShapes& operator=(const MoveCollisionShapes&) = delete;
    ~MoveCollisionShapes();
    btCollisionShape* shapeA = nullptr;
    btCollisionShape* shapeB = nullptr;
    float base = 0.0f;
    bool capsules = false;
  };
  // Filled on demand by the characters' collision queries, by move index:
  // the type's own, so its shapes go with it and another type never sees
  // them.
  std::unordered_map<int32_t, std::unique_ptr<MoveCollisionShapes>> collisionExtentsCache;

  // --- bindings to the model, between InitShape and DeinitShape ---
  Ref<AnimationRT> triggerAnim;
  int32_t boneHeadIndex = -1;
  int32_t boneHeadCutSceneIndex = -1;
  int32_t boneLEyeIndex = -1;
  int32_t boneREyeIndex = -1;
  int32_t boneLEyelidUpIndex = -1;
  int32_t boneREyelidUpIndex = -1;
  int32_t boneLEyelidDownIndex = -1;
  int32_t boneREyelidDownIndex = -1;
  int32_t boneLPupilIndex = -1;
  int32_t boneRPupilIndex = -1;
  int32_t pilotPointIndex = -1;
  int32_t stepLPointIndex = -1;
  int32_t stepRPointIndex = -1;
  int32_t aimPointIndex = -1;
  int32_t cameraTargetPointIndex = -1;
  int32_t aimingAxisPointIndex = -1;
  int32_t leaningAxisPointIndex = -1;
  int32_t headAxisPointIndex = -1;
  int32_t handGrenadePointIndex = -1;
  int32_t leftHandPointIndex = -1;
  int32_t rightHandPointIndex = -1;
  int32_t commonDamagePointIndex = -1;
  int32_t pilotLevel = -1;
  int32_t handsProxyIndex = -1;
  Ref<MovesTypeMan> moveType;
  Ref<MovesTypeGestureMan> gestureType;
  int32_t weaponBoneIndex = -1;
  IKHandAnimation ikHandLeft;
  IKHandAnimation ikHandRight;
  IKLegsAnimation ikLegsLeft;
  IKLegsAnimation ikLegsRight;
  AutoArray<int32_t> collisionVertexIndex;
  AutoArray<int32_t> collisionComponentIndex;
  AutoArray<int32_t> mainComponentIndex;
  AnimationSection personalitySection;
  AnimationSection headHideSection;
  Ref<Texture> personalityTexture;
  // Head, body, left arm, right arm, left leg, right leg.
  std::array<WoundTextureSet, kWoundSetCount> woundSets{};
  int32_t hitHeadIndex = -1;
  int32_t hitBodyIndex = -1;
  int32_t hitHandsIndex = -1;
  int32_t hitLegsIndex = -1;

 private:
  void ReadNoises(const ParamEntry& entry);
  void ReadStepNoises(const ParamEntry& entry);
  void ReadAnimSystem(const ParamEntry& entry);
  void BuildMeshSlots();
  void ReadVisionAndNoises(const ParamEntryPtr& entry);
  void ReadAimingAndCamera(const ParamEntryPtr& entry);
  void ReadBehaviourAndSounds(const ParamEntryPtr& entry);
  void ReadIdentityAndBones(const ParamEntryPtr& entry);
  void ReadTalkTopics(const ParamEntryPtr& entry);
  void ReadBreathSounds(const ParamEntryPtr& entry);
  void ReadHitDamage(const ParamEntryPtr& entry);
  void ReadPostureTables(const ParamEntryPtr& entry);
  void ResolveMemoryPoints();
  void ResolveBones();
  bool bindsSkeleton_ = false;
};
