/*
 * Holds the steering state of one light AI character and carries it to the animation graph and
 * over the network. Setters store what the behaviours want, and some write it to the graph at
 * once. Update then works out the heading error, the turn step and the look angles from the
 * character's transform, and writes the rest. One-time events are kept twice, because the graph
 * and the network record each consume their own copy at their own moment. On a client, received
 * records go through the same fields and setters, so Update serves both sides.
 */
#include "ai/agent/entity_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/agent/ai_class_registry.h"
#include "ai/agent/ai_names.h"
#include "animation/compiled/anim_graph_instance.h"
#include "core/math/scalar.h"
#include "core/random/random_generator.h"
#include "entities/entity_messages.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "objects/object_network.h"

namespace zrn {

namespace {

// The graph variables the AI names only here.
struct EventVariableIds {
  int32_t death = AINameId("death");
  int32_t attack = AINameId("attack");
  int32_t attackSuccess = AINameId("attackSuccess");
  int32_t hitDelta = AINameId("hitDelta");
  int32_t randomValue = AINameId("randomValue");
  int32_t stance = AINameId("stance");
};

// The ids are worked out on the first call and then shared by all controllers.
const EventVariableIds& EventVariables() {
  static const EventVariableIds ids;
  return ids;
}

// A look this small has come to rest.
constexpr float kLookRest = 0.1f;

}  // namespace

// One turn is enough for the difference of two angles that each lie within plus or minus pi. A
// target of 3.0 and a yaw of -3.0 differ by 6.0, which becomes about -0.28, the short way round.
// Input beyond three pi would still be out of range afterwards.
float WrapAngleDifference(float angle) {
  if (angle > kPi) return angle - 2.0f * kPi;
  if (angle < -kPi) return angle + 2.0f * kPi;
  return angle;
}

// Zero yaw points along +z and a quarter turn along +x. A vertical or zero direction has no yaw
// and gives 0; without the test, atan2 could answer pi for a negative zero z.
float YawOfDirection(const Vector3& direction) {
  if (direction.x == 0.0f && direction.z == 0.0f) return 0.0f;
  return std::atan2(direction.x, direction.z);
}

// Rounding can push the ratio just past 1, where asin gives NaN, hence the clamp. The negated
// length test also catches a NaN length.
float PitchOfDirection(const Vector3& direction) {
  const float length = direction.Size();
  if (!(length > std::numeric_limits<float>::min())) return 0.0f;
  return std::asin(std::clamp(direction.y / length, -1.0f, 1.0f));
}

EntityController::EntityController(LightAI& character) : character_(character) {}

void EntityController::BindGraph(void* graphInstance) {
  // The character hands its own graph instance, of this type.
  graph_ = static_cast<AnimGraphInstance*>(graphInstance);
}

// The variable is looked up by name id on each write, and a graph that lacks it is skipped
// silently. Without a bound graph nothing is written, though the setters have already stored their
// values. The two writers below work the same way.
void EntityController::WriteFloat(int32_t nameId, float value) const {
  if (graph_ == nullptr) return;
  const int32_t index = graph_->Values().FindVariable(static_cast<uint32_t>(nameId));
  if (index >= 0) graph_->SetFloat(index, value);
}

void EntityController::WriteInt(int32_t nameId, int32_t value) const {
  if (graph_ == nullptr) return;
  const int32_t index = graph_->Values().FindVariable(static_cast<uint32_t>(nameId));
  if (index >= 0) graph_->SetInt(index, value);
}

void EntityController::WriteBool(int32_t nameId, bool value) const {
  if (graph_ == nullptr) return;
  const int32_t index = graph_->Values().FindVariable(static_cast<uint32_t>(nameId));
  if (index >= 0) graph_->SetBool(index, value);
}

// The direction reaches the graph at once, while the speed waits for the next Update.
void EntityController::SetMovement(float direction, float speed) {
  movementDirection_ = direction;
  speed_ = speed;
  WriteFloat(TheAINames().graphVariables.movementDirection, direction);
}

// Only stores the wish. Update turns it into a step, taking the rate in radians per second and
// ignoring its sign.
void EntityController::SetTurn(float desiredYaw, float turnRate) {
  targetYaw_ = desiredYaw;
  turnRate_ = turnRate;
}

void EntityController::SetLookDirection(const Vector3& direction) {
  lookAtEntity_.Reset();
  lookDirection_ = direction;
  lookAtEnabled_ = true;
}

// While the link yields an entity, it takes precedence over the stored look direction, which
// remains as the fallback.
void EntityController::SetLookAtEntity(::Entity* entity) {
  if (!lookAtEntity_.Holds(entity)) lookAtEntity_.Set(entity);
  lookAtEnabled_ = true;
}

// The look angles are left alone here, so that Update can ease them back instead of the head
// jumping.
void EntityController::StopLooking() {
  lookAtEnabled_ = false;
  lookAtEntity_.Reset();
}

// One copy waits for the graph and the other for the next record, and each is cleared by its own
// consumer. A new attack also drops the success of the previous one, so SetAttackSuccess has to
// follow this call. Of two attacks set between two records, only the later is sent.
void EntityController::SetAttack(int32_t kind) {
  attack_ = attackSent_ = kind;
  attackSuccess_ = attackSuccessSent_ = false;
}

void EntityController::SetAttackSuccess(bool success) { attackSuccess_ = attackSuccessSent_ = success; }

void EntityController::SetHitDelta(float value) { hitDelta_ = hitDeltaSent_ = value; }

// Gives 0 to 98, the range ReadRecord also enforces. A random 0.5 gives 49, and the clamp turns a
// possible 99 into 98.
void EntityController::NewRandomValue() {
  randomValue_ = std::clamp(static_cast<int32_t>(RandomFloat() * 99.0f), 0, 98);
}

void EntityController::SetAlertLevel(int32_t level) {
  alertLevel_ = level;
  WriteInt(TheAINames().graphVariables.alertLevel, level);
}

void EntityController::SetAlertInLevel(float fraction) {
  alertInLevel_ = fraction;
  WriteFloat(TheAINames().graphVariables.alertInLevel, fraction);
}

void EntityController::SetBehaviourAction(int32_t action) {
  behaviourAction_ = action;
  WriteInt(TheAINames().graphVariables.behaviourAction, action);
}

void EntityController::SetGraze(bool graze) {
  graze_ = graze;
  WriteBool(TheAINames().graphVariables.graze, graze);
}

void EntityController::SetLookAround(bool lookAround) {
  lookAround_ = lookAround;
  WriteBool(TheAINames().graphVariables.lookAround, lookAround);
}

// value2 is stored but goes neither to the graph nor into the record.
void EntityController::SetJump(const EntityJump& jump) {
  jump_ = jump;
  const AIGraphVariableIds& ids = TheAINames().graphVariables;
  WriteInt(ids.jumpType, jump.type);
  WriteFloat(ids.jumpLength, jump.length);
  WriteFloat(ids.jumpHeight, jump.height);
  WriteFloat(ids.jumpEndOffset, jump.endOffset);
  WriteBool(ids.jump, jump.jump);
}

// Only the flag falls. The type and measures of the last jump stay stored, and records still carry
// them.
void EntityController::ClearJump() {
  jump_.jump = false;
  WriteBool(TheAINames().graphVariables.jump, false);
}

void EntityController::SetDeath() {
  death_ = true;
  WriteBool(EventVariables().death, true);
}

// Gives the unit vector to look along. False means there is no usable direction, and then the
// vector is not normalized and must not be used.
bool EntityController::LookVector(Vector3& vector) const {
  vector = lookDirection_;
  ::Entity* const target = lookAtEntity_.Get();
  if (target != nullptr) {
    const Matrix4 own = character_.GetTransform();
    vector = target->GetTransform().position - own.position;
    if (target->IsKindOf(NetworkObjectKind::Man)) {
      const Man& person = static_cast<const Man&>(*target);
      // For a person the line runs from the character's head to the aim point, with the head
      // offset rotated into the world first. Other entities are looked at from origin to origin.
      vector = person.AimPoint(person.GetTransform()) - (own.position + own.orientation * headOffset_);
    }
  }
  const float length = vector.Size();
  if (!(length > std::numeric_limits<float>::min()) || !std::isfinite(length)) return false;
  vector = vector * (1.0f / length);
  return true;
}

// Call once per frame, after the setters. The graph write comes last because it reads the heading
// error and look angles computed here.
void EntityController::Update(float dt) {
  const Matrix4 transform = character_.GetTransform();
  const Vector3 facing = transform.orientation.Direction();
  const float yaw = YawOfDirection(facing);
  const float pitch = PitchOfDirection(facing);
  headingError_ = WrapAngleDifference(targetYaw_ - yaw);
  // With a rate of 2 and dt of 0.1 the body may turn 0.2, so an error of 1.0 gives a step of 0.2.
  // A zero, negative or non-finite dt allows no turn. The absolute rate keeps the clamp's lower
  // bound below its upper one, as std::clamp requires.
  const float allowed = std::isfinite(dt) && dt > 0.0f ? dt * std::abs(turnRate_) : 0.0f;
  turnStep_ = std::clamp(headingError_, -allowed, allowed);

  if (!lookAtEnabled_) {
    // A look that stopped comes back to rest by halves, then snaps.
    if (lookWasEnabled_ && lookYaw_ + lookPitch_ <= kLookRest) {
      lookYaw_ = lookPitch_ = 0.0f;
      lookWasEnabled_ = false;
    }
    if (lookYaw_ > kLookRest) {
      lookYaw_ *= 0.5f;
      lookPitch_ *= 0.5f;
    }
  } else {
    Vector3 look;
    // Angles are relative to the character's facing, so straight ahead is zero for both. When no
    // direction can be found, the last angles stay.
    if (LookVector(look)) {
      lookYaw_ = WrapAngleDifference(YawOfDirection(look) - yaw);
      lookPitch_ = WrapAngleDifference(PitchOfDirection(look) - pitch);
    }
    lookWasEnabled_ = lookAtEnabled_;
  }
  WriteToGraph(dt);
}

void EntityController::WriteToGraph(float dt) {
  // Leaving here keeps pending events, so they are shown once a graph is bound.
  if (graph_ == nullptr) return;
  const AIGraphVariableIds& ids = TheAINames().graphVariables;
  const EventVariableIds& events = EventVariables();
  WriteFloat(ids.turn, headingError_);
  // The speed that would close the whole error in this frame, held to the turn rate. An error of
  // 0.3 over 0.1 seconds asks for 3, and a rate of 2 limits it to 2, which matches the turn step.
  const float turnSpeed = std::isfinite(dt) && dt > 0.0f ? headingError_ / dt : 0.0f;
  const float limit = std::abs(turnRate_);
  WriteFloat(ids.turnSpeed, std::clamp(turnSpeed, -limit, limit));
  WriteFloat(ids.speed, speed_);
  WriteBool(ids.lookAtEnabled, lookAtEnabled_);
  WriteFloat(ids.lookXAngle, lookYaw_);
  WriteFloat(ids.lookYAngle, lookPitch_);
  WriteInt(events.randomValue, randomValue_);
  // Zero means no attack is pending. Clearing after the write keeps the same attack from being
  // written again next frame.
  if (attack_ != 0) {
    WriteInt(events.attack, attack_);
    attack_ = 0;
  }
  if (attackSuccess_) {
    WriteBool(events.attackSuccess, true);
    attackSuccess_ = false;
  }
  if (hitDelta_ > 0.0f) {
    WriteFloat(events.hitDelta, hitDelta_);
    hitDelta_ = 0.0f;
  }
  WriteInt(events.stance, stance_);
}

// Messages of another class, and records of another type, are answered with ok and change nothing.
int32_t EntityController::TransferMsg(NetworkMessageContext& context) {
  if (context.MessageClass() != NMCUpdateGeneric) return kNetworkTransferOk;
  auto* const record = AsRecord<NetworkMessageUpdateLightAI>(context.Record());
  if (record == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    WriteRecord(*record);
    return kNetworkTransferOk;
  }
  // The infected is the server's: nothing a client sends steers it.
  if (CurrentObjectNetwork().IsServer()) return kNetworkTransferRefused;
  ReadRecord(*record);
  return kNetworkTransferOk;
}

// Uses the copies kept for sending, since the graph may already have consumed its own. Writing a
// record therefore changes the controller, and the clearing must stay after the copying.
void EntityController::WriteRecord(NetworkMessageUpdateLightAI& record) {
  record.speed = speed_;
  record.dir = movementDirection_;
  record.dstYaw = targetYaw_;
  record.turnSpeed = turnRate_;
  record.lookAtEnabled = lookAtEnabled_;
  record.lookYawDiff = lookYaw_;
  record.lookPitchDiff = lookPitch_;
  record.hitDelta = hitDeltaSent_;
  record.attackSuccess = attackSuccessSent_;
  record.attackNameCrc = attackSent_;
  record.stanceNameCrc = stance_;
  record.randomValue = randomValue_;
  record.jump = jump_.jump;
  record.lookAround = lookAround_;
  record.graze = graze_;
  record.dead = death_;
  record.alertLevel = alertLevel_;
  record.alertInLevel = alertInLevel_;
  record.behaviourAction = behaviourAction_;
  record.jumpTypeCrc = jump_.type;
  record.jumpLength = jump_.length;
  record.jumpHeight = jump_.height;
  record.jumpOffsetHeight = jump_.endOffset;
  // Each event goes out once.
  hitDeltaSent_ = 0.0f;
  attackSent_ = 0;
  attackSuccessSent_ = false;
}

// Accepts a received attack only if the character's type lists it among its attack actions.
// ReadRecord drops others.
bool EntityController::KnownAttack(int32_t nameHash) const {
  const AutoArray<LightAIAttackAction>& actions = character_.LightType().attackActions;
  for (int32_t i = 0; i < actions.Size(); ++i) {
    if (static_cast<int32_t>(actions[i].attackName) == nameHash) return true;
  }
  return false;
}

bool EntityController::KnownStance(int32_t nameHash) {
  const AIStanceIds& stances = TheAINames().stances;
  return nameHash == 0 || nameHash == stances.crawl || nameHash == stances.erect;
}

namespace {

// Keeps NaN and infinity from a record out of the angles and speeds, where they would spread
// through every later calculation.
float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

// Received events go only into the copies meant for the graph, never into those kept for sending.
void EntityController::ReadRecord(const NetworkMessageUpdateLightAI& record) {
  lookAtEnabled_ = record.lookAtEnabled;
  lookYaw_ = FiniteOr(record.lookYawDiff, 0.0f);
  lookPitch_ = FiniteOr(record.lookPitchDiff, 0.0f);
  randomValue_ = std::clamp(record.randomValue, 0, 98);
  if (KnownStance(record.stanceNameCrc) && record.stanceNameCrc != stance_) {
    // The body takes the new stance's shape; the first stance set is the
    // one it was made with.
    if (stance_ != 0) character_.SetControllerUpOption(character_.LightType().useChangableUp);
    stance_ = record.stanceNameCrc;
  }
  // A local event not yet shown stays.
  if (hitDelta_ <= 0.0f && std::isfinite(record.hitDelta)) hitDelta_ = record.hitDelta;
  if (attack_ == 0 && record.attackNameCrc != 0 && KnownAttack(record.attackNameCrc)) attack_ = record.attackNameCrc;
  if (!attackSuccess_) attackSuccess_ = record.attackSuccess;
  // Death is only ever raised here; a later record without the flag does not take it back.
  if (record.dead && !death_) SetDeath();
  // Acts only when the flag changes, so repeated records do not rewrite the measures of a jump
  // already under way.
  if (record.jump != jump_.jump) {
    if (record.jump) {
      EntityJump jump;
      jump.type = record.jumpTypeCrc;
      // The record does not carry this value, so the local one is kept.
      jump.value2 = jump_.value2;
      jump.length = FiniteOr(record.jumpLength, 0.0f);
      jump.height = FiniteOr(record.jumpHeight, 0.0f);
      jump.endOffset = FiniteOr(record.jumpOffsetHeight, 0.0f);
      jump.jump = true;
      SetJump(jump);
    } else {
      ClearJump();
    }
  }
  if (record.lookAround != lookAround_) SetLookAround(record.lookAround);
  if (record.graze != graze_) SetGraze(record.graze);
  SetAlertLevel(record.alertLevel);
  SetAlertInLevel(FiniteOr(record.alertInLevel, 0.0f));
  SetBehaviourAction(record.behaviourAction);
  SetMovement(FiniteOr(record.dir, 0.0f), FiniteOr(record.speed, 0.0f));
  // A bad yaw keeps the present target instead of swinging the body toward 0, and a bad rate stops
  // the turn.
  SetTurn(FiniteOr(record.dstYaw, targetYaw_), FiniteOr(record.turnSpeed, 0.0f));
}

// Sums how far the present state has moved from the last record sent. A speed changed from 2.0 to
// 2.5 adds 0.5, and a look switched on adds 10, giving 10.5 together. A record of another type
// gives 0.
float EntityController::CalculateError(const NetworkMessage& lastSent) const {
  const auto* const record = AsRecord<NetworkMessageUpdateLightAI>(&lastSent);
  if (record == nullptr) return 0.0f;
  float error = std::abs(record->speed - speed_) + std::abs(record->dir - movementDirection_) +
                std::abs(record->dstYaw - targetYaw_) + std::abs(record->turnSpeed - turnRate_) +
                std::abs(record->lookYawDiff - lookYaw_) + std::abs(record->lookPitchDiff - lookPitch_) +
                std::abs(record->alertInLevel - alertInLevel_) +
                static_cast<float>(std::abs(record->alertLevel - alertLevel_)) +
                static_cast<float>(std::abs(record->behaviourAction - behaviourAction_));
  if (record->lookAtEnabled != lookAtEnabled_) error += 10.0f;
  // Events are compared through their copies for sending. Those are cleared once sent, so a record
  // that carried an attack differs by 1 from the state right after it.
  error += std::abs(record->hitDelta - hitDeltaSent_);
  if (record->attackNameCrc != attackSent_) error += 1.0f;
  if (record->stanceNameCrc != stance_) error += 1.0f;
  // The whole difference counts, so a new random value of 60 after 10 adds 50.
  error += static_cast<float>(std::abs(record->randomValue - randomValue_));
  if (record->jump != jump_.jump) error += 10.0f;
  return error;
}

}  // namespace zrn
