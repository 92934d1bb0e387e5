#include "world/radio_channel_world.h"

#include "world/world.h"

WorldRadioChannelWorld::WorldRadioChannelWorld() = default;

WorldRadioChannelWorld::WorldRadioChannelWorld(const World& world) : world_(&world) {}

bool WorldRadioChannelWorld::SentencesEnabled() const {
  const World* const world = world_ != nullptr ? world_ : GetWorld();
  return world != nullptr && world->SentencesEnabled();
}
