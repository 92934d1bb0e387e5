/*
 * Carries the script chat and radio commands over to the World's channels. Queries and switches go
 * through TheWorld and answer false or do nothing without a World. The Enqueue methods first find
 * their channel and then have TextMessage build the queued message, so a missing channel drops the
 * message before one is made. Custom channels are numbered from 1 in scripts and from 0 in the
 * World.
 */
#include "bindings/commands/handlers/world_script_radio.h"

#include "entities/entity_ai.h"
#include "entities/person.h"
#include "unitai/ai_brain.h"
#include "unitai/radio/radio_channel.h"
#include "unitai/radio/radio_message_text.h"
#include "unitai/unit_crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/vehicle_radio.h"
#include "world/custom_radio_channels.h"
#include "world/world.h"

namespace world_script_radio {
namespace {

// Script index 1 to 10 of a custom channel; the handlers check it first.
bool ValidCustomIndex(int32_t index) {
  return index >= 1 && index <= CustomChannel::kCount;
}

Ref<RadioMessage> TextMessage(const ScriptRadioMessage& message) {
  AIBrain* sender = nullptr;
  // The kind test must come before the cast. A sender that is not a person leaves the brain null,
  // and the message is still made.
  if (message.sender != nullptr && message.sender->IsKindOf(NetworkObjectKind::Person))
    sender = UnitOfPerson(static_cast<Person&>(*message.sender));
  return Ref<RadioMessage>(new RadioMessageText(message.wave, sender, message.ttl));
}

}  // namespace
}  // namespace world_script_radio

using world_script_radio::TextMessage;
using world_script_radio::ValidCustomIndex;

World* WorldScriptRadio::TheWorld() const {
  // Looked up on each call, so a default-made radio follows whatever GetWorld returns at that
  // moment.
  return world_ != nullptr ? world_ : GetWorld();
}

bool WorldScriptRadio::GlobalOn() {
  World* const world = TheWorld();
  return world != nullptr && world->GlobalRadio().IsAudible();
}

bool WorldScriptRadio::CustomOn(int32_t index) {
  World* const world = TheWorld();
  // The range test runs before the lookup; script index 1 reads slot 0 and 10 reads slot 9.
  return world != nullptr && ValidCustomIndex(index) &&
         world->GetCustomRadio(index - 1).IsAudible();
}

void WorldScriptRadio::SetCustomOn(int32_t index, bool on) {
  World* const world = TheWorld();
  if (world == nullptr || !ValidCustomIndex(index)) return;
  world->GetCustomRadio(index - 1).SetAudible(on);
  // The channel's audible flag and the world radio's active flag are set together with the same
  // slot, so they agree after this call.
  TheWorldRadio().SetCustomActive(index - 1, on);
}

EntityAI* WorldScriptRadio::VehicleOf(EntityAI& unit) {
  if (!unit.IsKindOf(NetworkObjectKind::Person)) return nullptr;
  return SeatedVehicleOf(static_cast<const Person&>(unit));
}

void WorldScriptRadio::EnqueueGlobal(const ScriptRadioMessage& message) {
  if (World* const world = TheWorld()) world->GlobalRadio().EnqueueMessage(TextMessage(message));
}

void WorldScriptRadio::EnqueueVehicle(EntityAI& vehicle, const ScriptRadioMessage& message) {
  if (!vehicle.IsKindOf(NetworkObjectKind::Transport)) return;
  VehicleRadioChannel* const radio = static_cast<Transport&>(vehicle).Radio();
  if (RadioChannel* const channel = radio != nullptr ? radio->Channel() : nullptr)
    channel->EnqueueMessage(TextMessage(message));
}

void WorldScriptRadio::EnqueueDirect(EntityAI& person, const ScriptRadioMessage& message) {
  if (!person.IsKindOf(NetworkObjectKind::Person)) return;
  if (AIBrain* const unit = UnitOfPerson(static_cast<Person&>(person)))
    unit->DirectChannel().EnqueueMessage(TextMessage(message));
}

void WorldScriptRadio::EnqueueCustom(int32_t index, const ScriptRadioMessage& message) {
  World* const world = TheWorld();
  if (world != nullptr && ValidCustomIndex(index))
    world->GetCustomRadio(index - 1).EnqueueMessage(TextMessage(message));
}
