#pragma once
// The radio channels the chat and radio commands reach: the World's global
// and custom channels, the channel of the crewed vehicle a unit sits in and
// each person's direct channel. A channel is on exactly while it is heard,
// as the World's channel update and the custom-channel commands switch it;
// a message queued there is said and delivered as the channel steps.

#include "bindings/commands/handlers/chat_radio_commands.h"

class World;

class WorldScriptRadio final : public ScriptRadio {
 public:
  // Reaches the World the server runs.
  WorldScriptRadio() = default;
  // Reaches the given World (tests).
  explicit WorldScriptRadio(World& world) : world_(&world) {}

  bool GlobalOn() override;
  bool CustomOn(int32_t index) override;
  void SetCustomOn(int32_t index, bool on) override;
  EntityAI* VehicleOf(EntityAI& unit) override;
  void EnqueueGlobal(const ScriptRadioMessage& message) override;
  void EnqueueVehicle(EntityAI& vehicle, const ScriptRadioMessage& message) override;
  void EnqueueDirect(EntityAI& person, const ScriptRadioMessage& message) override;
  void EnqueueCustom(int32_t index, const ScriptRadioMessage& message) override;

 private:
  World* TheWorld() const;

  World* world_ = nullptr;
};
