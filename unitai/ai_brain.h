#pragma once
// The AI unit paired for life with a person: what the unit is doing (its
// unit state, planning and move modes, combat mode, life state), the
// vehicle it sits in, its voice, the features switched off for it and up
// to three state machines (formation, reaction, conversation). Vehicles
// ask it to get in, leave and get out; scripts and weapons read its sides,
// skill and abilities. The person owns its brain; the brain only links
// back to the person, and never owns the vehicle.
//
// The agent (ai_agent.h) is the only concrete kind.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "config/fsm.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "entities/person_brain.h"
#include "objects/object_link.h"
#include "unitai/fsm/brain_machine.h"
#include "unitai/radio/basic_speaker.h"
#include "unitai/kb/unit_conversation.h"
#include "unitai/radio/radio_channel.h"
#include "unitai/unit_states.h"

class AIAgent;
class AITeamMember;
class AIUnitInfo;
class ParamArchive;
class Person;
class Transport;
class Turret;
struct GetInTransform;

// Where a unit getting into a vehicle walks to and the way it faces
// there; no vehicle before the first plan.
struct GetInApproach {
  ObjectLink vehicle;
  Vector3 position{0.0f, 0.0f, 0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};
};

// The features a script may switch off for a unit ("disableAI").
enum DisabledAIFlag : int32_t {
  kDisabledTarget = 1,
  kDisabledMove = 2,
  kDisabledAutoTarget = 4,
  kDisabledAnim = 8,
  kDisabledFSM = 64,
};

// Makes a brain's state machine by its configured name (a configuration
// class of state machines, else a state-machine file); null for a name
// that names none. Until the state-machine layer installs one, no brain
// has a state machine.
using BrainFSMMaker = std::unique_ptr<FSM> (*)(const RString& name, AIBrain& brain);
BrainFSMMaker InstallBrainFSMMaker(BrainFSMMaker maker);

// Makes the parachute vehicle of a class for a unit let out in flight, in
// the world at the placement; null when the world makes none (the unit
// then falls freely). Until the world installs one, none is made.
using ParachuteMaker = Transport* (*)(const char* className, const Matrix4& placement);
ParachuteMaker InstallParachuteMaker(ParachuteMaker maker);

// The parachute class a unit of the side gets.
const char* ParachuteClassForSide(UnitSide side);

// The skill a player has, and the lower bound of every ability.
inline constexpr float kPlayerSkill = 1.0f;
inline constexpr float kSmallestAbility = 1.1754944e-38f;
// The skill value of the person mapped to the ability curve's input:
// 0 below 0, 3t up to 0.2, 0.6 + 0.5 (t - 0.2) up to 1, then 1.
float SkillToCurveInput(float skill);
// The configured ability curve of a skill kind at the input, raised to the
// smallest normal float. A kind without a curve answers the input.
float AbilityFromCurve(int32_t skillKind, float input);

class AIBrain : public PersonBrain {
 public:
  explicit AIBrain(Person* person);
  ~AIBrain() override;
  AIBrain(const AIBrain&) = delete;
  AIBrain& operator=(const AIBrain&) = delete;

  AIBrain* Unit() override { return this; }
  const AIBrain* Unit() const override { return this; }

  // --- kinds ---
  virtual AITeamMember* GetTeamMember() { return nullptr; }
  virtual AIAgent* GetAgent() { return nullptr; }
  virtual const char* GetAgentType() const = 0;
  // "<No person>" without a person, else the kind's own name.
  virtual RString GetDebugName() const;

  // --- person and vehicle ---
  Person* GetPerson() const { return person_; }
  // Relinks the unit and makes its formation machine from the new
  // person's type.
  void SetPerson(Person* person);
  Transport* GetVehicleIn() const;
  // The vehicle when the link is live, else the person.
  Object* GetVehicleOrPerson() const;
  void SetVehicleIn(Transport* vehicle);
  bool IsVehicleDriver() const;

  // --- players ---
  bool IsLocalPlayer() const;
  bool IsAnyPlayer() const;

  // --- sides ---
  virtual UnitSide GetSide() const = 0;
  virtual bool IsEnemy(UnitSide side) const = 0;
  virtual bool IsFriendly(UnitSide side) const = 0;
  virtual bool IsNeutral(UnitSide side) const = 0;
  virtual uint64_t GetUnitKey() const = 0;

  // --- states ---
  int32_t GetLifeState() const { return lifeState; }
  // A dead unit forgets what it was told.
  void SetLifeState(int32_t state) override {
    lifeState = state;
    if (state == 1) conversation_.ClearTalkEvents();
  }
  // ALIVE, ASLEEP and UNCONSCIOUS units can still act; DEAD ones cannot.
  bool CanAct() const;
  UnitState GetState() const { return state_; }
  // False only for a unit on foot in CARGO asked for another state without
  // force; see the rules in the source.
  bool SetState(UnitState state, bool force);
  virtual bool IsInCargo() const = 0;
  virtual void SetInCargo(bool inCargo) = 0;
  PlanningMode GetPlanningMode() const { return planningMode_; }
  void SetPlanningMode(PlanningMode mode) { planningMode_ = mode; }
  bool CompletedReceived() const { return completedReceived_; }
  UnitMoveMode GetMoveMode() const { return mode_; }
  void SetMoveMode(UnitMoveMode mode) { mode_ = mode; }
  int32_t GetCombatMode() const { return semaphore_; }
  void SetCombatMode(int32_t mode) { semaphore_ = mode; }
  int32_t GetDisabledAI() const { return disabledAI_; }
  // Sets (or clears) the bit a section name names; an unknown name changes
  // nothing and answers false.
  bool SetDisabledAIByName(const char* section, bool disabled);
  bool IsLocal() const { return local_; }
  void SetLocal(bool local) { local_ = local; }
  // The speed a script forces on the unit's moves, m/s; negative for none.
  float GetForcedSpeed() const { return forcedSpeed_; }
  void SetForcedSpeed(float speed) { forcedSpeed_ = speed; }
  // The world directions the unit watches with its body and with its
  // head; the zero vector is none. Kept (and saved) for the vehicles and
  // the body's looks, which read them.
  const Vector3& GetWatchDirection() const { return watchDirection_; }
  const Vector3& GetWatchDirectionHead() const { return watchDirectionHead_; }
  void SetWatchDirections(const Vector3& body, const Vector3& head) {
    watchDirection_ = body;
    watchDirectionHead_ = head;
  }

  // --- unit position (the person's; 3 "Auto" without one) ---
  int32_t GetUnitPos() const;
  // The position a script sets ("setUnitPos") and the weaker one a
  // machine sets ("setUnitPosWeak"); nothing without a character.
  void SetUnitPos(int32_t position);
  void SetUnitPosWeak(int32_t position);

  // --- skill and ability ---
  float GetAbility(int32_t skillKind) const;
  float GetInvAbility(int32_t skillKind) const { return 1.0f / GetAbility(skillKind); }
  float GetSkill() const;
  void SetSkill(float value);

  // --- vehicles ---
  // Kind 1 or 2 the driver's seat, 4 the turret, any other a cargo seat.
  bool GetInVehicle(Transport* vehicle, int32_t kind, Turret* turret, int32_t cargoIndex);
  // Plans the approach of a unit getting into the vehicle: to where the
  // get-in move, starting at the offset from the person (model space),
  // brings it onto the entry point, facing the entry as a person standing
  // there does. The last plan holds until the next.
  void PlanGetIn(Transport& vehicle, const Vector3& moveOffset, const GetInTransform& entry);
  const GetInApproach& GetInPlan() const { return getInPlan_; }
  bool LeaveVehicle(bool driverFlag, bool parachute);
  void GetOutOfVehicle(Transport& vehicle, bool driverFlag, bool parachute, const Vector3& offset);
  bool HasVehicleControl() const;
  // Moves the person to a point given in a frame (facing the direction,
  // upright), 0.4 m lower and set on the walkable surface found from half
  // a metre above it: where a get-out action puts a unit. Answers the
  // unit of the World's camera, which a server has none of (null).
  AIBrain* PlacePersonAt(const Vector3& localPoint, const Vector3& framePosition, const Vector3& frameDirection);

  // --- voice and identity ---
  void SetSpeaker(const RString& voiceType, float speakerPitch);
  void ApplyIdentity(const AIUnitInfo& identity);
  bool IdentityPending() const { return identityPending_; }
  // The voice the unit speaks with, made from its speaker on first use.
  const UnitSpeaker& GetRadioSpeaker() const;

  // --- radio ---
  // The channel a conversation message to the receiver goes on: a chosen
  // one (0 global, 1 vehicle, 5 direct, 6 to 15 custom) when it carries
  // both, else the rules of SelectTalkChannel; null when none does.
  RadioChannel* GetTalkChannel(const AIBrain& receiver, int32_t choice);
  RadioChannel* SelectTalkChannel(const AIBrain& receiver, bool explicitChoice, int32_t choice);
  // Queues the message for a living receiver on the channel chosen; a
  // dead or missing receiver, or a sender that cannot talk, gets none.
  void SendTalk(AIBrain* receiver, const Ref<KBMessageInfo>& message, bool explicitChoice,
                int32_t choice);
  // The person's direct speaking channel, made on first use.
  RadioChannel& DirectChannel();
  // The same when it was made; null before.
  RadioChannel* FindDirectChannel() const { return directChannel_.Get(); }
  void SimulateRadio(float deltaT) override;
  // The direct channel's "audible", "actualMsg" and "messageQueue"; a
  // unit that never spoke saves nothing, and a save that holds messages
  // makes the channel.
  LSError SerializeRadio(ParamArchive& archive) override;
  // One step of each of the unit's machines, then of the team member's
  // tasks, for a unit that can act, is no player's and has not had its
  // machines switched off ("FSM"). An ended formation machine starts over
  // at its next step; an ended reaction or conversation machine is
  // released, and with the conversation machine the unit stops counting
  // itself a listener.
  void SimulateStateMachines() override;

  // --- conversations ---
  UnitConversation& Conversation() { return conversation_; }
  const UnitConversation& Conversation() const { return conversation_; }
  // The unit's own knowledge base, else its person type's; null for none.
  const KBCenter* GetKBCenter() const { return conversation_.GetKBCenter(person_); }
  // The bases a lookup in GetKBCenter continues in.
  std::vector<const KBCenter*> KBParentList() const { return conversation_.Parents(person_); }
  // Adds the topic to the unit's own base (made on first use).
  void AddKBTopic(const Ref<KBTopic>& topic) { conversation_.AddTopic(topic); }

  // --- state machines ---
  FSM* GetFormationFSM() const { return formationMachine_.Get(); }
  FSM* GetReactionFSM() const { return reactionMachine_.Get(); }
  FSM* GetConversationFSM() const { return conversationMachine_.Get(); }

  // --- diagnostics ---
  // "Unit %s (0x%x) - network ID %d:%d" to the report log.
  void LogUnit() const;
  // True while the person link is live; else the unit line and " - no
  // person" to the report log.
  bool CheckPerson() const;

  // --- saved state ---
  LSError Serialize(ParamArchive& archive) override;
  bool RefusedOnLoad() const override { return refusedOnLoad_; }

 protected:
  // The brain's own keys: "agentType" ... "conversationFSM".
  LSError SerializeBrain(ParamArchive& archive);
  void SetRefusedOnLoad() { refusedOnLoad_ = true; }

 private:
  void MakeFormationFSM();
  void PassStateToCrew(Transport& vehicle, UnitState state);
  void GetOutOfSeat(Transport& vehicle, bool driverFlag, const Vector3& offset);
  void EnterParachute(Transport& vehicle, const Vector3& personSpeed);
  LSError SerializeInfo(ParamArchive& archive);
  LSError SerializeFormationFSM(ParamArchive& archive);
  // "reactionFSM" and "conversationFSM": a loaded conversation machine
  // counts the unit a listener.
  LSError SerializeOwnedFSMs(ParamArchive& archive);

  Person* person_ = nullptr;
  ObjectLink vehicle_;
  bool local_ = true;
  int32_t disabledAI_ = 0;
  float forcedSpeed_ = -1.0f;
  int32_t semaphore_ = kCombatModeYellow;
  // Declared in this order so that they are released conversation
  // first, formation last.
  BrainMachine formationMachine_;
  BrainMachine reactionMachine_;
  BrainMachine conversationMachine_;
  Vector3 watchDirectionHead_{0.0f, 0.0f, 0.0f};
  Vector3 watchDirection_{0.0f, 0.0f, 0.0f};
  bool completedReceived_ = false;
  UnitState state_ = UnitState::Wait;
  PlanningMode planningMode_ = PlanningMode::DoNotPlan;
  UnitMoveMode mode_ = UnitMoveMode::Normal;
  int32_t iter_ = 0;
  Time delay_;
  ObjectLink house_;
  GetInApproach getInPlan_;
  int32_t housePos_ = -1;
  bool identityPending_ = true;
  bool refusedOnLoad_ = false;
  mutable std::optional<UnitSpeaker> radioSpeaker_;
  Ref<RadioChannel> directChannel_;
  UnitConversation conversation_;
};
