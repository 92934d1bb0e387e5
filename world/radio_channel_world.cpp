/*
 * Answers the radio channels' questions from a World, either the one given at construction or the
 * current global one. Most answers need that World and fall back to false or null without it;
 * custom channel membership comes from the channel table alone.
 */
#include "world/radio_channel_world.h"

#include "entities/person.h"
#include "world/world.h"

WorldRadioChannelWorld::WorldRadioChannelWorld() = default;

WorldRadioChannelWorld::WorldRadioChannelWorld(World& world) : world_(&world) {}

World* WorldRadioChannelWorld::TheWorld() const {
  // Looked up on each call, so a World created or replaced later is picked up.
  return world_ != nullptr ? world_ : GetWorld();
}

bool WorldRadioChannelWorld::SentencesEnabled() const {
  const World* const world = TheWorld();
  return world != nullptr && world->SentencesEnabled();
}

void WorldRadioChannelWorld::GetSoundObstruction(const Person& person, float& obstruction, float& occlusion) const {
  const World* const world = TheWorld();
  // Without a World both outputs keep the caller's values, so the caller should initialise them.
  if (world != nullptr) world->GetSoundObstruction(&person, false, obstruction, occlusion);
}

RadioChannel* WorldRadioChannelWorld::WorldGlobalChannel() {
  World* const world = TheWorld();
  return world != nullptr ? &world->GlobalRadio() : nullptr;
}

RadioChannel* WorldRadioChannelWorld::WorldCustomChannelInUse(int32_t index) {
  World* const world = TheWorld();
  // The index is checked before it is used on the table.
  if (world == nullptr || index < 0 || index >= CustomChannel::kCount) return nullptr;
  return CustomChannels()[static_cast<size_t>(index)].active ? &world->GetCustomRadio(index)
                                                             : nullptr;
}

bool WorldRadioChannelWorld::IsCustomChannelMember(int32_t index, const Person& person) const {
  if (index < 0 || index >= CustomChannel::kCount) return false;
  return CustomChannels()[static_cast<size_t>(index)].IsMember(person);
}
