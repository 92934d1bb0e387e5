/*
 * Gives players of a server the trails that light AI characters leave. Each agent reported as made
 * gets a CharacterTrackingAgent, kept under the agent's address whether or not a system runs; the
 * server part receives it at once if it exists, or when ServerPart creates it. That part reaches
 * the players through a TrackingNetwork, which looks up their persons' positions and turns
 * tracking records into network messages. Start must come before Simulate and AddObserver, which
 * do nothing without a system.
 */
#include "persistence/ai_gameplay/world_tracking.h"

#include "core/ref_count.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "network/formats/system/script_and_action_messages.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_component.h"
#include "network/manager/network_halves.h"
#include "network/manager/network_manager.h"
#include "objects/object.h"
#include "objects/object_visual_state.h"
#include "world/world_network.h"

namespace world_tracking {
namespace {

// The server is asked for anew on each call, so one that appears or goes away later is noticed by
// the next lookup.
IServerPlayerQueries* ProcessServerQueries() {
  NetworkServerHalf* const server = GetNetworkManager().Server();
  return server != nullptr ? server->PlayerQueries() : nullptr;
}

NetworkObject* WorldObject(const NetworkId& id) { return TheWorldNetwork().FindObject(id); }

}  // namespace
}  // namespace world_tracking

// The position is read once here, so that GetPosition has a place to return even if the character
// is gone before the first call.
CharacterTrackingAgent::CharacterTrackingAgent(::Entity& character, int64_t id)
    : TrackingAgent(character.GetEntityType() != nullptr ? character.GetEntityType()->GetClassName().CStr() : "",
                    kTrailPoints),
      character_(&character),
      id_(id),
      lastPosition_(character.StoredVisualState().Position()) {}

Vector3 CharacterTrackingAgent::GetPosition() const {
  // The link reads null once the character is gone; the stored position then stays at its last
  // value.
  if (const Object* const character = character_.Get()) lastPosition_ = character->StoredVisualState().Position();
  return lastPosition_;
}

ServerTrackingNetwork::ServerTrackingNetwork()
    : ServerTrackingNetwork(&world_tracking::ProcessServerQueries, &world_tracking::WorldObject) {}

ServerTrackingNetwork::ServerTrackingNetwork(QueriesFinder queries, ObjectFinder objects)
    : queries_(std::move(queries)), objects_(std::move(objects)) {}

bool ServerTrackingNetwork::PlayerPosition(int32_t player, Vector3& position) const {
  IServerPlayerQueries* const queries = queries_();
  if (queries == nullptr) return false;
  const NetworkId id = queries->PlayerPersonId(player);
  if (id.IsNull()) return false;
  PlayerPerson& known = persons_[player];
  // A lookup by id is made only when the player's person id changed or the link went dead. A
  // person not found leaves a dead link, so the next call searches again.
  if (known.id != id || known.person.Get() == nullptr) {
    known.id = id;
    known.person = ObjectLink(NetworkObjectToObject(objects_(id)));
  }
  const Object* const person = known.person.Get();
  if (person == nullptr) return false;
  position = person->StoredVisualState().Position();
  return true;
}

void ServerTrackingNetwork::SendToPlayer(int32_t player, NetworkMessage& message) {
  IServerPlayerQueries* const queries = queries_();
  // Without a server the message is dropped and the caller is not told.
  if (queries != nullptr) queries->SendToPlayer(player, message, message.GetNMType(), network_send_flag::kGuaranteed);
}

void ServerTrackingNetwork::Send(int32_t player, const NetworkTrackingAddAgentRecord& message) {
  // The reference owns the message until the send has returned.
  const Ref<NetworkMessageTrackingAddAgent> sent(new NetworkMessageTrackingAddAgent);
  sent->agentId = message.agentId;
  sent->agentType = message.agentType;
  SendToPlayer(player, *sent);
}

void ServerTrackingNetwork::Send(int32_t player, const NetworkTrackingAddAgentPointRecord& message) {
  const Ref<NetworkMessageTrackingAddAgentPoint> sent(new NetworkMessageTrackingAddAgentPoint);
  sent->agentId = message.agentId;
  sent->segmentId = message.segmentId;
  sent->position = message.position;
  sent->groupSize = message.groupSize;
  SendToPlayer(player, *sent);
}

void ServerTrackingNetwork::Send(int32_t player, const NetworkTrackingRemoveAgentPointRecord& message) {
  const Ref<NetworkMessageTrackingRemoveAgentPoint> sent(new NetworkMessageTrackingRemoveAgentPoint);
  sent->agentId = message.agentId;
  sent->segmentId = message.segmentId;
  SendToPlayer(player, *sent);
}

WorldTracking::WorldTracking(std::unique_ptr<TrackingNetwork> network) : network_(std::move(network)) {}

void WorldTracking::Start() {
  if (system_ == nullptr) system_ = std::make_unique<TrackingSystem>();
}

void WorldTracking::Stop() {
  if (system_ == nullptr) return;
  // Only the system is cleared and destroyed. The agents and the id counter stay, so the next
  // server part gets the same trails under the same ids.
  system_->Clear();
  system_.reset();
}

// The system must be running, since it is used here without a check; the callers test system_
// first.
TrackingServer& WorldTracking::ServerPart() {
  if (TrackingServer* const server = system_->Server()) return *server;
  TrackingServer& server = system_->CreateServer(*network_);
  // Agents made before the server part existed were only stored in the map, so they are handed
  // over now.
  for (auto& [key, agent] : agents_) server.AddAgent(*agent);
  return server;
}

void WorldTracking::Simulate(float deltaT, bool serving) {
  if (system_ == nullptr) return;
  // Done before the step, so that the first serving step already covers the stored agents.
  if (serving) ServerPart();
  system_->Simulate(deltaT);
}

void WorldTracking::OnAgentMade(const ILightAIAgent& agent, ::Entity& character) {
  // The lookup inserts an empty slot for an unknown agent. A filled slot means the agent was
  // reported before, and it keeps its first trail and id.
  auto& slot = agents_[&agent];
  if (slot != nullptr) return;
  // Ids start at 1 and rise by one for each trail, and erasing an agent does not give its id back.
  slot = std::make_unique<CharacterTrackingAgent>(character, ++lastAgentId_);
  if (TrackingServer* const server = Server()) server->AddAgent(*slot);
}

void WorldTracking::OnAgentGone(const ILightAIAgent& agent) {
  const auto found = agents_.find(&agent);
  if (found == agents_.end()) return;
  // The server part was given this object by reference, so it must let go before the erase
  // destroys it.
  if (TrackingServer* const server = Server()) server->RemoveAgent(*found->second);
  agents_.erase(found);
}

void WorldTracking::AddObserver(int32_t player) {
  if (system_ != nullptr) ServerPart().AddObserver(player);
}

void WorldTracking::RemoveObserver(int32_t player) {
  if (TrackingServer* const server = Server()) server->RemoveObserver(player);
  // The remembered person is dropped even when no system runs, since the network outlives the
  // system.
  network_->ForgetPlayer(player);
}
