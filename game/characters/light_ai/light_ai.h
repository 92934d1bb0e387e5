#pragma once
// The world character of the infected and the animals: a human character
// whose decisions come from an agent of the agent AI, whose animation is an
// animation graph that calls back into it by name, and whose network
// messages carry the graph's inputs instead of the moves. Its type says
// whether it gets an agent at all; without one it stands and is networked.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "game/characters/light_ai/light_ai_anim_functions.h"
#include "game/characters/light_ai/light_ai_attack_choice.h"
#include "game/characters/light_ai/light_ai_brain.h"
#include "game/characters/light_ai/light_ai_damage_spheres.h"
#include "game/characters/light_ai/light_ai_type.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_visual_state.h"

class LightAI;

// What a damage sphere may reach: one hit of the landscape's query around
// the sphere's centre.
struct LightAISphereHit {
  Object* object = nullptr;
  // World space.
  Vector3 point;
  int32_t component = -1;
  // The query marked the hit as not to be taken.
  bool flagged = false;
};

// The world a light AI character's damage spheres act in: the objects near
// a sphere and the damage of a hit. The landscape answers unless a test
// installs its own.
class LightAIDamageWorld {
 public:
  virtual ~LightAIDamageWorld() = default;
  // The objects whose geometry comes within radius of the centre, the
  // character and dead persons left out.
  virtual void FindSphereHits(const LightAI& character, const Vector3& centre, float radius,
                              std::vector<LightAISphereHit>& hits) const = 0;
  // The target's model has a hit-point level and the component is one of
  // it.
  virtual bool IsHitComponent(const Object& target, int32_t component) const = 0;
  // The ammunition's damage on the target's component, the character the
  // shooter; position in the target's model space.
  virtual void ApplyDamage(LightAI& character, Object& target, const Vector3& modelPosition, const AmmoType& ammo,
                           int32_t component) = 0;
};

// The installed world; never null.
LightAIDamageWorld& TheLightAIDamageWorld();
// Null goes back to the landscape's; the previous is returned.
LightAIDamageWorld* InstallLightAIDamageWorld(LightAIDamageWorld* world);

// The owner's last position and heading on a receiving copy.
struct LightAIRemoteState {
  Vector3 position;
  float heading = 0.0f;
  Vector3 offset;
  Vector3 speedDifference;
};

// What the last update written said of the simulation switch.
struct LightAISentSwitch {
  bool disabled = false;
  bool switchable = true;
};

class LightAI : public Man, public LightAIAnimFunctionTarget {
 public:
  // Sounds play only this near (square metres) to an observer.
  static constexpr float kSoundDistance2 = 150.0f;
  static constexpr int32_t kControllerLayerMask = 0x40000;
  // A hit zone beyond this kills.
  static constexpr float kFatalZoneDamage = 0.9f;
  // Impact damage of the controller below this is not applied.
  static constexpr float kMinImpactDamage = 0.0001f;
  static constexpr float kImpactDamageFactor = 0.25f;
  static constexpr float kGroundRefreshDistance2 = 1.0f;

  LightAI(LightAIType& type, bool fullCreate, const CreationRecord& record);
  ~LightAI() override;

  const LightAIType& LightType() const;
  size_t MemorySize() const override { return sizeof(LightAI); }
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::LightAI || Man::IsKindOf(kind);
  }

  // --- the agent (null when the type has no template) ---
  // The creator calls one of these once the character is placed; the
  // group form puts the agent into that group (animals).
  void CreateAIAgent();
  void CreateAIAgent(zrn::AIGroup& group);
  ILightAIAgent* Agent() const { return agent_; }
  ILightAIController* Controller() const { return controller_; }
  bool HasAgentTemplate() const { return LightType().agentTemplate != nullptr; }
  // The physics controller's changeable up (animals walk on slopes).
  void SetControllerUpOption(bool value);

  // --- what changes from the human character ---
  void ExtendBoundingSphere(int32_t level, Vector3& centre, float& radius, const ObjectVisualState& state,
                            float scale) const override;
  float GetAnimatedBoundingBox(int32_t level, ObjectBox& box, const ObjectVisualState& state,
                               int32_t flags) const override;
  float GetBoundingRadius(const ManVisualState& state) const override;
  bool IsAlive() const { return !DeadFlag(); }
  // A hit from a light AI character the own agent is related to is
  // ignored whole.
  void Hit(Object* shooter, float damage, const Vector3& position) override;
  void OnTransformChanged() override;
  void CheckDestroyed() override;
  void Sound(bool cameraEntity, float deltaT) override;
  // Awake and within sound reach of an observer.
  bool SoundsPlay() const { return !IsAsleep() && observerDistance2_ <= kSoundDistance2; }
  // The agent's faction; without an agent -1 (none).
  int32_t AIFaction() const;
  bool IsMovingNow() const;
  virtual Color DebugColour() const { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
  // Asleep: neither simulation, AI nor sounds run.
  bool IsAsleep() const { return SimulationDisabled(); }
  void FallAsleep();
  // Back to simulation, the physics controller with it.
  void WakeUp();

  // --- the frame step (light_ai_simulation.cpp) ---
  void Simulate(float deltaT, int32_t precision) override;
  void SimulateAI(float deltaT, int32_t precision) override;
  // The graph's step: the path agent and the controller write the graph's
  // inputs, the graph runs, its pose goes into the state and its root
  // motion moves the state; false without a graph instance.
  bool StepAnimation(float deltaT, ManVisualState& state);
  // The graph's pose record of a step: into the state when it fits its
  // 512 bytes (the pose then decodes anew); any record marks the update
  // class for sending.
  void TakeGraphRecord(std::span<const uint8_t> record, ManVisualState& state);
  // The scheduler's pass: the periods by distance; false (asleep) beyond
  // 1,000 m or when dead, which changes nothing.
  bool UpdateSimulationLOD(float distance2);
  float ObserverDistance2() const { return observerDistance2_; }
  // Bones of the current pose: -1 is the character itself.
  using Man::GetBoneTransform;
  virtual Matrix4 GetBoneTransform(int32_t bone) const;
  // In model space over the mesh's reference pose.
  Matrix4 GetBoneModelTransform(int32_t bone) const;
  Vector3 GetBonePosition(int32_t bone) const;

  // --- the graph's functions, spheres and attacks (light_ai_character_functions.cpp) ---
  void UpdateDamageSpheres(float deltaT);
  // Chooses among the type's attacks against the target; the point is
  // the target's position when one is chosen.
  LightAIAttackChoice ChooseAttack(Object* target, float random);
  const LightAIDamageSpheres& DamageSpheres() const { return damageSpheres_; }
  void ClearDamageSpheres() { damageSpheres_.Clear(); }
  uint32_t MoveAnimName() const { return moveAnimName_; }
  uint32_t LastAttackName() const { return attackMemory_.lastAttackName; }
  const AmmoType* DamageAmmo() const { return attackMemory_.damageAmmo.Get(); }
  uint8_t PendingStep() const { return pendingStep_; }
  // The foot's mark where it stands (1 right, else left), for a camera
  // within 20 m, unless the type lacks the foot's point, a road covers the
  // ground there or the surface lies more than 0.2 m above the terrain:
  // alpha 0.5 for 10 s, or 1 for 50 s where the sky's clouds light the
  // world. Whether one was left.
  bool LeaveStepMark(bool rightFoot);
  // The index of the mesh bone of that name hash, or -1: a bone index
  // GetBoneTransform reads.
  virtual int32_t FindPointIndex(uint32_t pointHash) const;

  // --- network (light_ai_network.cpp) ---
  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;
  // A sleeping character whose last update already said so has nothing
  // to send: its update class is not marked.
  void MarkNetworkDirty(int32_t updateClass) override;
  // The heading of the visual state's forward axis, radians.
  float NetworkHeading() const;
  // Where the position update says the character is: the visual position
  // raised by the reference height.
  Vector3 NetworkReferencePosition() const;

 protected:
  // The physics set-up, once the character is placed (with its agent): a
  // character controller of the move shapes, only with an agent template.
  virtual void CreateLightAIPhysics();
  // The path agent, when the agent has one, takes the character's position
  // and heading, steps, and hands its desired speed and turn to the entity
  // controller. False without a path agent.
  bool SteerByPathAgent(float deltaT, const Vector3& position, const Vector3& direction);

 private:
  // The graph's calls (through the function table).
  void OnDeath() override;
  void AddDamageSphere(float duration, float radius, uint32_t point) override;
  void AddDamageSphereWithAmmo(float duration, float radius, uint32_t point, uint32_t ammo) override;
  void AddNoise(uint32_t noise, uint32_t point) override;
  void AIAnimationEvent(uint32_t event) override;
  void PlaySound(uint32_t sound) override;
  void Step(uint32_t foot, uint32_t noise) override;
  void OnMoveAnimChange(uint32_t move) override;

  void CreateAgentIn(zrn::AIGroup* group);
  void SimulateFull(float deltaT);
  static void TakePoseOf(const ManVisualState& stepped, ManVisualState& current);
  // The graph's step, with its root motion taken into the state or not.
  bool StepGraph(float deltaT, ManVisualState& state, bool rootMotion);
  void SimulateRemoteCopy(float deltaT, int32_t precision);
  void EmitPendingStep();
  // The sphere's target among the hits; null when none counts.
  const LightAISphereHit* ChooseSphereTarget(const std::vector<LightAISphereHit>& hits) const;
  bool SphereReaches(const LightAIDamageSphere& sphere);
  int32_t TransferUpdate(NetworkMessageContext& context);
  int32_t TransferPosition(NetworkMessageContext& context);
  void LoadReceivedGraphState(const NetworkRawData& bytes);

  ILightAIAgent* agent_ = nullptr;
  ManVisualState ownVisualState_;
  LightAIDamageSpheres damageSpheres_;
  uint32_t moveAnimName_ = 0;
  LightAIAttackMemory attackMemory_;
  ILightAIController* controller_ = nullptr;
  float observerDistance2_ = 0.0f;
  LightAIAnimFunctions animFunctions_;
  // 0 none, 1 right foot, 2 left foot.
  uint8_t pendingStep_ = 0;
  uint32_t pendingStepNoise_ = 0;
  Vector3 lastGroundRefresh_;
  // Where the last graph record written into the character's states ended;
  // beyond it their pose buffers hold zeros. Unknown at first: all of it.
  size_t packedPoseEnd_ = ManVisualState::kPackedPoseBytes;
  std::optional<LightAIRemoteState> remoteState_;
  std::optional<LightAISentSwitch> sentSwitch_;
};

// The object when it is a light AI character, else null (also for null).
LightAI* CastToLightAICharacter(Object* object);
const LightAI* CastToLightAICharacter(const Object* object);
