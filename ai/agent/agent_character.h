#pragma once
// What an agent asks of the character it drives (an infected or an animal):
// its place and bones, whether it is dead, its simplified-simulation switch,
// the head-look fields it keeps for the agent and the entity controller's
// look and death inputs. The light AI character's adapter implements it;
// tests use a test character.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class Entity;

namespace zrn {

class EntityController;

// An attack the character can make against a target now: its kind (the
// attack's name hash), the pause before the next and where it needs to be.
struct AgentAttackChoice {
  int32_t kind = 0;
  float cooldown = 0.0f;
  Vector3 position;
};

// The movement controller's signals of a jump over a link.
inline constexpr uint32_t kAgentJumpStarted = 0x80000;
inline constexpr uint32_t kAgentJumpEnded = 0x40000;

class AgentCharacter {
 public:
  virtual ~AgentCharacter() = default;
  // The character as an entity of the world; null when it has none.
  virtual ::Entity* AsEntity() = 0;
  virtual Matrix4 Transform() const = 0;
  virtual bool IsDead() const = 0;
  // Far from players the group switches its characters to simplified
  // simulation, which skips their agents' steps.
  virtual void SetSimplifiedSimulation(bool simplified) = 0;
  virtual bool SimplifiedSimulation() const = 0;
  // The index of the bone in the character type's skeleton; -1 when absent.
  virtual int32_t BoneIndex(std::string_view boneName) const = 0;
  virtual Matrix4 BoneTransform(int32_t bone) const = 0;
  // The head-look bone and its transform, kept by the character.
  virtual void SetHeadLook(int32_t bone, const Matrix4& transform) = 0;
  // The entity controller's inputs.
  virtual void SetLookAtEntity(::Entity* entity) = 0;
  virtual void SetLookDirection(const Vector3& direction) = 0;
  virtual void StopLooking() = 0;
  virtual void SetDeath() = 0;
  // The world destroyed the character's agent (its group went); the
  // character holds it no longer.
  virtual void ForgetAgent() {}
  // The character's entity controller; null when it has none.
  virtual EntityController* Controller() const { return nullptr; }
  // A jump's start or end told to the character's movement controller.
  virtual void SignalMovement(uint32_t) {}
  // Puts the character there (a stuck character moved along its path).
  virtual void PlaceAt(const Vector3&) {}
  // Among the character's attacks, one against the target; none when no
  // attack fits (or the character has none).
  virtual std::optional<AgentAttackChoice> ChooseAttack(::Entity&) { return std::nullopt; }
  // The body goes down to crawl for good (its movement controller's
  // crawling mode).
  virtual void StartCrawling() {}
  // The terrain's or the sea's surface there, whichever is higher.
  virtual float SurfaceHeightAboveWater(float, float) const { return 0.0f; }
};

}  // namespace zrn
