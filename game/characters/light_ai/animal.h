#pragma once
// The animals: light AI characters whose type may name an animation
// system of the newer generation ("ZRNAnimSys") and the settings of the
// command controller that drives it ("CommandInputController").

#include <memory>
#include <vector>

#include "game/characters/animphys/anim_phys_agent_type.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/light_ai/light_ai_type.h"

// What "CommandInputController" sets of an animal's command controller.
struct AnimalCommandConfig {
  // Arrays longer than this are not read.
  static constexpr int32_t kMaxSpeedMapping = 64;
  // The controller's speed at each whole graph speed, ascending.
  std::vector<float> movementSpeedMapping;
  bool useSpeedMapping = false;
  // Seconds, and radians per second.
  float lookAtFilterTimeout = 0.2f;
  float lookAtFilterSpeed = 3.1415927f;

  void Read(const ParamEntryPtr& cls);
};

class AnimalType : public LightAIType {
 public:
  AnimalType(const ParamEntryPtr& entry, VehicleTypeBank& bank) : LightAIType(entry, bank) {}
  ~AnimalType() override;
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  size_t GetMemorySize() const override { return sizeof(AnimalType); }
  // An animal of the scripts' class of the type when that derives from
  // "Animal", else a native one.
  Object* CreateObject(bool flag, const CreationRecord& record) override;

  // Null without "ZRNAnimSys": the animals then run as any light AI
  // character.
  const gamelib::AnimPhysAgentType* AgentType() const { return agentType_.get(); }
  // Null without "CommandInputController".
  const AnimalCommandConfig* CommandConfig() const { return commandConfig_.get(); }

 private:
  std::unique_ptr<gamelib::AnimPhysAgentType> agentType_;
  std::unique_ptr<AnimalCommandConfig> commandConfig_;
};

class AIAnimalCommandInputController;
class ObjectLandscape;

namespace gamelib {
class AnimPhysAgent;
}  // namespace gamelib

namespace zrn {
class PhysicsWorld;
}  // namespace zrn

// With a type that names an animation system whose graph loads, and an
// entity controller from the brains, the animal moves on an
// animation-physics agent driven by its command controller: its graph's
// root motion carries it through the agent's character controller, and
// its bones answer from the graph's pose. Otherwise it runs as any light
// AI character.
class Animal : public LightAI {
 public:
  // The largest layer mask bit of the animals' controllers.
  static constexpr int32_t kAgentLayerMask = 0x40000;
  // The agent steps at 60 Hz, its AI at 5 Hz.
  static constexpr float kAgentStepSeconds = 1.0f / 60.0f;
  static constexpr float kAgentAISeconds = 0.2f;

  Animal(AnimalType& type, bool fullCreate, const CreationRecord& record);
  ~Animal() override;
  Animal(const Animal&) = delete;
  Animal& operator=(const Animal&) = delete;
  size_t MemorySize() const override { return sizeof(Animal); }
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Animal || LightAI::IsKindOf(kind);
  }
  const AnimalType& AnimalKind() const;
  Color DebugColour() const override { return Color(0.8f, 0.8f, 0.0f, 1.0f); }

  // Null without an agent; the command controller is there exactly when
  // the agent is.
  gamelib::AnimPhysAgent* PhysicsAgent() const { return physicsAgent_.get(); }
  AIAnimalCommandInputController* CommandController() const { return commandController_.get(); }

  // The agent's character controller over the model's geometry box (floor
  // 0.4 above the feet, at least 0.4 high), lifted onto the land. False
  // without an agent, a geometry level or a world that makes one.
  bool CreateAgentPhysics(zrn::PhysicsWorld& world, const ObjectLandscape* land);

  // With an agent: the entity controller's step, the agent's step (graph,
  // root motion, controller) and the resolved transform as the
  // character's; without, the light AI character's step.
  void Simulate(float deltaT, int32_t precision) override;
  // The light AI character's AI step; with an agent the AI agent thinks
  // once more and its path agent steers the entity controller, which the
  // light AI step does inside its graph step.
  void SimulateAI(float deltaT, int32_t precision) override;
  // With an agent, a bone of the type's agent mesh in the graph's pose, in
  // the world (-1 is the character itself; a bone the mesh or the pose
  // lacks answers the character's own transform).
  Matrix4 GetBoneTransform(int32_t bone) const override;
  // With an agent, the bone of that name hash in the type's agent mesh,
  // the bones GetBoneTransform answers; without, the human character's.
  int32_t FindPointIndex(uint32_t pointHash) const override;
  // With an agent, the level's skinning matrices from the graph's pose
  // (from the physics skeleton while the body is a ragdoll); without, the
  // human character's.
  bool AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const override;
  // Placement from outside the step places the agent too.
  void SetTransform(const Matrix4& transform) override;
  void Move(const Matrix4& transform) override;

  // The graph's tag state changed (bits of the command controller: 1
  // jumping, 2 attacking): the agent hears "jumpStarted" when the jump bit
  // came on, else "jumpEnded", then the end of an attack when the attack
  // bit went off.
  void OnTagStateChanged(uint32_t newState, uint32_t oldState);
  // The event an attack's end sends (the animal graphs' authors' name).
  static constexpr uint32_t kAttackEndedEvent = 0x545CAAC5u;

 protected:
  void CreateLightAIPhysics() override;

 private:
  void CreateAgent();
  // The agent's resolved transform as the character's, in the world's grid
  // too, without placing the agent's controller again.
  void ApplyAgentTransform(const Matrix4& transform);
  class AgentResultScope {
   public:
    explicit AgentResultScope(Animal& animal) : animal_(animal) { animal_.applyingAgentResult_ = true; }
    ~AgentResultScope() { animal_.applyingAgentResult_ = false; }
    AgentResultScope(const AgentResultScope&) = delete;
    AgentResultScope& operator=(const AgentResultScope&) = delete;

   private:
    Animal& animal_;
  };

  std::unique_ptr<gamelib::AnimPhysAgent> physicsAgent_;
  std::unique_ptr<AIAnimalCommandInputController> commandController_;
  Vector3 lastAgentGroundRefresh_;
  bool applyingAgentResult_ = false;
};
