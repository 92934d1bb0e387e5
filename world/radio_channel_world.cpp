#include "world/radio_channel_world.h"

#include "entities/person.h"
#include "world/world.h"

WorldRadioChannelWorld::WorldRadioChannelWorld() = default;

WorldRadioChannelWorld::WorldRadioChannelWorld(const World& world) : world_(&world) {}

bool WorldRadioChannelWorld::SentencesEnabled() const {
  const World* const world = world_ != nullptr ? world_ : GetWorld();
  return world != nullptr && world->SentencesEnabled();
}

void WorldRadioChannelWorld::GetSoundObstruction(const Person& person, float& obstruction, float& occlusion) const {
  const World* const world = world_ != nullptr ? world_ : GetWorld();
  if (world != nullptr) world->GetSoundObstruction(&person, false, obstruction, occlusion);
}
