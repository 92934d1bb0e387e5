#pragma once
// The AI's inputs of one light AI character's animation graph: behaviours,
// activities and the alert system set movement, turning, looking, attacks,
// hits, jumps, alert and stance here, and once a frame the controller
// writes them into the graph's named variables. The same inputs travel in
// the character's update to the clients, which animate the creature alike.
// Attacks, attack successes and hits reach the graph once and are sent once.

#include <cstdint>

#include "ai/agent/ai_entity_link.h"
#include "core/math/vector3.h"
#include "game/characters/light_ai/light_ai_brain.h"

class LightAI;
class NetworkMessageUpdateLightAI;

namespace zrn {

class AnimGraphInstance;

struct EntityJump {
  int32_t type = 0;
  // Passed through from the link; not sent.
  int32_t value2 = 0;
  float length = 0.0f;
  float height = 0.0f;
  float endOffset = 0.0f;
  bool jump = false;
};

// Wraps an angle difference into [-pi, pi] by one turn at most.
float WrapAngleDifference(float angle);
// The signed angle of the horizontal part from +z towards +x; 0 for none.
float YawOfDirection(const Vector3& direction);
// The arcsine of the normalised direction's height; 0 for none.
float PitchOfDirection(const Vector3& direction);

class EntityController final : public ILightAIController {
 public:
  explicit EntityController(LightAI& character);
  ~EntityController() override = default;
  EntityController(const EntityController&) = delete;
  EntityController& operator=(const EntityController&) = delete;

  // --- what the character calls ---
  void BindGraph(void* graphInstance) override;
  // The turn and look step, then the graph's inputs of the frame.
  void Update(float dt) override;
  // On the update record: the server writes, a client reads. A server
  // never takes a record in.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateError(const NetworkMessage& lastSent) const override;
  void SetMovement(float direction, float speed) override;
  void SetTurn(float desiredYaw, float turnRate) override;
  float Speed() const override { return speed_; }
  float TurnRate() const override { return turnRate_; }
  float TurnStep() const override { return turnStep_; }
  bool LookAtEnabled() const override { return lookAtEnabled_; }
  float LookYawDifference() const override { return lookYaw_; }
  float LookPitchDifference() const override { return lookPitch_; }
  int32_t AlertLevel() const override { return alertLevel_; }
  uint32_t BehaviourActionHash() const override { return static_cast<uint32_t>(behaviourAction_); }
  uint32_t AttackNameHash() const override { return static_cast<uint32_t>(attack_); }
  bool AttackSucceeded() const override { return attackSuccess_; }
  bool Jumping() const override { return jump_.jump; }
  float JumpValue() const override { return static_cast<float>(jump_.value2); }
  bool Dead() const override { return death_; }
  uint32_t StanceHash() const override { return static_cast<uint32_t>(stance_); }

  // --- what the AI sets ---
  void StopMovement() { speed_ = 0.0f; }
  void SetLookDirection(const Vector3& direction);
  void SetLookAtEntity(::Entity* entity);
  void StopLooking();
  void SetAttack(int32_t kind);
  void SetAttackSuccess(bool success);
  void SetHitDelta(float value);
  void SetStance(int32_t nameHash) { stance_ = nameHash; }
  // A new draw of 0 .. 98 for the graph's variations.
  void NewRandomValue();
  void SetAlertLevel(int32_t level);
  void SetAlertInLevel(float fraction);
  void SetBehaviourAction(int32_t action);
  void SetGraze(bool graze);
  void SetLookAround(bool lookAround);
  void SetJump(const EntityJump& jump);
  void ClearJump();
  void SetDeath();

  float HeadingError() const { return headingError_; }
  float MovementDirection() const { return movementDirection_; }
  float TargetYaw() const { return targetYaw_; }
  int32_t Attack() const { return attack_; }
  float HitDelta() const { return hitDelta_; }
  int32_t RandomValue() const { return randomValue_; }
  float AlertInLevel() const { return alertInLevel_; }
  const EntityJump& Jump() const { return jump_; }
  ::Entity* LookAtEntity() const { return lookAtEntity_.Get(); }
  LightAI& Character() const { return character_; }
  AnimGraphInstance* Graph() const { return graph_; }

 private:
  void WriteFloat(int32_t nameId, float value) const;
  void WriteInt(int32_t nameId, int32_t value) const;
  void WriteBool(int32_t nameId, bool value) const;
  void WriteToGraph(float dt);
  // The direction looked along, not normalised; false when there is none.
  bool LookVector(Vector3& vector) const;
  void WriteRecord(NetworkMessageUpdateLightAI& record);
  void ReadRecord(const NetworkMessageUpdateLightAI& record);
  // Whether the character's type knows the attack or the stance of a
  // received record.
  bool KnownAttack(int32_t nameHash) const;
  static bool KnownStance(int32_t nameHash);

  LightAI& character_;
  AnimGraphInstance* graph_ = nullptr;
  AIEntityLink lookAtEntity_;
  float speed_ = 0.0f;
  float movementDirection_ = 0.0f;
  float turnStep_ = 0.0f;
  float headingError_ = 0.0f;
  float targetYaw_ = 0.0f;
  float turnRate_ = 0.0f;
  float lookYaw_ = 0.0f;
  float lookPitch_ = 0.0f;
  float alertInLevel_ = 0.0f;
  Vector3 lookDirection_;
  Vector3 headOffset_;
  bool lookAtEnabled_ = false;
  bool lookWasEnabled_ = false;
  bool lookAround_ = false;
  bool graze_ = false;
  bool death_ = false;
  int32_t alertLevel_ = 1;
  int32_t behaviourAction_ = -1;
  int32_t stance_ = 0;
  int32_t randomValue_ = 0;
  int32_t attack_ = 0;
  int32_t attackSent_ = 0;
  bool attackSuccess_ = false;
  bool attackSuccessSent_ = false;
  float hitDelta_ = 0.0f;
  float hitDeltaSent_ = 0.0f;
  EntityJump jump_;
};

}  // namespace zrn
