/*
 * Adapts a light AI character to what its agent asks of it. Questions about place, death and bones
 * are answered by the character itself, look and death requests go on to the entity controller,
 * and movement signals go to the character's physics controller. Either controller may be null,
 * and requests meant for it are then dropped without a report. The head look is only stored here
 * for others to read.
 */
#include "ai/agent/light_ai_agent_character.h"

#include "ai/agent/entity_controller.h"
#include "core/name_hash_crc.h"
#include "core/random/random_generator.h"
#include "game/characters/light_ai/light_ai.h"
#include "landscape/landscape.h"
#include "src/physics/physics_character_ctrl.h"

namespace zrn {
namespace light_ai_agent_character {

// The movement controller's mode of a crawling body.
constexpr int32_t kCrawlingMode = 1;

}  // namespace light_ai_agent_character

LightAIAgentCharacter::LightAIAgentCharacter(LightAI& character, EntityController* controller)
    : character_(character), controller_(controller), headLookTransform_(kIdentityMatrix4) {}

::Entity* LightAIAgentCharacter::AsEntity() { return &character_; }

Matrix4 LightAIAgentCharacter::Transform() const { return character_.GetTransform(); }

bool LightAIAgentCharacter::IsDead() const { return !character_.IsAlive(); }

// An empty name gives -1, the same value that stands for no head look bone. The name is copied
// into a std::string because a string_view need not end in a null, which the hash of a C string
// relies on.
int32_t LightAIAgentCharacter::BoneIndex(std::string_view boneName) const {
  if (boneName.empty()) return -1;
  return character_.FindPointIndex(CalcNameHash(std::string(boneName).c_str()));
}

Matrix4 LightAIAgentCharacter::BoneTransform(int32_t bone) const { return character_.GetBoneTransform(bone); }

void LightAIAgentCharacter::SetHeadLook(int32_t bone, const Matrix4& transform) {
  headLookBone_ = bone;
  headLookTransform_ = transform;
}

void LightAIAgentCharacter::SetLookAtEntity(::Entity* entity) {
  if (controller_ != nullptr) controller_->SetLookAtEntity(entity);
}

void LightAIAgentCharacter::SetLookDirection(const Vector3& direction) {
  if (controller_ != nullptr) controller_->SetLookDirection(direction);
}

void LightAIAgentCharacter::StopLooking() {
  if (controller_ != nullptr) controller_->StopLooking();
}

void LightAIAgentCharacter::SetDeath() {
  if (controller_ != nullptr) controller_->SetDeath();
}

void LightAIAgentCharacter::SignalMovement(uint32_t flag) {
  if (character_.characterController != nullptr) character_.characterController->SetControlFlags(flag, true);
}

void LightAIAgentCharacter::PlaceAt(const Vector3& point) {
  // Starting from the current transform keeps the orientation; only the position is replaced.
  Matrix4 transform = character_.GetTransform();
  transform.position = point;
  if (character_.characterController != nullptr) character_.characterController->SetPosition(point);
  character_.Move(transform);
}

std::optional<AgentAttackChoice> LightAIAgentCharacter::ChooseAttack(::Entity& target) {
  // The random number is drawn before the call, so one is used up even when no attack is found.
  const LightAIAttackChoice choice = character_.ChooseAttack(&target, RandomFloat());
  if (!choice.found) return std::nullopt;
  return AgentAttackChoice{static_cast<int32_t>(choice.attackName), choice.cooldown, choice.targetPoint};
}

void LightAIAgentCharacter::StartCrawling() {
  if (character_.characterController != nullptr) {
    character_.characterController->SetMode(light_ai_agent_character::kCrawlingMode);
  }
}

float LightAIAgentCharacter::SurfaceHeightAboveWater(float x, float z) const {
  const Landscape* const landscape = CurrentLandscape();
  // With no landscape the answer is 0, which a caller can't tell from a surface at height 0.
  return landscape != nullptr ? landscape->SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr) : 0.0f;
}

}  // namespace zrn
