#pragma once
// The human character: a person with a body that plays moves on two
// layers, aims, leans, hides its corpse, speaks, carries a light and night
// vision and climbs ladders. Every character class derives from it; it is
// never made as itself. Its data is shared by every operation of the
// character, which is why the members are open: each operation reads and
// writes the ones it owns. Times use two sentinels: kTimeLongPast and
// kTimeNever.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "entities/person.h"
#include "entities/recoil_function.h"
#include "exprscript/game_data_code.h"
#include "game/characters/heads/glasses_type.h"
#include "game/characters/heads/head_type.h"
#include "game/characters/man/man_parts.h"
#include "game/characters/man/man_actions.h"
#include "game/characters/man/man_type.h"
#include "game/characters/moves/move_info_man.h"
#include "game/characters/moves/moves_type_man.h"
#include "game/characters/man/man_visual_state.h"
#include "game/characters/simulation/man_sound_source.h"
#include "game/characters/simulation/man_surroundings.h"
#include "modelanim/moves/action_map.h"
#include "modelanim/moves/move_queue.h"
#include "modelanim/moves/move_state.h"
#include "network/messages/network_links.h"
#include "objects/sound_scene.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

class Action;
class AmmoType;
class FlashLigthInfo;
class HeadObject;
class Muzzle;
struct ViewPars;
class AnimationContext;
class CharacterMeshObject;
class SkeletalLevelBones;
class WeaponType;
struct OpticsModeRecord;
class LODShape;
class NetworkComponent;
class NetworkMessageUpdateMan;
namespace zrn {
class AnimGraphInstance;
class BulletObjectGeometry;
class PhysicsController;
class PhysicsManager;
class PhysicsCharacterCtrl;
}

// The controlling player's input, by input action (`input_action`).
class ManInput {
 public:
  virtual ~ManInput() = default;
  virtual bool Active(int32_t action) const = 0;
  virtual float Value(int32_t action) const = 0;
  // The second query of the action: its change state.
  virtual bool Changed(int32_t action) const = 0;
  // The axis of a pair of opposite actions, kept under the positive one.
  virtual float Axis(int32_t positiveAction) const { return 0.0f; }
};

// The user actions of healing besides the entity layer's: first aid, and
// the treated and gear parts a request names.
namespace man_healing_action {
inline constexpr int32_t kFirstAid = 72;
inline constexpr int32_t kTreated = 110;
inline constexpr int32_t kGear = 129;
}  // namespace man_healing_action
// Registers the healing actions with the server's check of requests.
void RegisterManHealingActions();

// Unit positions: "Up", "Middle", "Down", "Auto".
enum class UnitPosition : int32_t { Up = 0, Middle = 1, Down = 2, Auto = 3 };

class Man : public Person {
 public:
  static inline constexpr Time kTimeLongPast{-2147483647};
  static inline constexpr Time kTimeNever{2147483647};
  static constexpr float kNoPotentialResult = 1000000.0f;
  static constexpr float kSimulationPeriod = 0.2f;
  static constexpr int32_t kDefaultUpDegree = 10;  // "Stand"
  // An animation graph's variable block is copied into the visual state
  // only up to this size.
  static constexpr size_t kMaxGraphVariableBytes = 512;

  // ------------------------------------------------------------------------
  // The members every frame's steps read and write (the aim step and the
  // look, the movement and ground steps, the upkeep), first and together:
  // with a thousand characters those steps are bound by the cache lines
  // each one touches, so the rarely used members follow further down.

  // The type the entity layer holds too, kept here beside what the steps
  // read with it.
  const ManType* const manType;
  // Aim, recoil and look (radians). What the aim and look steps of every
  // character read come first, within two cache lines; the recoil's and
  // the local player's lag come after.
  // The running recoil of the last shot.
  Ref<RecoilFunction> recoil;
  float gunYRot = 0.0f;
  float gunXRot = 0.0f;
  float gunYRotWanted = 0.0f;
  float gunXRotWanted = 0.0f;
  float aimLagX = 0.0f;
  float aimLagY = 0.0f;
  float recoilOffsetZ = 0.0f;
  // The camera shake of the last aim step (only drawing uses it).
  float recoilCameraShake = 0.0f;
  float headYRot = 0.0f;
  float headXRot = 0.0f;
  float lookYRot = 0.0f;
  float lookXRot = 0.0f;
  float lookYRotWanted = 0.0f;
  float lookXRotWanted = 0.0f;
  float headYRotWantedCont = 0.0f;
  float headXRotWantedCont = 0.0f;
  float headYRotWantedPan = 0.0f;
  bool headPanChanged = false;
  const ViewPars* viewLimits = nullptr;  // the vehicle position's view limits
  std::unique_ptr<zrn::AnimGraphInstance> animGraphInstance;
  float headXRotWantedPan = 0.0f;
  float headYRotWanted = 0.0f;
  float headXRotWanted = 0.0f;
  float lookDirYaw = 0.0f;
  float lookDirPitch = 0.0f;
  float recoilTime = 0.0f;
  int32_t recoilKey = 0;
  float recoilShakeFactor = 0.0f;
  std::array<float, 3> recoilScale{1.0f, 1.0f, 1.0f};
  float aimPitch = 0.0f;
  float aimYaw = 0.0f;
  float aimLagOffsetX = 0.0f;
  float aimLagOffsetY = 0.0f;
  float recoilRateX = 0.0f;
  float recoilRateY = 0.0f;
  float leanZRot = 0.0f;
  float leanZRotWanted = 0.0f;

  // Movement, ground and upkeep.
  // The physics world's controller of this character (it owns it); none
  // while the character moves by its moves and the potential checks.
  zrn::PhysicsCharacterCtrl* characterController = nullptr;
  float tired = 0.0f;
  float metabolismFactor = 1.0f;
  float walkSpeedWanted = 0.0f;
  float sideSpeedWanted = 0.0f;
  float turnSpeedWanted = 0.0f;
  float shakeBodyFactor = 0.0f;
  float shakeHandsFactor = 0.0f;
  float handsShakeVelY = 0.0f;
  float handsShakeVelX = 0.0f;
  float hideBodyWanted = 0.0f;
  float hideBody = 0.0f;
  float hideBodySaved = 0.0f;
  float slopeGradientForward = 0.0f;
  float slopeGradientSide = 0.0f;
  float slideSpeed = 0.0f;
  float waterDepth = 0.0f;
  float waterDepthSaved = 0.0f;
  float groundGradientX = 0.0f;
  float groundGradientZ = 0.0f;
  // The surface stood on: how loud and how visible it leaves the steps.
  float surfaceAudibility = 1.0f;
  float surfaceVisibility = 1.0f;
  float potentialCheckResult = kNoPotentialResult;
  float variantDelay = 0.0f;
  float simulatedTime = 0.0f;
  int32_t moveWanted = -1;
  int32_t bodyPosition = 0;
  int32_t handItemVariantIndex = -1;
  uint8_t stepPending = 0;
  bool stepSoundWanted = false;
  bool slideHold = false;
  bool groundSurfaceFlag = false;
  bool swimming = false;
  bool fallingFree = false;
  bool externalTimeStep = false;
  bool touchingGroundSaved = false;
  bool touchingWaterSaved = false;
  bool collisionWithMovable = false;
  bool simulationAwake = true;
  bool inputDirectControl = false;
  bool speechRestricted = false;
  // Whether the character is within direct-speech reach of the camera.
  bool directSpeakingAudible = false;
  Time deathTime;
  Time lastMoveTime;
  Time fullPrecisionUntil;
  Vector3 speedSaved;
  Vector3 contactPoint{0.0f, -1000000.0f, 0.0f};
  InternedString handItemVariantName;
  InternedString soundEnvironment;
  Ref<Object> groundObject;
  RString surfaceName;
  Ref<RefCount> radioSentence;
  ManVoiceSource* voiceActive = nullptr;
  ManHeadState head;
  MoveQueue movesLayer{kDefaultUpDegree};
  MoveQueue gesturesLayer{-1};
  // ------------------------------------------------------------------------


  ~Man() override;
  Man(const Man&) = delete;
  Man& operator=(const Man&) = delete;

  const ManType& Type() const { return *manType; }
  // Asked many times in every step: the stored state, without the virtual
  // call (no character answers another state).
  ManVisualState& ManState() const { return static_cast<ManVisualState&>(StoredVisualState()); }
  size_t MemorySize() const override { return sizeof(Man); }
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Man || Person::IsKindOf(kind);
  }
  int32_t SightPosture() const override;

  // --- per-frame simulation (simulation/); precision 0 or below is the
  // precise step, 1 the coarser one, above 1 the coarsest ---
  void Simulate(float deltaT, int32_t precision) override;
  // In water deeper than the body's threshold a character drowns; on the
  // server only.
  void SimulateDrowning(float deltaT);
  // Advances both moves layers by deltaT: the step's sideways and forward
  // displacement and body turn (negative to the right) come back, with
  // the step event and the body position, audibility, visibility and
  // shakes kept in line; true when the network state changed.
  virtual bool AdvanceMoves(int32_t& events, float& offsetX, float& offsetZ, float& turn, float deltaT,
                            int32_t precision);
  // How deep the candidate state stands in the world's objects (0 free);
  // with pushOut, the shortest move found that frees it (zero when none);
  // with colliders, the objects of the contacts that count.
  float ValidatePotentialState(const ManVisualState& candidate, bool setFlags, Vector3* pushOut, bool notify,
                               AutoArray<Object*>* colliders = nullptr);
  // The same, retried once at the pushed-out position; the better stays.
  float ValidateShifted(ManVisualState& state, Vector3& pushOut, AutoArray<Object*>* colliders, bool notify);
  // Validates the candidate and, when it is invalid, tries one push-out
  // bounded by the step; the better of the two states stays.
  float CheckAndRepairPotencialState(ManVisualState& candidate, float turn, float deltaT, float baseline,
                                     bool notify);
  // One free-fall step of the candidate state: gravity, the landing rule,
  // ground and water impacts; false (nothing done) while the ragdoll runs.
  bool SimulateFreeFall(ManVisualState& candidate, float deltaT);
  // The free fall lasts at least that much longer (not while swimming).
  void RaiseLevelMark(float seconds);
  // Whether the current frame is sane; the first fault is logged.
  bool CheckTransform() const;
  // How many non-finite wanted speeds the simulation has dropped.
  static int64_t DroppedNonFiniteInputs();
  // Counts a dropped non-finite input, reported on the first drop and
  // every power of two after.
  static void CountDroppedInput(const char* name);
  // The ground step: advances the moves and carries the state by their
  // displacement; true when it moved or turned (simulation/man_move_step.cpp).
  virtual bool MoveStep(ManVisualState& moving, float& turn, float deltaT, int32_t precision);
  // Stands the state on the walkable surface under it when it is close
  // enough, setting the ground contact and gradient; adjust places it.
  virtual void GroundTest(ManVisualState& state, float turn, float deltaT, bool adjust);
  // The depth of the current state with the moves of the last step.
  float ValidatePendingMove();
  // Validates, repairs or rejects a moved state.
  struct MoveValidation {
    ManVisualState& state;
    float turn = 0.0f;
    float pending = 0.0f;
    float result = 0.0f;
    bool repaired = false;
    bool moved = false;
    bool pendingKnown = false;
  };
  void ValidateMoveStep(MoveValidation& validation, float deltaT);
  // Whether the current move's upper body is "Dead".
  virtual bool IsDeadPosture() const;
  // A remote character's network object asks for its update now; the
  // update times are not kept yet, so every step is a full one.
  virtual bool RemoteUpdateDue() const { return false; }
  // How loud the character's steps are.
  virtual float GetStepLoudness() const { return 1.0f; }
  // The step of a character with a physics controller: the moves'
  // displacement goes through the controller's collision.
  void SimulateWithController(float deltaT, int32_t precision);
  // Commits the layers' queued requests; true when the primary layer
  // switched to a new move.
  bool StepMoves(int32_t precision);

  // --- construction-time draws (the mend: -1 is "none", never an index) ---
  // A draw of r x count + 0.5 to the nearest integer, ties to even, raised
  // to 0 and then lowered to count - 1: -1 for an empty list.
  static int32_t DrawSoundVariant(float r, int32_t count);
  // The breath row and hit-damage set the variants choose; null for none.
  const AutoArray<WeightedSoundList>* BreathSoundRow() const;
  const HitDamageSounds* HitSoundSet() const;

  // --- voice ---
  // The voice keeps this man's mouth moving; the man is put on its list.
  void StartVoice(ManVoiceSource& voice);

  // --- axis points of the body (aim, lean, head), false while the
  // character's weapon-point operations are not present ---
  // The memory points placed by the moves alone; false (the zero vector)
  // when the type lacks the point or the model has no memory level.
  virtual bool GetAimingAxisPosition(const ManVisualState& state, Vector3& point) const;
  virtual bool GetLeaningAxisPosition(const ManVisualState& state, Vector3& point) const;
  virtual bool GetHeadAxisPosition(const ManVisualState& state, Vector3& point) const;

  // --- adjustments (animation/man_adjustments.cpp) ---
  // The aim, aim-body, head and look transforms from the current rotations.
  void UpdateAimAdjustments();
  // The lean from leanZRot, the action map's lean values and the moves'
  // leaning factor.
  void UpdateLeanAdjustment();
  // A hit's flinch: it overrides the lean and the head while it runs.
  void UpdateHunchAdjustment();
  void UpdateShakeAdjustments();
  // leanZRot toward its wanted value by at most 6 per second; true when it
  // moved.
  bool StepLean(float deltaT);
  // A vehicle's acceleration in the character's model space sways it.
  virtual void ApplyVehicleInertia(const Vector3& acceleration, float deltaT);
  // The look-direction angles; returns the pitch.
  virtual float SetLookDirection(const Vector3& direction);
  // Whether this is the world's own player person; a dedicated server has
  // none.
  virtual bool IsWorldPlayer() const { return false; }
  // The lean kept clear of obstacles; the movement layer answers.
  virtual void LimitLeanByCollision();
  // Look input: the wanted look (and, from it, the head) turns by the
  // deltas within the look, vehicle and head limits.
  virtual void TurnLook(float deltaYaw, float deltaPitch, const ViewPars* limits, bool turnYaw,
                        bool turnPitch);
  // The vehicle's view limits while the unit sits in one, then the head's
  // (or look's) ellipse.
  void LimitHeadRotation(float& pitch, float& yaw) const;
  void LimitLookRotation(float& pitch, float& yaw) const;
  // Both angles scaled back onto the ellipse of the head limits (head) or
  // of the look limits; a head also keeps its AI turn range unless the
  // local player drives it.
  void ClampToViewEllipse(float& pitch, float& yaw, bool head, bool aiTurnRange = true) const;
  // The six ellipse values of the look limits: the type's view limits'
  // first six, in the order of the head limits; false (nothing limits the
  // look) for a type whose class has no view limits.
  virtual bool LookEllipse(float (&values)[6]) const;
  // Both angles held to the vehicle position's view limits (yaw and pitch
  // of the first-person view: the server has no camera of its own); false
  // (nothing done) without limits.
  virtual bool ClampToVehicleView(const ViewPars* limits, float& pitch, float& yaw) const;
  // Whether the unit controls its vehicle; the crew layer answers.
  virtual bool HasVehicleControl() const { return false; }
  // The person the local player controls; a dedicated server has none.
  virtual bool IsLocalPlayerPerson() const { return false; }
  // --- directions and memory points (animation/man_directions.cpp) ---
  // World directions: the eyes (wanted head with its pans, held to the
  // limits), the wanted head alone, the look, the gun, the head
  // adjustment's forward, and the forward pitched by the look.
  Vector3 GetEyeDirection(const ManVisualState& state) const;
  Vector3 GetHeadDirection(const ManVisualState& state) const;
  Vector3 GetLookDirection(const ManVisualState& state) const;
  Vector3 GetGunDirection() const;
  Vector3 GetAimVector(const ManVisualState& state) const;
  Vector3 GetPitchedForward() const;
  // Model-space directions: the current and the wanted head turn, and the
  // posture's forward (look over the body's aim).
  Vector3 GetHeadTurnDirection() const;
  Vector3 GetHeadWantedDirection() const;
  Vector3 GetPostureForward(const ManVisualState& state) const;
  // The wanted look toward a model-space direction within the look limits,
  // and the wanted head within the head limits; the same for a world
  // direction.
  virtual void SetWantedLookDirection(const Vector3& direction);
  void LookAtPoint(const Vector3& worldDirection);
  // Memory points of the current pose; zero when the type lacks one.
  Vector3 GetPilotPosition(const ManVisualState& state) const;
  Vector3 GetAimPointPosition() const;
  Vector3 GetCommonDamagePosition() const;
  // How far the adjustments move the pilot point off where the moves put it.
  Vector3 GetAimingPointOffset() const;

  // The aim and pilot points of the current pose placed by the transform
  // (the pilot point falls back to the aim point), then the ground slope.
  void UpdateAimPoints(const Matrix4& transform);
  // The slope under the character (slopeGradientForward, slopeGradientSide,
  // slideHold, groundSurfaceFlag); the ground-contact layer answers.
  virtual void RefreshGroundSlope();

  // --- move queries (man_move_queries.cpp) ---
  // The dominant move of a layer: the current move at a blend factor of
  // 0.5 or more, else the blend partner. A resolved record is the move's
  // record for the layer's animation subclass, else its own.
  const MoveInfoMan* ResolvedMove(int32_t move) const;
  const MoveInfoGestureMan* GestureMove(int32_t move) const;
  static int32_t DominantMove(const MoveState& state) {
    return state.primaryFactor >= 0.5f ? state.primary.move : state.secondary.move;
  }
  bool GestureLayerActive(const ManVisualState& state) const;

  // A predicate on the resolved dominant primary move; true without one.
  template <class Predicate>
  bool TestDominantMove(const ManVisualState& state, Predicate&& predicate) const {
    const MoveInfoMan* const info = ResolvedMove(DominantMove(state.movesState));
    return info == nullptr || predicate(*info);
  }
  // The same on the dominant gesture move; true without a gesture type.
  template <class Predicate>
  bool TestDominantGesture(Predicate&& predicate) const {
    const MoveInfoGestureMan* const info = GestureMove(DominantMove(ManState().gesturesState));
    return info == nullptr || predicate(*info);
  }
  // Both layers must pass (the gesture layer only while it is active).
  template <class Predicate>
  bool TestAllCurrentMoves(Predicate&& predicate) const {
    const ManVisualState& state = ManState();
    if (!TestDominantMove(state, predicate)) return false;
    return !GestureLayerActive(state) || TestDominantGesture(predicate);
  }
  template <class Predicate>
  bool TestAnyCurrentMove(Predicate&& predicate) const {
    const ManVisualState& state = ManState();
    if (TestDominantMove(state, predicate)) return true;
    return GestureLayerActive(state) && TestDominantGesture(predicate);
  }
  bool CanFireMissile(const ManVisualState& state) const;
  // The optics kinds both primary moves allow, with the gesture's added.
  int32_t GetEnableOptics(const ManVisualState& state) const;

  // Blended values: (1 - f) x partner + f x current, the partner left out
  // at a factor of 0.999999 or more.
  using MoveValueAccessor = float (*)(const MoveInfoMan& move, float phase);
  float BlendMoveValue(const ManVisualState& state, MoveValueAccessor accessor, float fallback) const;
  float BlendMoveMember(const ManVisualState& state, float MoveInfoMan::*member, float fallback) const;

  // Blended weight sets: the list to use, which may be the output list.
  using BlendSetMember = Ref<BlendAnimType> MoveInfoMan::*;
  const BlendAnimSelections* BlendWeightSet(const ManVisualState& state, BlendSetMember set,
                                            BlendAnimSelections& output) const;
  const BlendAnimSelections* GetAimingWeights(const ManVisualState& state, BlendAnimSelections& output) const;
  const BlendAnimSelections* GetAimingBodyWeights(const ManVisualState& state, BlendAnimSelections& output) const;
  const BlendAnimSelections* GetLeaningWeights(const ManVisualState& state, BlendAnimSelections& output) const;
  const BlendAnimSelections* GetLegsWeights(const ManVisualState& state, BlendAnimSelections& output) const;
  const BlendAnimSelections* GetHeadWeights(const ManVisualState& state, BlendAnimSelections& output) const;
  const BlendAnimSelections* GetShakeHandsWeights(const ManVisualState& state, BlendAnimSelections& output) const;
  const BlendAnimSelections* GetShakeBodyWeights(const ManVisualState& state, BlendAnimSelections& output) const;
  // Null without a gesture type.
  const BlendAnimSelections* GetGestureMask(const ManVisualState& state, BlendAnimSelections& output) const;
  void ApplyPrimaryAnimation(const ManVisualState& state, AnimationBlendLists& animation) const;
  void PrepareMovesAnimation(const ManVisualState& state, AnimationBlendLists& animation) const;

  // Move values.
  virtual float GetMovePhase() const { return ManState().movesState.primary.time; }
  virtual float GetTimeInMove() const;
  float GetTimeLeftInMove() const;
  // Forward low and high, then sideways low and high.
  void GetMoveSpeedRange(float (&range)[4]) const;
  const char* GetCurrentMoveName() const;
  virtual float GetMoveSpeedByName(const char* name) const;
  const char* GetWantedMoveName() const;
  virtual float GetPostureFactor() const;
  static float PostureFactorOf(int32_t upDegree);
  // Minimum x, y, z, then maximum; -1 is the current move.
  void GetMoveBounds(float (&bounds)[6], int32_t move) const;
  ActionContextBase* GetCurrentActionContext() const;
  int32_t CurrentUpDegree() const;

  // Action lookups.
  ActionMapEntry GetActionEntry(ManAction action) const;
  ActionMapEntry GetActionEntryByName(const char* name) const;
  ActionMapEntry GetActionMapEntry(const ActionMap& map, ManAction action) const;
  int32_t GetDefaultUpperBodyPosition() const;
  int32_t GetDefaultMove() const;
  // A living character whose primary layer plays nothing takes its default
  // move at once: no path starts from no move, and without a move every
  // move test reads its weapons as disabled.
  void PlayDefaultMoveWhenNone();
  virtual Vector3 GetActionMoveStep(const char* name) const;
  // The move a found entry plays on the primary layer: -1 for none, and
  // for a gesture-layer entry, refused with a line each time.
  static int32_t PrimaryMoveOf(const ActionMapEntry& entry);

  // --- animated model (animation/man_animation.cpp) ---
  // Centred on the character's position, twice the scale in radius.
  void ExtendBoundingSphere(int32_t level, Vector3& centre, float& radius, const ObjectVisualState& state,
                            float scale) const override;
  // The geometry level takes the current move's collision shape; a level
  // of one point takes that point as animated; the others animate as any
  // entity's level.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  virtual void AnimateLevel(AnimationContext& context, int32_t level, bool shadowPass, Object* parent);
  Matrix4 GetBoneTransform(int32_t level, int32_t bone) const override;
  // Multiplies the bone's animation into the transform: the graph's
  // delivered pose, else the moves with the adjustments, or the ragdoll
  // body's matrix. Bone -1 leaves the transform as it is.
  void AnimateBoneMatrix(Matrix4& transform, const ManVisualState& state, int32_t level, int32_t bone) const;
  Vector3 AnimatePoint(int32_t level, int32_t point) const override;
  Vector3 AnimatePointIn(const ManVisualState& state, int32_t level, int32_t point) const;
  // The primary layer alone, without the ragdoll.
  Vector3 AnimatePointPrimary(const ManVisualState& state, int32_t level, int32_t point) const;
  // The adjustment transforms applied to a point by its bones' weights.
  Vector3 AdjustPoint(const ManVisualState& state, const Vector3& in, int32_t level, int32_t point) const;
  // The adjustment blended with the identity by the weight, applied after
  // the transform; nothing for a weight of 0 or less.
  static void ApplyWeightedTransform(Matrix4& transform, const Matrix4& adjustment, float weight);
  // The ragdoll body of the bone or of its nearest ancestor with one; 0
  // for none.
  int32_t FindRagdollBone(int32_t bone) const;
  // A point of an entity attached in one of the character's slots, through
  // that slot's proxy; unchanged otherwise.
  Vector3 TransformAttachedPoint(const Entity* attached, const Vector3& in) const;
  // The transform of the memory-level proxy of an attachment slot, animated
  // for the state; false while the proxies are not present.
  virtual bool AttachmentProxyTransform(int32_t slot, const ManVisualState& state, Matrix4& transform) const {
    return false;
  }
  // Turns the body about the vertical axis.
  void TurnBody(ManVisualState& state, float angle) const;
  // A class that turns its body itself answers true.
  virtual bool OverridesBodyTurn() const { return false; }

  // --- skeleton pose (animation/man_pose.cpp) ---
  // One transform per matrix slot of the level: a delivered graph pose,
  // else the moves with the adjustments, hand IK and the head, or the
  // ragdoll bodies. False for a level without slots.
  bool AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const override;
  virtual bool AnimateBonesFromPose(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const;
  // A ragdoll body moved: its matrix is kept for the bone's slots.
  void SetRagdollBoneMatrix(const Matrix4& matrix, int32_t skeletonBone) override;
  virtual float UpdateFocusDistance();
  // The focus distance of the aim through optics at that blend; -1 (none)
  // at a blend of 0.4 or less.
  virtual float GetAimFocusDistance(float opticsBlend) const;
  // The fire animation's blend, 0 to 1; the soldier's fire blend.
  virtual float FireBlend() const { return 0.0f; }
  // --- blended move values (animation/man_move_values.cpp) ---
  // The current move's value blended toward its partner's: the same blend
  // as BlendMoveValue.
  float GetBlendedMoveValue(const ManVisualState& state, MoveValueAccessor accessor, float fallback) const {
    return BlendMoveValue(state, accessor, fallback);
  }
  // The current move's range, widened by its blend partner's (a missing
  // record counts as the fallback).
  using MoveRangeAccessor = std::pair<float, float> (*)(const MoveInfoMan& move);
  std::pair<float, float> GetMoveValueRange(const ManVisualState& state, MoveRangeAccessor accessor,
                                            std::pair<float, float> fallback) const;
  // The flags the current move and its blend partner share; the same over
  // the gesture layer.
  using MoveFlagsAccessor = int32_t (*)(const MoveInfoManCommon& move);
  int32_t TestCurrentMoves(const ManVisualState& state, MoveFlagsAccessor accessor, int32_t fallback) const;
  int32_t TestCurrentGestures(MoveFlagsAccessor accessor, int32_t fallback) const;
  // The size others perceive the character at.
  virtual float GetApparentSize() const;

  // --- the held weapon's points (animation/man_weapon_points.cpp) ---
  // The hands' proxy that shows the weapon, as the state animates it;
  // false without a live weapon, the proxy or a memory level.
  bool GetWeaponProxyTransform(const ManVisualState& state, const WeaponModePtr& mode, Matrix4& transform) const;
  // The weapon's axis in model space: through its proxy the muzzle (or
  // camera) direction, else the aim's forward over the body's aim.
  Vector3 GetWeaponAxis(const ManVisualState& state, const WeaponModePtr& mode, const Vector3& fallback,
                        bool muzzleDirection) const;
  // Where a shot starts in model space: the muzzle (its end for a bullet
  // unless exact), else the hand-grenade point for thrown shells, else the
  // pilot point, else the model's origin.
  Vector3 GetMuzzlePosition(const ManVisualState& state, const WeaponModePtr& mode, bool exact) const;
  // The current weapon's muzzle in world space; false without a valid
  // mode, a muzzle type or the weapon's proxy.
  bool GetMuzzleWorld(Vector3& position, Vector3& direction) const;
  // The spent case's frame at the ejection point and its speed, drawn
  // within 0.75 to 1.25 of the muzzle's; false (said) for a mode without a
  // weapon or a weapon without its proxy.
  bool GetCartridgeEjection(const WeaponModePtr& mode, Matrix4& transform, Vector3& velocity) const;
  Vector3 GetWeaponDirection(const TurretContextEx& context, const WeaponModePtr& mode) const override;
  Vector3 GetWeaponDirectionIn(const ManVisualState& state, const WeaponModePtr& mode) const;
  // The crosshair's world point along the weapon, relative to the camera.
  Vector3 GetCrosshairPoint(const WeaponModePtr& mode, const Vector3& cameraPosition) const;
  // How far a world line of that width runs before it meets the ground or
  // an object other than the character (at most maxDistance; all of it
  // without a landscape).
  float LineHitDistance(const Vector3& from, const Vector3& direction, float maxDistance, float width) const;

  // --- weapon and optics permissions (animation/man_weapon_queries.cpp) ---
  bool HasBinocularInHands() const;
  // 1 and no texture while a current move disables weapons; else the
  // muzzle's cursor of that camera kind (2 is the optics camera).
  float GetWeaponCursorSize() const;
  RString GetWeaponCursor(bool aim, int32_t cameraKind) const;
  // The optics the current weapon or the binoculars in the hands look
  // through; null without.
  const OpticsModeRecord* GetOpticsModel() const;
  bool HasOptics() const;
  bool IsOpticsModeOn(int32_t view) const;
  bool CanSwitchView(int32_t from, int32_t to) const;
  bool CanUseOpticsInMove(const ManVisualState& state) const;
  bool CanUseOptics() const;
  // False while a reload runs on either layer.
  bool CanReloadWeapon() const;
  // The first weapon of that simulation kind the character carries.
  const WeaponType* FindWeapon(int32_t kind) const;
  WeaponModePtr GetUsableWeaponMode() const;
  const AmmoType* GetNextAmmoType() const;
  bool IsWeaponLightOn(const WeaponModePtr& mode) const;
  bool IsIRLaserOn(const WeaponModePtr& mode) const;
  // The current mode's name, empty without one; the current zeroing
  // distance, 0 without one.
  RString GetCurrentWeaponModeName() const;
  float GetCurrentZeroing() const;

  // --- aiming and sensing (animation/man_aiming.cpp) ---
  // Selects the mode and aims along the world direction: true once the
  // gun is within 0.01 of the wanted angles.
  bool AimWeapon(const TurretContextEx& context, const WeaponModePtr& mode, const Vector3& direction) override;
  // Aims upward along the facing: almost straight for guns, lower for
  // thrown shells; placed charges need no aim.
  bool AimForcedFire(const TurretContextEx& context, const WeaponModePtr& mode) override;
  bool AimAtTargetDefault(const Object* target);
  // The aim direction lifted for the drop over the zeroing distance.
  void GetBallisticAimPoint(const WeaponModePtr& mode, float range, Vector3& direction) const;
  Vector3 GetAimingPosition() const;
  Vector3 GetVisiblePosition() const { return ManState().pilotPointPosition; }
  float GetNoiseLevel() const;
  // The type's noise scale (its "audible") and the entity's minimum noise
  // (what its last shot made heard).
  virtual float NoiseScale() const;
  virtual float MinimumNoise() const;
  void UpdateVisionMode();
  // Whether the world's camera looks through optics, steadily (not in the
  // middle of a change); a dedicated server has no camera.
  virtual bool CameraInSteadyOptics() const { return false; }
  // The head's lip sync (heads/man_lip_sync.cpp): a voice sound starts
  // its sentence's lip sync at the speed; before it starts, false while
  // the lip file is still looked for, so the sound code asks again later.
  void OnVoiceStarted(const char* sound, float duration);
  virtual bool AttachLipSync(const char* sound, float speed);
  virtual bool IsLipSyncReady(const char* sound);
  // A received transform through the controller: on the server only when
  // it is believable, else kept out and counted.
  bool SyncControllerState(EntityVisualState& state);
  static int64_t RefusedControllerTransforms();
  // The fastest speed any of the character's moves goes (7.2 m/s at least).
  float FastestMoveSpeed() const;
  // The type's noise of that name at strength 1; false without one.
  bool EmitNamedNoise(const char* name);
  // The carried light reaches 50 m, or three quarters of the way to what
  // its ray meets (cast every 0.2 s), moving there by at most 0.4 a step.
  void UpdateCarriedLight(float deltaT, const Vector3& position, const Vector3& direction);
  // Files the object in the landscape's grid and keeps it with the
  // character.
  void RegisterLandscapeObject(Object* object);
  // The drawing side's walk of the proxies; the server draws nothing.
  void PrepareProxiesForDrawing(const Object* parent, int32_t pass, const Shape* instance, const Matrix4& transform,
                                int32_t level, int32_t flags, const ObjectDrawParameters& parameters) const override;

  // --- limb IK (animation/man_ik.cpp) ---
  // The hands on the held item, or hands and feet on the vehicle's
  // controls while a vehicle carries the character.
  virtual void ApplyHandIK(AutoArray<Matrix4>& matrices, const ManVisualState& state, const LODShape& model,
                           int32_t level) const;
  struct LimbIKWeights {
    float rightHand = 0.0f;
    float leftHand = 0.0f;
    float rightLeg = 0.0f;
    float leftLeg = 0.0f;
  };
  // The moves' IK curves blended over the current move and its partner;
  // a current gesture caps the hands.
  LimbIKWeights GetLimbIKWeights(const ManVisualState& state) const;
  // A limb's target: the proxy index of the control (negative: none) and
  // its frame.
  struct PilotIKTargets {
    int32_t rightHand = -1;
    int32_t leftHand = -1;
    int32_t rightLeg = -1;
    int32_t leftLeg = -1;
    Matrix4 rightHandFrame = kIdentityMatrix4;
    Matrix4 leftHandFrame = kIdentityMatrix4;
    Matrix4 rightLegFrame = kIdentityMatrix4;
    Matrix4 leftLegFrame = kIdentityMatrix4;
  };
  // The vehicle's controls for this crew member; false while the crew
  // layer does not answer.
  virtual bool GetPilotIKTargets(PilotIKTargets& targets) const;
  void HandIKWeapon(const ManVisualState& state, AutoArray<Matrix4>& matrices, const LODShape& model,
                    int32_t level) const;
  void HandIKPilot(const ManVisualState& state, AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level,
                   const PilotIKTargets& targets) const;
  // The face's grimaces on the level's pose, from the head transform and
  // the eyes' direction (heads/man_grimaces.cpp); nothing without a head
  // type or before the face has both a current and a target grimace.
  void PrepareGrimaces(AutoArray<Matrix4>& matrices, const SkeletalLevelBones* bones, const Matrix4& head,
                       const ManVisualState& state) const;
  bool SetAnimVariable(const char* name, const AnimVariableValue& value) override;
  // Each bone of the mask takes the adjustment by its weight.
  static void ApplyMaskTransform(AutoArray<Matrix4>& matrices, const SkeletalLevelBones* bones,
                                 const BlendAnimSelections* mask, const Matrix4& adjustment);
  static int32_t FindMeshBone(const CharacterMeshObject& mesh, const RString& name);

  // --- ground and water, ladders, the aim step, simulation queries,
  // controller transforms and small operations (simulation/man_ground.cpp,
  // man_ladder.cpp, man_aim_step.cpp, man_simulation_queries.cpp,
  // man_controller_transforms.cpp; man/man_grimace_and_sounds.cpp) ---
  // Ground test of a state placed fresh: a probe of 0.05 m, no step limit.
  void PlaceOnGround(ManVisualState& state);
  // The surface under the feet at the position.
  void UpdateSurface(const Vector3& position);
  // The controller path's swimming and slope steps.
  void SwimStep(float deltaT);
  void SlopeSpeedStep();
  // The footstep noise (and, near a camera, the footprint) of a pending step.
  void StepNoiseAndMarks();
  // The foot's mark where it stands, for a camera near by, unless the
  // character lies, the type lacks the foot's point, or the foot is on
  // water or more than 0.2 m above the terrain; whether one was left.
  bool LeaveFootprint(bool rightFoot);
  // The legs follow the ground's gradients (clamped to 0.5) in model space,
  // bent toward the ground normal by the on-land factor.
  static Matrix4 LegsTransformOf(const Matrix3& orientation, float gradientX, float gradientZ, float onLand);
  // The same written element by element into legs: every character's step
  // sets its state's legs, and a whole matrix copied in there stalled on
  // reloading the narrow stores that made it.
  static void SetLegsTransform(Matrix4& legs, const Matrix3& orientation, float gradientX,
                               float gradientZ, float onLand);
  // The legs' hit point is not broken (damage below 0.9).
  virtual bool AreLegsUsable() const;
  // The ladder step; true while the character is on a ladder.
  bool LadderStep(float deltaT, int32_t precision);
  void ClimbLadder(float deltaT, int32_t precision);
  // Takes the character off its ladder.
  void LeaveLadder();
  bool TakeLadder(Object& building, int32_t ladder, bool atTop) override;
  bool LeaveLadder(Object& building, int32_t ladder) override;
  bool IsOnLadder(const Object& building, int32_t ladder) const override;
  virtual bool IsClimbingLadder() const;
  bool CanControlVehicleOrClimb() const;
  virtual bool IsViewKindLocked(int32_t kind) const;
  // The climb from the controlling player's input (null: none received).
  void ProcessLadderInput(float deltaT, const ManInput* input);
  static bool IsLadderMoveFlag(const MoveInfoMan& move) { return move.onLadder; }
  // The ladder's world points, top and bottom; false without the building
  // or the ladder.
  bool LadderWorldPoints(Vector3& top, Vector3& bottom) const;
  // Gun rotation toward the wanted one within the limits, recoil, the look
  // and the adjustments; once per simulated frame.
  virtual void AimStep(float deltaT, bool changed);
  // The look follows its wanted values (at once, or at 4 pi rad/s while a
  // head pan changed; a dead character's back to 0); true while it still
  // moves.
  virtual bool StepLookRotation(float deltaT);
  // Sets the recoil rates and offset from the recoil function's offsets.
  virtual void SetRecoilOffset(float x, float y, float z);
  // The current weapon's dexterity; 5 without a valid mode.
  virtual float WeaponDexterity() const;

  // An explosion's blinding of a player: runs the ammunition's script.
  void BlindByExplosion(float visibility, const ExplosionBlinding& blinding, const Vector3& position) override;
  // The factor a blinding script gets, before the visibility: 0 when out
  // of reach, 1 near, falling with the view's angle to the explosion.
  static float BlindingFactor(float distanceSquared, float range, float cosine);
  float GetPresenceInAI() const;
  // Camouflage of the clothing; 1 for a plain character.
  virtual float GetCamouflageFactor() const { return 1.0f; }
  // The move's physics shapes (-1 the current move); null without physics.
  const ManType::MoveCollisionShapes* GetMoveCollisionShapes(int32_t move) const;
  // Boxes, or capsules when the bounds' half widths are within 0.01.
  static std::unique_ptr<ManType::MoveCollisionShapes> MakeMoveCollisionShapes(zrn::PhysicsManager& physics,
                                                                               Vector3 low, Vector3 high);
  // The shortest displacement from start outside one plane of every depth.
  static void FindPushOut(const AutoArray<std::pair<int32_t, int32_t>>& ranges, const AutoArray<std::array<float, 22>>& planes,
                          const Vector3& start, int32_t depth, AutoArray<Vector3>& normals, Vector3& out,
                          float& bestLength);
  int32_t GetUnitPosition() const;
  const ViewPars* GetSeatView() const;
  float GetDeathFade() const;
  virtual float GetBoundingRadius(const ManVisualState& state) const;
  virtual bool CanBeActive() const;
  float GetBreathShakeFactor() const;
  float GetHeadActivity() const;
  void GetLookRotations(int32_t& x, int32_t& y) const;
  static bool IsNotAnyOne(int32_t a, int32_t b) { return a != 1 && b != 1; }
  // Flag 1 is the current optics' flare; every other flag but 0 is set.
  bool HasOpticsFlag(int32_t flag) const;
  // From the type's "SoundEquipment" and "SoundGear": null when not found.
  const SoundPars* PickEquipmentSound(const char* side, const char* sound) const;
  const SoundPars* PickGearSound(const char* slot, const char* sound) const;

  // --- light, surroundings, contacts, placement, the hand item, driver
  // views, drawing preloads, the brain and the controller
  // (simulation/man_surroundings.cpp, man_body_contact.cpp,
  // man_placement_and_views.cpp, man_controller_transforms.cpp) ---
  // 1 less the light level where the character stands, for the time; 0 in
  // daylight.
  float GetDarkness(float time) const;
  // How enclosed the place the character stands is; 0 in the open.
  float GetSurroundings() const;
  ManLightTrackers lightTrackers;
  // The controller hears of the contact; a dynamic body running into the
  // character faster than 1 m/s tells its body how hard.
  void EOnContact(zrn::Entity* other, const void* contact) override;
  // After the character was placed at the frame: the destruction check,
  // with reset the default action, the aim and pilot points of the frame,
  // the body and the night-vision equipment.
  void OnPlaced(const Matrix4& transform, bool reset);
  // The current weapon has optics and the world's camera is the optics one.
  bool IsOpticsViewActive() const;
  // One step of the frame's smoothing; the factor it is at after the step.
  float StepFrameSmoothing();
  ManFrameSmoothing frameSmoothing;
  // What a vehicle's camera takes of its driver's look (drawing only).
  float GetDriverLook(const ManVisualState& state) const;
  Vector3 GetDriverLookVector(const ManVisualState& state) const;
  // Whether what drawing the level (or the pilot level) needs is loaded;
  // the weapon's magazine and the night-vision goggles have nothing to
  // load on a server without drawing.
  bool PreloadLevelForDrawing(int32_t level, float distance) const;
  bool PreloadPilotLevel() const;
  bool PreloadMagazineModel(float distance) const { return true; }
  bool PreloadNightVisionGoggles() const { return true; }
  // The hand item goes where the network placed it; without such a place
  // the hands let go of it.
  void ReleaseHandItem(EntityAI* item);
  void ReleaseHandItemIfAny();
  // The held item is switched off when a cargo would switch it off.
  void PutHandItemAway();
  // The swing's sound of the melee definition, 1.5 m above the feet.
  std::unique_ptr<PlayingSound> closeRangeSound;
  // The visit gets the character's AI unit; nothing without one.
  void VisitBrain(const std::function<void(PersonBrain&)>& visit) const;
  // A flag change for the physics controller, when there is one.
  void SetControllerFlags(uint32_t flags, bool value);
  // Every kind but 1.
  static bool AllowsKind(int32_t kind) { return kind != 1; }

  void Move(const Matrix4& transform) override;
  void MovePosition(const Vector3& position);
  void MovePositionDirect(const Vector3& position);
  void Teleport(const Matrix4& transform);
  bool CanStepOver() const;
  bool HasFreeSpaceAround(int32_t move) const;
  bool IsMoveStateIdle() const;
  bool IsMoveStateTransition() const;
  bool IsMoveStateStep() const;
  bool IsInSuicideMove() const;
  bool CanPlayMoveHere(int32_t move);
  virtual float GetInjury() const;
  // A vehicle's hit, then whether it killed the character.
  void OnHitByVehicle(Object* vehicle, float impact, bool suppress) override;
  void OnNoiseHeard(float amount, float strength);
  virtual void ClearSwimming();
  virtual void ResetContacts();
  bool HasIdentityType(const RString& name) const override;
  float GetIndoorSound() const { return indoorSound; }
  // --- the body's sounds (simulation/man_sound.cpp) ---
  // After the simulation step: pain, vegetation, steps, equipment, weapon
  // and breath sources; nothing for a dead character.
  void Sound(bool cameraEntity, float deltaT) override;
  // Stops and lets go of the six sources.
  void ReleaseSounds();
  // How hard the breath is heard, 0 to 1, from the tiredness, the breath
  // reserve and how much of it is held.
  static float BreathIntensity(float tiredness, float reserve, float held);
  // --- what the weapon sounds read of the character ---
  float SoundInterior() const override { return indoorSound; }
  bool IsKneeling() const { return bodyPosition == 1; }
  // The height of the highest walkable surface under the transform, which
  // takes it.
  virtual float PlaceOnSurface(Matrix4& transform);
  Vector3 GetMovementVector() const;
  Vector3 ModelToWorld(const Vector3& point) const;
  // The next round of the current mode is a missile, with a valid mode.
  bool IsNextAmmoMissileWithValidMode() const;
  // Where a falling object meets the character: 0 (nothing) unless the
  // point is near its aim point and its moves are on land; else the reach
  // with out the aim point.
  float GetLandingPoint(const Vector3& point, float radius, Vector3& out) const;
  // The local player's look; no person is the local player's on the server.
  Vector3 GetLookVectorForPlayer() const { return Vector3(); }

  void SetNVG(bool on) { nvg = on; }
  void SetUnitPosCommanded(int32_t position) { unitPosCommanded = position; }
  void SetUnitPosScripted(int32_t position) { unitPosScripted = position; }
  void SetUnitPosFSM(int32_t position) { unitPosFSM = position; }
  void SetHeadShown(bool shown) { showHead = shown; }
  void SetWeaponShown(bool shown) { weaponShown = shown; }
  void SetThrowForce(float force) { throwForce = force; }
  void SetThrowStartTime(int32_t time) { throwStartTime = time; }
  float GetImpulseFactor() const override { return 0.6f; }
  // False while a current move disables weapons or hides the weapon's aim.
  bool MovesAllowWeaponAim() const;
  bool CanAimWeapon() const override { return MovesAllowWeaponAim() && Person::CanAimWeapon(); }
  void SetDirection(const Vector3& direction);
  float GetAimImprecision() const;
  // Where in [0, 1) an ejected case's sound is drawn from: metal, then
  // road, gravel and rock, then the rest; -1 for none (water, no surface).
  static float EjectSoundDraw(const RString& surface, float random);
  // The sound of a case the mode ejected landing where the character
  // stands, from the muzzle's "soundBullet" list; null for none.
  const SoundPars* GetEjectSound(const WeaponModePtr& mode, float random) const;
  static bool IsSlopeTooSteep(float gradientX, float gradientZ) { return gradientX * gradientX + gradientZ * gradientZ > 0.6f; }
  // The head shows its type's grimace of that name next (-1, the default
  // grimace, when the type has none); without a head type nothing changes.
  void SetMimic(const RString& name);
  void PlayPutDownEnd();
  // Weighted picks: r in [0, 1) less each weight in turn, the entry where
  // nothing is left (the last one when r outlasts them); weights that are
  // negative or not numbers count 0, and a list weighing 0 picks nothing.
  // At most kMaxSoundItems entries and lists are looked at.
  struct NamedWeightedSounds {
    RString name;
    WeightedSoundList sounds;
  };
  static const WeightedSound* PickWeighted(const WeightedSoundList& list, float random);
  // From the first list of that name (letter case aside).
  static const WeightedSound* PickWeightedByName(const AutoArray<NamedWeightedSounds>& lists, float random,
                                                 const char* name);
  void ReleaseHeadType() {
    if (headType) headType->ReleaseUse();
    headType = nullptr;
  }
  void ReleaseGlassesType() {
    if (glassesType) glassesType->ReleaseUse();
    glassesType = nullptr;
  }

  ManGrimaceState grimace;

  // --- network (man_network.cpp) ---
  // 61, 62 and 63 for the general, position and backtracking classes;
  // the person's for the others.
  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;
  // The error of the current state against the last message sent.
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;
  // The character's own general terms added to `error`.
  float AddManGeneralError(float error, const NetworkMessageUpdateMan& message) const;
  // The server owns every character: no other machine's update of one is
  // taken.
  bool AcceptsRemoteUpdate(NetworkMessage& message, int32_t type, int32_t updateClass) override;
  // The eye point of the current visual state, through the parents.
  Vector3 GetNetworkPosition() const override;
  // The head's speaking flag, as the voice layer reports it.
  void OnSpeakingChanged(bool speaking) { head.SetSpeaking(speaking); }
  // The move the layer shows the network: the primary while it has weight,
  // else the blend partner while it has weight, else the first queued
  // move; -1 for none.
  // Inline for the server's error weighing, which asks it for every
  // character and player; only an unweighted blend walks the queue.
  static int32_t CurrentNetworkMove(const MoveQueue& layer, const MoveState& state) {
    if (state.primaryFactor > kNetworkWeightZero && state.primary.move != -1) return state.primary.move;
    if (state.primaryFactor < kNetworkWeightOne && state.secondary.move != -1) return state.secondary.move;
    return FirstQueuedNetworkMove(layer);
  }
  static constexpr float kNetworkWeightZero = 1e-6f;
  static constexpr float kNetworkWeightOne = 0.999999f;
  // The init-on-client flag of that move's request; the requests carry
  // none yet.
  static bool CurrentInitOnClient(const MoveQueue& layer, const MoveState& state) { return false; }
  static void SetNetworkPlayMove(MoveQueue& layer, int32_t move) { layer.SetReportedMove(move); }
  // Whether the AI unit sits in a vehicle; the crew layer answers.
  virtual bool UnitInVehicle() const { return false; }
  // The names of the face texture and material in use (empty for none),
  // and applying received or restored ones (heads/man_face.cpp).
  // By reference: the server compares them for every character and player.
  virtual const RString& FaceTextureName() const;
  virtual const RString& FaceMaterialName() const;
  virtual void SetFaceTextureByName(const RString& name);
  virtual void SetFaceMaterialByName(const RString& name);
  // --- faces and glasses (heads/man_face.cpp) ---
  // The face class of the type's "CfgFaces" face type: its head, material
  // and texture, a player's own picture for "custom" (from the player's
  // folder of custom files; the server's profile for an empty id), and the
  // wounded forms of the texture from "CfgFaceWounds".
  void SetFace(const RString& faceName, const RString& playerId) override;
  // The head entry of the face class (or of its "Default").
  void SetFaceHead(const RString& faceType, const RString& faceName);
  // The head the face names; bound to its head type once head types are.
  void SetHeadType(const RString& headName);
  // The "CfgGlasses" class; "None" for an empty name.
  void SetGlasses(const RString& name) override;
  // Whether the face configuration knows the name; every name until the
  // face layer answers.
  virtual bool IsKnownFaceName(const RString& name) const { return true; }
  // The model offset the backtracking position leaves out.
  virtual Vector3 BacktrackingModelOffset() const { return Vector3(); }

  // --- action requests and the effects of their contexts (actions/) ---
  // The common step of every request: a gesture-layer move is set or
  // planned there, a primary one queued; a missing move performs the
  // context when asked. False for a missing move or no gestures.
  bool QueueMove(const ActionMapEntry& move, Ref<ActionContextBase> context, bool performIfMissing);
  // A missing move leaves the context unperformed.
  bool QueueMoveOnLayer(const ActionMapEntry& move, Ref<ActionContextBase> context);
  virtual bool PlayActionGlobal(const RString& name);
  // An item's action for its holder (a grenade's unpinning).
  bool PlayAction(const RString& name) override { return PlayActionGlobal(name); }
  virtual bool PlayActionNowGlobal(const RString& name);
  virtual bool PlayMoveGlobal(const RString& name);
  virtual bool PlayMoveNowGlobal(const RString& name);
  virtual bool PlayActionWithHandler(const RString& name, const GameDataCode& code);
  virtual bool PlayMoveWithHandler(const RString& name, const GameDataCode& code);
  virtual bool PlayActionByIndex(ManAction action);
  virtual bool PlayActionNowByIndex(ManAction action);
  virtual bool PlayActionWithContext(const RString& name, Ref<ActionContextBase> context, bool performIfMissing);
  virtual bool PlayActionWithContext(ManAction action, Ref<ActionContextBase> context, bool performIfMissing);
  virtual bool PlayActionNowWithContext(const RString& name, Ref<ActionContextBase> context, bool performIfMissing);
  virtual bool PlayActionNowWithContext(ManAction action, Ref<ActionContextBase> context, bool performIfMissing);
  virtual bool PlayMoveWithContext(const RString& move, Ref<ActionContextBase> context);
  virtual bool PlayMoveNowWithContext(const RString& move, Ref<ActionContextBase> context);
  virtual void PlayActionWithCode(const RString& name, const GameDataCode& code);
  virtual void PlayRequestedAction(const RString& name);
  virtual void PlayRequestedActionWithContext(const RString& name, int32_t function, bool flag);
  Ref<ActionContextBase> NewPlayActionContext(const RString& name);
  Ref<ActionContextBase> NewPlayActionContext(ManAction action);
  Ref<ActionContextBase> NewPlayActionContext(const RString& name, const GameDataCode& code);
  Ref<ActionContextBase> NewPlayMoveContext(const RString& move);
  Ref<ActionContextBase> NewPlayMoveContext(const RString& move, const GameDataCode& code);
  // The move list's index of a move name on the primary layer; -1 for none.
  ActionMapEntry MoveEntryByName(const RString& move) const;
  virtual bool HasAction(const RString& name) const;
  bool IsActionInProgress(int32_t function, bool includeBlendingOut) const;
  virtual bool IsHandsBusy() const;
  // --- the hands (animation/man_hands.cpp) ---
  // The item first becomes the one on its way into the hands, so that a
  // finished take leaves both hands links on it. A live character whose
  // unit is neither dead nor unconscious, nor busy, then takes the item
  // through the hands' inventory place (an empty item is taken at once);
  // otherwise the person's own rule holds.
  bool AddEntityInHands(EntityAI* entity) override;
  // Whether the AI unit is busy with an order; the AI layer answers.
  virtual bool IsUnitBusy() const { return false; }
  bool IsGestureActionRunning() const;
  virtual bool ThrowObject(EntityAI* item);
  bool StartThrow(EntityAI* item);
  bool StartThrowRelease();
  void CancelThrow();
  void AbortThrow();
  // The move of the action plays, and its end closes the door and plays
  // the close action; a move the character does not know ends at once.
  virtual void CloseVehicleDoor(const RString& actionName, const RString& closeActionName, int32_t door);
  // The move of the action plays, and its end lets the person out; a move
  // the character does not know lets him out at once.
  virtual void AllowGetOut(const RString& actionName);
  void LockUnlockDoor(bool lock, Object* house, int32_t door);
  bool StartDoorLockAction(Object& building, int32_t door, bool lock) override;
  void SetBowDrawState(int32_t state);
  // The primary layer switches at once to the action's move with the
  // context; nothing (false) for a missing move.
  bool SwitchToActionNow(const RString& actionName, Ref<ActionContextBase> context);
  // Performs a finished context once: its own step, then the character's
  // effect of its kind.
  void PerformContext(ActionContextBase* context);
  // --- switching, variants, phases, bow and fire input (actions/) ---
  virtual void SwitchToActionByName(float time, const RString& action);
  virtual void SwitchToAction(float time, int32_t action);
  void SwitchToActionIndex(float time, int32_t action, bool useDefaultPosture);
  // Plays the move on the primary layer with its random variants.
  bool PlayMoveQueued(MoveRequest move, bool chooseVariant);
  void StepMoveVariant(bool chooseVariant);
  bool PlayPrimaryMove(MoveRequest move);
  void ApplyContextPhases(MoveState& state);
  static void SetMoveLayerState(MoveState& state, int32_t primary, Ref<ActionContextBase> primaryContext,
                                float primaryTime, float primaryStep, int32_t secondary, float secondaryTime,
                                float secondaryStep, float primaryFactor, bool finished);
  void ClearPendingMove();
  bool UpdateBow();
  void ProcessFireInput();
  virtual bool ProcessMeleeInput();
  void ReadInputFlags(const ManInput& input);
  // A death with the killer: activities dropped, the unit dead and the
  // state sent; for the machine's own player the killed message and the
  // "playerKilledScript". Once per death.
  virtual void ReportKilled(Object* killer);
  // The variant timer's seed.
  int32_t inputTimestamp = 0;
  // The person may get out of its vehicle.
  bool getOutAllowed = false;

  // --- look, lean and optics input (simulation/man_look_input.cpp) ---
  // The head, look and pan wanted values from the look actions; forced
  // looks as a vehicle's driver does.
  virtual void ProcessLookInput(const ManInput& input, float deltaT, bool forced);
  void AddHeadRotation(float yaw, float pitch);
  // The wanted lean from the lean actions and their latches; a shoulder
  // switch of the external camera holds the lean for 0.3 s.
  void ProcessLeanInput(const ManInput& input);
  // The optics toggle of this step's input flags; the new opticsOn.
  bool UpdateOpticsToggle();
  // The raise step of the weapon; whether the weapon is raised.
  bool UpdateOpticsAndRaise(float deltaT);
  // A lying character aims at most 20 degrees into the ground.
  Vector3 LimitLyingAimDirection(const Vector3& direction) const;
  bool IsLyingUpDegree() const;
  // The eight directional look actions as a pan angle and a look rate;
  // the centre press clears both.
  static void GetDirectionalInput(const ManInput& input, float scale, float& angle, float& rate);
  // The world's camera kind in effect; the soldier answers from its world.
  virtual int32_t CameraKindInEffect() const { return 0; }
  static constexpr float kCameraSideLockSeconds = 0.3f;
  // --- head offsets (simulation/man_look_input.cpp) ---
  // The internal view's head offsets of the visual state from the look
  // shift and roll actions; the digital ones move at 0.6 per second.
  void UpdateHeadOffsets(const ManInput& input, float deltaT);
  static constexpr float kHeadOffsetRate = 0.6f;
  // --- melee (simulation/man_melee.cpp) ---
  // One frame of a running swing: the striking part swept as lines, what
  // they meet struck by the melee ammunition, once per swing.
  void MeleeAttackHit();
  // The character kills itself with what it holds: the suicide flag, full
  // damage to the head (to the whole body without a head hit point), and
  // the kill reported with itself as the killer.
  void CommitSuicide();

  // --- layers, death move and ragdoll (animation/man_layers.cpp) ---
  // The upkeep every character kind shares each frame: tiredness and
  // metabolism, direct speech and the head, the "Die" request once dead.
  void BasicSimulation(float deltaT, int32_t precision);
  // The primary layer goes toward the move; "AnimChanged" only when its
  // queue changed. RequestMove also keeps an accepted move as wanted.
  bool PlayMove(MoveRequest request);
  bool RequestMove(MoveRequest request);
  void PlayStopMove();
  // A crewed vehicle steps the characters that sit in it.
  virtual void SimulateInVehicle(float deltaT, int32_t precision, float vehicleFactor);
  // The gesture layer plays nothing from now on.
  void ResetGestureLayer();
  // The light step of a far character: the moves, the person and the
  // shared upkeep, no movement.
  void SimulateLight(float deltaT, int32_t precision);
  // The idle look of a character that stands still; true when it turned.
  virtual bool StepIdleLook(float deltaT);
  // Once, at death: the ragdoll of the human skeleton ("Zkl2_ManSkeleton")
  // in the physics world, which drives the skeleton from then on. Null on
  // the dedicated server (the hand item is put away), for another
  // skeleton, without a physics world or definition, and once it runs.
  zrn::PhysicsController* StartRagdoll();
  // The character controller, only with the engine parameter "newchar":
  // the current move's shapes, collision group 16, the object's mass.
  void CreatePhysics();
  // How much the unit's endurance stretches a duty: 1 for a player, the
  // reciprocal of the skill for an AI unit.
  virtual float EnduranceFactor() const;
  // Raises "AnimChanged" with the move the layer now goes to.
  virtual void OnAnimChanged(const char* moveName);
  // Whether the process is a server without a player of its own.
  static bool OnDedicatedServer();
  // The suicide flag of the character's last death.
  bool suicideCommitted = false;
  bool physicsActiveAtRagdoll = false;

  // --- movement and free-fall steps (simulation/man_move_step.cpp,
  // simulation/man_free_fall_step.cpp) ---
  // The slide on steep ground by this step; true while it slides.
  bool StepSlide(float deltaT);
  // A corpse in the dead stance sinks until hidden, then goes out of sight
  // (and out of the world unless it sits in a vehicle); the step's result.
  bool HideCorpse(Time now, float deltaT, bool moved);
  // How long the corpse scheduler has seen this character dead; 0 alive.
  float SecondsSinceDeath();
  // The airborne step: the frame integrated by the speed and the angular
  // velocity, the drag force and the angular velocity for the caller to
  // integrate, stopped at what a line test meets (correction gathers the
  // difference) and righted near the ground. Always true.
  bool FreeFallStep(ManVisualState& moving, Vector3& dragForce, Vector3& angularVelocity, Vector3& correction,
                    float deltaT, int32_t precision);
  // The smallest fraction of the segment at which it meets an object of
  // 10 kg or more other than the character; 1 when none.
  float FirstHitFractionOnLine(const Vector3& from, const Vector3& to);

  // --- small operations (man/man_small_operations.cpp) ---
  // The model's size by the moves' visible size, nothing of a hidden corpse.
  float VisibleSize(const ObjectVisualState& state) const override;
  // Sets off the character's own pipe bombs within 300 m; entries gone or
  // no longer pipe bombs leave the list, farther bombs stay.
  void TouchOffPipeBombs();
  // The most pipe bombs one character keeps placed.
  static constexpr int32_t kMaxPipeBombs = 64;
  // Whether one more may be placed; a line names the character when not.
  bool CanPlacePipeBomb() const;
  // Adds the explosive it placed; refused (false) beyond kMaxPipeBombs.
  bool AddPipeBomb(Entity& bomb);
  bool OwnsPipeBomb(const Entity& bomb) const override;
  void RemovePipeBomb(const Entity& bomb) override;
  bool CanDeactivateMines() const override;
  bool CanDeactivateExplosives() const override;
  // The head's wound level: 2 with a "blood" setting above 1 and damage
  // of 0.9 or more, 1 from 0.45, else 0.
  static int32_t HeadWoundIndex(float headDamage, int32_t bloodSetting);
  // Only a living unit's character that may act and is not busy.
  bool CanUseActions() const override;
  virtual bool ActionsPermitted() const { return true; }
  virtual bool IsActionBusy() const { return false; }
  bool UsesInternalLODInVehicles() const;
  void SetExternalTimeStep(bool on);
  // To the position, as the character controller (when there is one)
  // places it.
  void MoveToThroughController(const Vector3& position);
  // Undoes a movement step's contact state from the copies saved before it.
  void RestoreGroundContact();
  bool NeedsVoicePosition() const;
  // Another machine's player speaks from the character's position; a dead
  // one (or one without a unit) from the lowest finite point.
  void UpdateVoicePosition(const Vector3& position, const Vector3& speed);
  // A living character with its weapon light, infrared laser or a light
  // on listens to the world's frames; otherwise it leaves them and its
  // light flags go back to off.
  void UpdateJoinedRegistration();
  void SetIRLaser(bool on);
  // The laser's beam registered with the scene for this frame from the
  // weapon's laser points, or taken off while the laser is not on.
  void UpdateIRLaserBeam();

  // --- hand variant, noise, light, head and wounds (man/man_state_upkeep.cpp,
  // man/man_head_and_light.cpp) ---
  // The moves' animation subclass follows the item in the hands: its type's
  // "animClass" looked up in the moves' subclass names (-1 without an item
  // or for a name they lack).
  void UpdateHandItemVariant();
  // ownNoise falls by the type's "alertDropSpeed" per second; a value not
  // above 0 becomes 0. The new value comes back.
  float DecayOwnNoise(float deltaT);
  // A reflector made from the light's record when the character carries
  // none; nothing without a record.
  void SwitchLightOn(const FlashLigthInfo* light);
  // The head drawn on the body: the head type with the face's material and
  // textures and the type's own head texture, wounded by the head hit
  // point; null without a head type.
  virtual Ref<HeadObject> CreateHeadObject() const;
  // The current move's value blended with its partner's, read through a
  // float member of the move or a member function of its phase; the same
  // blend as GetBlendedMoveValue.
  template <auto Accessor>
  float GetBlendedMoveDouble(const ManVisualState& state, float fallback) const {
    return GetBlendedMoveValue(
        state,
        [](const MoveInfoMan& move, float phase) {
          if constexpr (std::is_member_function_pointer_v<decltype(Accessor)>) {
            return (move.*Accessor)(phase);
          } else {
            return move.*Accessor;
          }
        },
        fallback);
  }
  // The wound levels of the head, body, hands and legs from their hit
  // points' damage, and the type's wound textures shown for them on a
  // level; nothing with the "blood" setting 0.
  struct WoundLevels {
    int32_t head = 0;
    int32_t body = 0;
    int32_t hands = 0;
    int32_t legs = 0;
  };
  static WoundLevels WoundLevelsOf(float head, float body, float hands, float legs, int32_t bloodSetting);
  WoundLevels CurrentWoundLevels(int32_t bloodSetting) const;
  void UpdateWoundTextures(AnimationContext& context, int32_t level, float detail) const;

  // --- touch handling (actions/man_touch.cpp) ---
  // The damage a body's momentum does to a character it runs into (0 when
  // too small to count).
  static float PushDamageOf(const Vector3& momentum, const Vector3& towardCharacter, float armor);
  // The object the character is pressed against, and the end of contact.
  void OnTouch(Object* touched);
  void OnTouchEnd();
  virtual bool IsAutoActionPending(int32_t actionType, const Object* object) const;
  // The automatic action of the local player's character; the user-action
  // layer plays it.
  virtual void PerformAutoAction(Action& action);

  // --- healing and user-interface activities (actions/man_healing.cpp) ---
  // The actor's parts: the patient is the action's target when it is
  // another person; the actor still plays its part without one.
  bool BeHealedBy(const Action& action);
  bool HealTarget(const Action& action);
  bool FirstAidTarget(const Action& action);
  bool RepairTarget(const Action& action);
  // A user action played through a move: its activity is appended.
  Ref<ActionContextBase> CreateUIActionContext(const Action& action, int32_t actionIndex);
  Ref<ActionContextBase> CreateGearContext(const Action& action);
  // Starts getting into the vehicle's place (the kinds of the get-in user
  // actions); nothing while another activity move runs.
  virtual void GetIn(Object* vehicle, int32_t positionKind, Object* turret, int32_t index);
  // Alive, on foot and running an activity, a throw, a take into the
  // hands or the gear: what the action menu offers to cancel.
  bool IsBusyWithCancellableActivity() const override;
  // A man whose type gives it an animation graph is driven by that graph,
  // and its menu is blocked in the gunner's view.
  bool IsActionMenuBlocked() const override { return animGraphInstance != nullptr; }
  // The move's start offset: the step its animation carries the man by;
  // zero for a move its moves lack or one without an animation.
  Vector3 GetMoveOffset(const RString& move) const override;
  // The patient's "HandleHeal" answer: true when a script took it over.
  virtual bool HandleHeal(Man& healer, bool heal);
  // Falls do not hurt for that long from now.
  void SetTimeStamp(float graceSeconds);
  Time fallDamageGraceUntil;
  // The healing this character offers the person: a living character
  // other than itself, within reach, not healing already.
  bool MayHeal(const EntityAI& actor, float reach) const;
  bool MayBeHealedBy(const Man& healer, float reach) const;
  // The healer is the asking person as a character, null for another.
  void OfferHealing(const ActionCollector& collect, const Man* healer);
  // False for an action that is no healing; a healing refused by the
  // offer rules counts as handled and does nothing.
  bool PerformHealing(const Action& action, EntityAI* person);
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  // With its own hands' explosive to place (a mine or a pipe bomb it may
  // still place), the character offers itself "PutMagazine".
  void GetActionsWith(const ActionCollector& collect, EntityAI* other, EntityAI* person) override;
  void PerformAction(const Action& action, EntityAI* person) override;

  // --- user actions offered and performed (actions/man_user_actions.cpp);
  // vision modes, weapon lights and crew hooks
  // (actions/man_vision_and_lights.cpp) ---
  // The menu parameters of the character's own actions: how many of its
  // pipe bombs are in reach, the name of the one to talk to, the sentence
  // told; the base's for the others.
  bool GetActionParams(AutoArray<RString>& params, const Action& action, EntityAI* person) override;
  // Explosives it placed that it may still set off.
  virtual bool HasPlacedPipeBombs() const;
  // The "FireNotPossible" move of a refused shot, with the weapon kept up.
  void PlayFireNotPossible();
  // The corpse goes at once, unless it lies on an object.
  void HideBody() override;
  // A user action is performed only for an actor whose unit is awake or
  // asleep and not blocked.
  static bool AcceptsActingUnit(const EntityAI* actor);
  // Registers the character's user actions with the server's check of
  // requests.
  static void RegisterUserActions();
  // Night vision needs goggles; the local player's ruined character has
  // none.
  virtual bool CanUseNightVision() const;
  bool IsNightVisionOn() const override { return nvg; }
  virtual bool IsThermalVisionOn() const { return flir; }
  // Whether it carries night-vision goggles; without them night vision is
  // off.
  virtual void RefreshNightVisionEquipment();
  // The player's vision-mode key: the optics' next vision mode while it
  // looks through them, else the goggles on or off.
  virtual void ToggleVisionMode();
  // After its weapons changed: the goggles, and a light or laser the new
  // weapon mode does not carry goes off.
  virtual void OnWeaponChanged();
  virtual void OnWeaponRemoved();
  virtual void OnWeaponsCleared();
  void OnWeaponAdded() override { OnWeaponChanged(); }
  // The weapons state's notice that the weapons changed (it removed some):
  // the current mode is selected again without forcing, as the weapons
  // state finds it among the weapons still carried (a mode that stays
  // selected keeps its burst); then the person's part of the notice and
  // the equipment hooks.
  virtual void OnWeaponsStateChanged();
  void OnWeaponsChanged() override { OnWeaponsStateChanged(); }
  void OnWeaponsRemoved() override { OnWeaponRemoved(); }
  // Getting into a vehicle puts the weapon's light and laser out; the two
  // flags of leaving are passed on to the vehicle as they came.
  virtual void OnEnterVehicle();
  virtual void OnLeaveVehicle(bool first, bool second);
  // The crew notifications of the vehicle the unit sits in; the crew layer
  // answers.
  virtual void NotifyVehicleCrewEntered() {}
  virtual void NotifyVehicleCrewLeft(bool first, bool second) {}
  // Set once the character left a vehicle.
  bool leftVehicle = false;
  // The offers of the actions that name nothing but their type and this
  // character, made when first offered and lent to every gathering: a
  // gathering is asked for every action request, and lending them costs no
  // reference counting.
  AutoArray<UIAction> standingOffers;
  // Hands the collector the standing offer of that type (the gestures,
  // "TouchOff", the goggles, "Talk", "HideBody", healing and first aid)
  // with that reach; any other type is offered as a fresh action.
  void CollectStandingOffer(const ActionCollector& collect, int32_t type, float radius);

 private:
  Vector3 TurnToPatient(Man& patient);
  void PlacePatient(Man& patient, const Vector3& d);

 public:
  // --- weapon handling (actions/man_weapon_handling.cpp) ---
  // The reload of the mode's muzzle: refused while another reload runs;
  // animated for a unit's weapon in the hands whose muzzle does not reload
  // itself, else the muzzle's own reload at once.
  bool ReloadMuzzle(const WeaponModePtr& mode, bool chamberOnly);
  // A revolver's cylinder turned a random number of places, at most once
  // in 3 s; false (nothing done) otherwise.
  bool SpinCylinder(const WeaponModePtr& mode);
  // The same with the draw in [0, 1) that sets how far it turns.
  static bool SpinCylinderOf(Muzzle& muzzle, Time now, float draw);
  // Works the action of the mode's weapon: a revolver's cylinder spun
  // while it waits cocked (not manual), a cartridge cycled back or a
  // reload of the chamber, else the shot action with a round ejected.
  virtual void CycleWeapon(const WeaponModePtr& mode, bool manual);
  bool IsUIActionRunning() const;
  // A drawn bow's string follows the hands (their span less the resting
  // one); released, it goes back at 13 m/s; the mode is told.
  void UpdateBowDraw(float deltaT);
  float bowDrawLength = 0.0f;
  // Releases the carried light back to its defaults.
  void SwitchLightOff();

  // --- body boxes, eye and aim points, hit bend (simulation/man_body_boxes.cpp) ---
  // The body's box, low while lying or dead with nothing queued, widened
  // by the moves' bounding sphere above 1; the radius comes back.
  float GetAnimatedBoundingBox(int32_t level, ObjectBox& box, const ObjectVisualState& state,
                               int32_t flags) const override;
  float GetCentreAndRadiusBox(ObjectBox& box, Vector3& centre) const;
  bool LiesOrIsDead() const;
  float BodyBoundingSphere() const;
  // World points of the pilot (else the aim) and the aim memory points in
  // the frame.
  Vector3 EyePoint(const Matrix4& frame) const;
  Vector3 GetEyePosition(const Matrix4& world) const override { return EyePoint(world); }
  Vector3 AimPoint(const Matrix4& frame) const;
  // The bend a hit at the model-space point asks for, by its ammunition's
  // "affectSkeleton".
  void SetHitReaction(const Vector3& hitModelPosition, float affectSkeleton);
  // One sub-step of the aim lag filter: the lagged value toward the aim.
  static float ApproachAim(float aim, float deltaT, float lagged, float offset, float offsetScale, float rate,
                           float boost);
  // Whether the ground's rise along a direction lets the character stride
  // (or, the slope test, walk) that way.
  bool StrideAllowed(float forward, float side, bool swimmingOverride, bool wide) const;
  bool SlopeAllowed(float forward, float side, bool overrideFlag) const;

  // --- what the current action allows (actions/man_action_answers.cpp) ---
  bool IsNextAmmoMissile() const;
  // The dominant primary move (or a weighted gesture) disables weapons.
  bool AreWeaponsDisabled() const;
  // The local player's character runs an activity, throw, take-into-hands
  // or gear action.
  bool IsInPlayerAction() const;
  // A vehicle takes its driver's input only while this holds.
  bool CanControlVehicle() const;
  // With a missile next, only in the launcher's stance.
  bool CanUseWeaponStance() const;
  // Not while swimming nor during an unfinished gesture that busies the
  // hands; else the person's own rule.
  bool CanAddEntityInHands(EntityAI* entity) override;
  // Onto the ladder, facing it, at the top or the bottom.
  virtual void AttachToLadder(Object* building, int32_t ladder, bool fromTop);
  // A killed character with a unit reports its death.
  void Destroy(Object* killer, float damage) override;
  void ReleaseLinks() override;

  // --- lean collision (simulation/man_lean_collision.cpp) ---
  // The largest part of the wanted lean (or gun pitch) the head makes
  // before a line test from the upright eye meets something, offset by the
  // side and forward amounts; the input is left at the sign of wanted.
  float LimitLeanByCollision(float wanted, float offsetX, float offsetZ, bool gunPitch);

  // --- close range (actions/man_close_range.cpp) ---
  // Phases 0 (end), 2 (an attack starts), 3 and 4 (its effect ends).
  void SetCloseRangeState(int32_t phase);
  void PlayCloseRangeSound();
  void StopCloseRangeEffect();

  // --- placeholders of the body in empty inventory slots ---
  void CreateEmptySlotEntity();

  // --- death, resurrection, hit screams, the archive, move switches, the
  // hands change (simulation/man_death.cpp, simulation/man_archive.cpp,
  // actions/man_switch_move.cpp, actions/man_hands_change.cpp) ---
  // A repaired dead character comes back only with a unit: "Default" and
  // life state 0; without one it is destroyed again, with a line.
  void SetDamage(float value, bool local) override;
  void OnDamaged() override;
  void OnHitPointDamaged(int32_t hitPoint) override;
  // A living character dies at a total damage of 1, or with the head or
  // body hit point above 0.9.
  virtual void CheckDestroyed();
  virtual void SetDestroyed(bool destroyed);
  // At most one scream per 3 s, none with the head above 0.9.
  void PlayHitScream();
  void ReleaseCharacterController();
  LSError Serialize(ParamArchive& archive) override;
  // At once, without a transition: the aim, head, look and lean state of
  // the old move is reset. A missing move (-1) plays the default move; with
  // a context and `finish` that context is performed at once first.
  void SwitchMove(const ActionMapEntry& entry, Ref<ActionContextBase> context, bool finish);
  virtual void SwitchMoveByName(const RString& move);
  virtual void SwitchAction(const RString& action);
  virtual void SwitchMoveByNameWithContext(const RString& move, Ref<ActionContextBase> context);
  virtual void SwitchActionNumber(ManAction action, Ref<ActionContextBase> context);
  virtual void SwitchActionWithContext(const RString& action, Ref<ActionContextBase> context, bool finish);
  virtual void SwitchToHandItemMove();
  // A received move waiting in `pendingNetMove` is switched to at once;
  // true when the primary layer now plays it.
  bool SwitchToReceivedMove();
  // The take-in-hands action of the item's type; the item types name none
  // yet, so the change is immediate.
  virtual RString TakeInHandsActionName(const EntityAI& item) const { return RString(); }
  // The move that plays a user action (its type number), with its context;
  // true when the action was handed to a move or done here.
  virtual bool PlayUserActionMove(int32_t actionType, Ref<ActionContextBase> context, bool fromMenu,
                                  bool targetIsFlagCarrier);
  // A user action performed by its move (a player's on the server at its
  // input tick): healing, first aid and repairs through their own parts,
  // the gear only for a unit able to act, the others by their moves.
  bool PlayUserAction(const Action& action, bool fromMenu);
  // Brings the item on its way into the hands: animated when its type has
  // a take-in-hands action, else at once.
  void ChangeHandItem();
  // The move of the crew position the character's unit holds, replayed
  // when a crew change arrives.
  void ReplayVehiclePositionMove();
  void ReleaseThrownObject(EntityAI* item);
  // Only while the network manager's drop switch is on and the character
  // may drop (CanDropHandItem).
  void DropHandItem(float deltaT);
  virtual bool CanDropHandItem() const { return true; }
  // Starts the animated change when the item on its way differs from the
  // one held: "Disarm" first, the new item when its context is performed.
  void UpdateHandsChange();
  void DropItemToHands();
  // Releases the hand item; a living character plays "Disarm". Always true.
  bool RemoveHandItemAnimated(EntityAI* item);
  virtual void ClearHandLinks();
  // Nothing while another item is on its way and a different one is held.
  virtual void SetItemToHands(EntityAI* item);
  // A magazine with an ammunition type placed on the ground before the
  // character; an explosive (simulation code 9) joins `pipeBombs`.
  bool PutMagazineOnGround(EntityAI& magazine);
  // The stuck projectiles from start, at most count; how many went.
  int32_t PullOutProjectiles(int32_t start, int32_t count);

  // --- view limits, look turning and the camera (animation/man_view.cpp,
  // animation/man_camera.cpp) ---
  // Kinds 0 and 2 by the type's view limits, kind 1 by the optics (0.21
  // without them); any other kind as every object's.
  ObjectView GetInitialView(int32_t viewKind) const override;
  void LimitView(int32_t viewKind, ObjectView& view) const override;
  // The character's camera: its eye or camera point with the moves' head
  // bob, or for kind 1 the weapon's view.
  Matrix4 GetCameraTransform(int32_t kind) const override;
  virtual int32_t GetPilotLevel() const { return Type().pilotLevel; }
  // The eye point through the parent while attached to one, else the
  // state's pilot point.
  Vector3 GetCameraPoint(const ManVisualState& state) const;
  // The posture's forward in the world.
  virtual Vector3 GetCameraDirection(const ManVisualState& state) const;
  // The external camera's offset by stance, shoulder and speed; kind 3 is
  // the type's group camera position. topZoomCoef (when given) receives
  // the type's extCamTopZoomCoef.
  Vector3 GetExtCameraPosition(int32_t kind, float* topZoomCoef) const;
  // The camera's orientation with the moves' head bob, for kinds other
  // than the weapon view.
  Matrix3 GetCameraOrientation(const ManVisualState& state, int32_t kind, bool useLook) const;
  // How much one move bobs the head: 0 to 1 by its strength, mode and
  // speed, the "headBob" option and the head-bob mode setting (7 at
  // start); the mode may be replaced by the setting's.
  static float HeadBobWeight(float strength, int32_t& mode, float moveSpeed, float headBobOption, int32_t setting);
  Matrix4 GetWeaponCameraTransform(const ManVisualState& state, const WeaponModePtr& mode) const;
  // How strongly the character bends the grass at the position (the
  // weight), with the push direction in x and z.
  float GetClutterPush(float& x, float& z, const Vector3& position, float radius) const;
  // The person-view input toggles the world's optics camera.
  void ApplyOpticsToggle();
  bool IsWeaponRaised() const { return weaponRaised || weaponRaiseTime > 0.0f; }
  // Whether the vehicle seat the character sits in hides its weapons; the
  // crew layer answers.
  virtual bool SeatHidesWeapons() const { return false; }
  // The camera moves between kinds at this speed: 4.5 between the inside
  // and optics kinds without an optics model, else 3.
  float CameraTypeTransitionSpeed(const Entity* person, int32_t to, int32_t from) const override;
  // The visual state's field of view (0 until a zoom sets it: the default).
  float GetFieldOfView() const override { return ManState().fieldOfView; }
  // The item a proxy of the model shows by its inventory slot: the item in
  // the hands while the weapon is shown; else the attachment of the slot
  // (the shoulder, melee, back and hands slots only while the weapon is
  // shown), or the first item in a proxy cargo that the slot takes.
  // Nothing for kind 1 and the head's kind 3.
  EntityAI* ProxiedItem(int32_t kind, int32_t slot) const;
  // A weapon shows its mode's flash only while it is the held one, of the
  // type last fired, and fired within the last 0.05 s; else -1.
  int32_t ShownWeaponMode(const EntityAI& weapon) const;
  // What the drawing side knows of the grass about a character: the
  // camera's distance (none without a camera), the landscape's near
  // clutter distance and its two further ones, and the clutter height
  // under the character (negative: none).
  struct CoverGrassView {
    bool camera = false;
    float distance = 0.0f;
    float nearDistance = 0.0f;
    float farDistanceA = 0.0f;
    float farDistanceB = 0.0f;
    float clutterHeight = -1.0f;
  };
  // Far from the camera the body sinks into the grass that is no longer
  // drawn there (coverGrassHeightWanted); near, or without a camera, it
  // does not (coverGrassHeight 0).
  void UpdateCoverGrass(const CoverGrassView& view);
  // The transform the body is drawn with: lowered by coverGrassHeight.
  Matrix4 GetDrawingTransform() const;
  // What a proxy of the level shows, with its world transform under the
  // parent's. The head's proxy shows a new head object only when a
  // drawable copy is asked for (the character keeps none of its own).
  // owner is the character when the object shares its model, else the
  // object itself.
  struct ShownProxy {
    Ref<Object> object;
    Matrix4 transform;
    const Object* owner = nullptr;
  };
  ShownProxy GetProxyObject(int32_t level, int32_t proxyIndex, const Matrix4& parentTransform,
                            bool drawableCopy) const;

  // --- level animation, drawing and post-process effects
  // (animation/man_drawing.cpp, animation/man_post_process.cpp) ---
  void Draw(Engine& engine, int32_t level, const ObjectDrawContext& context) override;
  // Seated in a vehicle: the weapons as the seat shows them, the head
  // hidden while the camera looks from these eyes.
  void DrawAsProxy(Engine& engine, int32_t level, const ObjectDrawContext& context);
  void DrawBody(Engine& engine, int32_t level, const ObjectDrawContext& context);
  // False only while the camera looks from this character through its
  // optics model.
  bool ShowBodyInFirstPerson() const;
  // One post-process effect the character asks for: a name and up to 15
  // parameters.
  struct PostProcessEntry {
    static constexpr int32_t kMaxParameters = 15;
    RString name;
    std::array<float, kMaxParameters> parameters{};
    int32_t count = 0;
  };
  static constexpr int32_t kMaxPostProcessEntries = 16;
  // At most kMaxPostProcessEntries entries are kept; false for the rest.
  bool AddPostProcessEntry(const PostProcessEntry& entry);
  // Each entry's parameters go into the world's effect of its kind, which
  // is enabled; handles receives the effect of each entry (-1 for none).
  void ApplyPostProcessEffects(AutoArray<int32_t>& handles);
  // The six effects characters use are disabled and ppeHndls emptied.
  void ClearPostProcessEffects();
  AutoArray<PostProcessEntry> postProcessEntries;

  // --- damage feedback, broken legs, diagnostics and shutdown
  // (animation/man_damage_feedback.cpp) ---
  // A hit above 0.55 on a living character updates the last-hit record;
  // the entity's damage always follows.
  void DoDamage(DoDamageResult& result, const Vector3& position, float damage, float range, ObjectType* ammo,
                bool useThreshold) override;
  // The legs' hit point at 0.91, sent with the damage update.
  void BreakLegs();
  // "spdw" and the wanted walking speed in km/h.
  virtual RString GetDebugText() const;
  // At shutdown: the moves, gesture and capsule banks and the topic bank.
  static void ReleaseBanks();

  // ------------------------------------------------------------------------
  // Members, in declaration order.

  // Camera side and ragdoll.
  bool cameraLeftShoulder = false;
  Time cameraSideLockUntil;
  bool ragdollActive = false;
  std::unique_ptr<Matrix4[]> ragdollBoneMatrices;
  uint32_t ragdollBoneCount = 0;
  std::unique_ptr<int32_t[]> ragdollBoneIndices;

  // Aim (radians).
  float freeLookSavedYaw = 0.0f;

  // Shake.
  std::array<float, 2> handsShake{};
  Time handsShakeNextTime;
  Time bodyShakeChangeTime;
  float bodyShakeInterval = 0.0f;
  std::array<float, 3> bodyShake{};
  float bodyShakeFrom = 0.0f;
  float bodyShakeTo = 0.0f;

  // Zoom, lean, bend.
  CharacterZoom zoom;
  bool zoomOutToggle = false;
  bool zoomInToggle = false;
  float hunch = 0.0f;
  float hunchWanted = 0.0f;
  uint8_t hunchBeyond = 0;
  Vector3 hunchAxis;
  float idleLookPause = 0.0f;
  float idleLookTime = 0.0f;
  float weaponRaiseTime = 0.0f;
  bool weaponRaised = false;
  bool opticsEntered = false;
  bool opticsLeft = false;
  bool opticsOn = false;
  Matrix4 legsTransformSaved = kIdentityMatrix4;
  Vector3 inertiaOffset;
  float randomFactor = 1.0f;
  float ownNoise = 0.0f;
  Ref<RefCount> lastFiredWeaponType;

  // Sounds and explosives (the sound layer's sources).
  ManSoundSource stepSound;
  ManSoundSource breathSound;
  ManSoundSource equipmentSound;
  ManSoundSource weaponSound;
  ManSoundSource painSound;
  ManSoundSource vegetationSound;
  Time nextPainSoundTime;
  Time deathObservedTime;
  int32_t soundVariant = -1;
  int32_t hitSoundVariant = -1;
  // The explosives it placed, at most kMaxPipeBombs.
  AutoArray<Ref<Entity>> pipeBombs;
  bool canTouchOff = false;
  bool slideSoundPlaying = false;

  // Vision, walking and condition.
  bool nvg = false;
  bool hasNVGoggles = false;
  bool flir = false;
  bool wasNVGActive = false;
  bool wasNVGStateSet = true;
  bool useVisionModes = false;
  bool walkHold = false;
  bool walkToggle = false;
  bool walkTempLatch = false;
  bool turboToggle = false;
  Time vegetationContactTime = kTimeLongPast;
  bool walkForced = false;
  float customRecoilCoefficient = 1.0f;
  bool leanLeftHeld = false;
  bool leanLeftLatched = false;
  bool leanRightHeld = false;
  bool leanRightLatched = false;
  float holdBreath = 0.0f;
  float breathReserve = 1.0f;
  int32_t stepSoundIndex = 0;
  float freeFallMark = 0.0f;
  float freeFallTime = 0.0f;
  float aimOffsetPitch = 0.0f;
  float aimOffsetYaw = 0.0f;
  Time whenScreamed = kTimeNever;
  Time lastHitTime = kTimeLongPast;
  float lastHitAmount = 0.0f;
  Vector3 lastHitDirection;

  // Moves.
  int32_t externalClockSeq = 0;
  int32_t pendingNetMove = -1;
  int32_t netMove = -1;
  MoveState lastPrimaryState;

  // Ground contact and validation.
  bool supported = false;
  bool collisionOnlyPersons = false;
  bool collisionBlocking = false;
  bool collisionStaticMain = false;
  bool collisionStaticMainRepaired = false;
  bool ignoreNonStatic = false;
  RString surfaceNameSaved;
  Vector3 motionSaved;
  Vector3 lastReceivedPosition;
  bool simulationAwakeSaved = true;
  bool weaponShown = true;
  bool showHead = true;
  Time touchStartTime;
  NetworkSoftLink touchedObject;

  // Ladder.
  NetworkSoftLink ladderBuilding;
  NetworkSoftLink ladderSecondLink;
  int32_t ladderIndex = -1;
  float ladderPosition = 0.0f;
  float ladderPositionLast = 0.0f;
  bool onLadder = false;
  int32_t ladderDirection = 0;
  float ladderClimbSpeed = 0.0f;

  // Collision shapes and actions.
  bool safeCollisionEnabled = true;
  bool safeCollisionActive = false;
  bool safeCollisionActiveSaved = false;
  bool autoActionDone = false;
  Time autoActionTime;
  int32_t autoActionType = 0;
  bool stuckTracking = false;
  uint8_t collisionsDisabled = 0;
  Time stuckSince = kTimeNever;
  bool bowInputLatch = true;
  bool bowDrawn = false;
  bool bowDrawing = false;
  int32_t throwStartTime = 0;
  float throwForce = -1.0f;
  bool closeRangeActive = false;
  Time closeRangeStart;
  int32_t closeRangePhase = 2;
  int32_t closeRangeAttacks = 0;
  Ref<RefCount> meleeDefinition;
  Vector3 meleeLastStart;
  Vector3 meleeLastEnd;
  Matrix4 meleeLastFrame{};
  Ref<RefCount> closeRangeEffect;
  Ref<Entity> meleeWeapon;
  bool meleeHitGroundOnly = false;
  int32_t meleeWeaponLevel = -1;
  int32_t meleeRangeStartPoint = -1;
  int32_t meleeRangeEndPoint = -1;
  int32_t meleeProxyLevel = -1;
  int32_t meleeProxyIndex = -1;
  const void* meleeProxy = nullptr;

  // Unit positions, animation graph, controller, head and face.
  int32_t unitPosCommanded = static_cast<int32_t>(UnitPosition::Auto);
  int32_t unitPosScripted = static_cast<int32_t>(UnitPosition::Auto);
  int32_t unitPosFSM = static_cast<int32_t>(UnitPosition::Auto);
  // What scripts set for the character simulation to read: the face
  // animation's phase, the body's and the hands' (muscle cramp) shake
  // coefficients, and whether the move timer follows the audio clock from
  // the reference time (a dedicated server's clock stays at 0).
  int32_t faceAnimation = 0;
  float bodyShakeCoef = 0.0f;
  float handsShakeCoef = 0.0f;
  bool useAudioTimeForMoves = false;
  float audioTimeReference = 0.0f;
  // The model's physics geometry (the model keeps it) while a controller
  // exists.
  const zrn::BulletObjectGeometry* controllerGeometry = nullptr;
  Ref<HeadType> headType;
  // The head type's name the face chose.
  RString headTypeName;
  Ref<GlassesType> glassesType;
  Ref<TexMaterial> faceMaterial;
  Ref<Texture> face;
  Ref<Texture> woundedFaceA;
  Ref<Texture> woundedFaceB;
  float focusDistance = -1.0f;
  AutoArray<int32_t> ppeHndls;

  // Speech, light and input.
  float indoorSound = 0.0f;
  CharacterRadioChannel directSpeakingChannel;
  ManVoiceListNode voiceListNode;
  Ref<RefCount> lightSource;
  Time lightRayTime;
  bool lightWanted = false;
  bool lightForced = false;
  float lightRangeTarget = 0.0f;
  float lightRange = 0.0f;
  bool irWanted = false;
  bool irEnable = false;
  bool joinedRegistered = false;
  bool fireRequested = false;
  bool inputDefaultAction = false;
  bool inputToggleRaise = false;
  bool inputTempRaise = false;
  bool inputTempRaiseEdge = false;
  bool inputReload = false;
  bool inputOptics = false;
  bool inputPersonView = false;
  bool inputDefaultActionHeld = false;
  bool inputTempOptics = false;
  float coverGrassHeight = 0.0f;
  float coverGrassHeightWanted = 0.0f;
  AutoArray<Object*> landscapeObjects;
  Vector3 ctrlSmoothStart;
  Vector3 ctrlSmoothDir;
  Vector3 ctrlSmoothTarget;
  Vector3 ctrlSmoothTargetDir;
  int32_t ctrlSmoothSteps = 0;
  int32_t ctrlSmoothStep = 0;
  // The received time of the last controller transform taken.
  static constexpr int32_t kNoControllerTime = INT32_MIN;
  int32_t ctrlAcceptedTime = kNoControllerTime;
  float speechLevel = 0.0f;
  // Set while the character's own take into the hands runs, so the
  // inventory place it goes through ends in the person's rule.
  bool handsTakeUnderWay = false;

 protected:
  // Only the character classes make one.
  Man(ManType& type, bool fullCreate, const CreationRecord& record);
  // Each frame while lit: the laser's beam.
  void OnWorldFrame() override { UpdateIRLaserBeam(); }

 private:
  static int32_t FirstQueuedNetworkMove(const MoveQueue& layer);
  static inline const RString kNoFaceName{};

  void RunConstructionSteps();
  bool AxisPointPosition(const ManVisualState& state, int32_t point, Vector3& position) const;
  // The aim step's gun turn without recoil, lag or sway; true when it
  // turned.
  bool TurnGunAtOnce(float deltaT, float minX, float maxX, float minY, float maxY);
  [[gnu::noinline]] void ScaleIntoViewEllipse(float& pitch, float& yaw, bool head) const;
  void AimAxisPoints(const ManVisualState& state, bool aimed, bool headed,
                     ManAimAdjustments::Axes& axes) const;
  bool ClampByVehicleView(float& pitch, float& yaw) const;
  Vector3 WorldDirection(const ManVisualState& state, const Vector3& direction) const;
  Vector3 AnimatedMemoryPoint(const ManVisualState& state, int32_t point) const;
  void AnimateGeometryLevel(AnimationContext& context, LODShape& model, const ManVisualState& state);
  void AnimateGraphBoneMatrix(Matrix4& transform, const ManVisualState& state, const RString& boneName) const;
  void ApplyBoneAdjustments(Matrix4& transform, const ManVisualState& state, int32_t bone) const;
  void CopyRagdollToSlots(AutoArray<Matrix4>& matrices, const SkeletalLevelBones* bones, const LODShape& model) const;
  void ApplyTriggerAnimation(AutoArray<Matrix4>& matrices, const ManVisualState& state,
                             const SkeletalLevelBones* bones) const;
  void ApplyMaskAdjustments(AutoArray<Matrix4>& matrices, const ManVisualState& state,
                            const SkeletalLevelBones* bones) const;
  void ApplyHeadPose(AutoArray<Matrix4>& matrices, const ManVisualState& state, const SkeletalLevelBones* bones) const;
  void CreateGraphInstance();
  void UnlinkVoice();
  int32_t TransferGeneralUpdate(NetworkMessageContext& context);
  int32_t TransferPositionUpdate(NetworkMessageContext& context);
  int32_t TransferBacktrackingState(NetworkMessageContext& context);
  // Whether a received move may play here: a character on foot takes moves
  // of any posture but "InVehicle" (and, with the ladder test, none whose
  // stance offers getting off a ladder top), one in a vehicle only those.
  bool AcceptsReceivedMove(int32_t move, bool ladderTest) const;
  void TurnToLadder(Object& building, int32_t ladder);
  // The received update's values are sound; false (reported) drops it.
  bool IsSoundUpdate(NetworkMessage& message, int32_t updateClass, NetworkComponent* component) const;
  // The steps of one simulation (simulation/).
  bool IsDeadAtRest() const;
  void SimulateRemoteUpdate(float deltaT, int32_t precision);
  void ApplyStepImpulse();
  void ChooseSimulationPeriods(int32_t precision);
  void EmitStepNoise();
  bool MoveAndValidate(ManVisualState& moving, float deltaT, int32_t precision);
  void ValidateRemoteSubSteps(ManVisualState& moving, const Vector3& start);
  void UpdateSleep();
  void ApplyFallDamage(float impact);
  // The seconds the sound scene's clock moved since the last such step.
  float ExternalClockStep();
  void FinishMovedStep(const ManVisualState& moved, bool movedOrLeaned, float deltaT);
  // The wanted speeds within the moves' range replace the animation's
  // displacement; a range too wide to trust keeps it.
  void ApplyDirectControl(float& offsetX, float& offsetZ, float deltaT);
  void AdvanceGestures(float deltaT, float animSpeedCoef);
  void CollideWithBodies(ManVisualState& candidate, const Vector3& pushOut, const AutoArray<Object*>& colliders);
  // The sound step's parts; the draw picks the hurt zone.
  const char* PainZone(float draw) const;
  void SoundPain(Time now);
  void SoundMovement(Time now);
  void SoundBreath(bool listener);
};
