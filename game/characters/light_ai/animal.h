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

class Animal : public LightAI {
 public:
  Animal(AnimalType& type, bool fullCreate, const CreationRecord& record) : LightAI(type, fullCreate, record) {}
  size_t MemorySize() const override { return sizeof(Animal); }
  const AnimalType& AnimalKind() const;
  Color DebugColour() const override { return Color(0.8f, 0.8f, 0.0f, 1.0f); }

  // The graph's tag state changed (bits of the command controller: 1
  // jumping, 2 attacking): the agent hears "jumpStarted" when the jump bit
  // came on, else "jumpEnded", then the end of an attack when the attack
  // bit went off.
  void OnTagStateChanged(uint32_t newState, uint32_t oldState);
  // The event an attack's end sends (the animal graphs' authors' name).
  static constexpr uint32_t kAttackEndedEvent = 0x545CAAC5u;
};
