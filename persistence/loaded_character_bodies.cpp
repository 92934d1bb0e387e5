/*
 * Brings a stored character's body into the World in separate steps: make an entity from its type
 * name, test its class, then either give it up or place, file and announce it. Nothing is kept
 * between calls: the World and the network manager are looked up each time.
 */
#include "persistence/loaded_character_bodies.h"

#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/manager/network_component.h"
#include "network/manager/network_manager.h"
#include "world/world.h"

namespace loaded_character_bodies {
namespace {

// The number a network creation names the World's vehicle list by.
constexpr int32_t kVehiclesList = 0;

class WorldLoadedCharacterBodies final : public ILoadedCharacterBodies {
 public:
  Entity* Create(const std::string& typeName) override {
    World* const world = GetWorld();
    if (world == nullptr) return nullptr;
    Object* const made = world->NewNonAIVehicle(typeName.c_str(), "", false);
    if (made == nullptr) return nullptr;
    auto* const entity = dynamic_cast<Entity*>(made);
    if (entity == nullptr) {
      // Not a body at all: given back at once.
      const Ref<Object> release(made);
    }
    // Null also when the object was no Entity: it was released just above, so no pointer to it
    // leaves this method.
    return entity;
  }
  bool IsSurvivor(const Entity& entity) override {
    return dynamic_cast<const EntityAI*>(&entity) != nullptr &&
           TypeDerivesFromName(entity.GetEntityType(), "SurvivorBase");
  }
  void Discard(Entity& entity) override {
    // The creation's reference is the only one.
    const Ref<Object> release(&entity);
  }
  NetworkId Enter(Entity& entity, const Matrix4& transform) override {
    // Placed first, so that the World files the entity and the network announces it already at its
    // stored transform.
    entity.SetTransform(transform);
    if (World* const world = GetWorld()) world->AddVehicle(entity);
    // Null both without a client and with one of another class; the entity then goes unannounced
    // and its present id is answered.
    auto* const client = dynamic_cast<NetworkClient*>(GetNetworkManager().Client());
    if (client == nullptr) return entity.GetNetworkId();
    client->Objects().CreateVehicle(&entity, kVehiclesList, "", -1);
    client->Objects().SendObjectState(entity, network_send_flag::kGuaranteed);
    return entity.GetNetworkId();
  }
};

}  // namespace
}  // namespace loaded_character_bodies

ILoadedCharacterBodies& TheLoadedCharacterBodies() {
  static loaded_character_bodies::WorldLoadedCharacterBodies bodies;
  return bodies;
}
