/*
 * Connects the AI world to the running network manager and sound scene. The player finder caches
 * body positions for one game-clock reading and answers distance questions from that cache. The
 * sound output turns one request into either a locally played sound, whose handle it keeps, or a
 * message given to the server half; without a server half, no player is near and nothing is sent.
 */
#include "ai/agent/ai_network_links.h"

#include <algorithm>

#include "banks/bank_registry.h"
#include "core/ref_count.h"
#include "entities/entity.h"
#include "network/formats/system/decal_sound_and_weather_messages.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_halves.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_object.h"
#include "network/messages/replication_view.h"
#include "objects/sound_scene.h"

namespace zrn {

void AINetworkPlayerFinder::Refresh() {
  const int64_t now = CurrentNetworkGameClock().NowMs();
  if (now == readAtMs_) return;
  // Stamped before the server test, so an empty result is also kept until the clock changes.
  readAtMs_ = now;
  positions_.clear();
  NetworkManager& manager = GetNetworkManager();
  if (manager.Server() == nullptr) return;
  const NetworkManagerForwarding network = NetworkManagerForwarding::Of(manager);
  std::vector<IServerPlayerQueries::PlayerEntry> players;
  network.FillPlayerList(players, true);
  for (const IServerPlayerQueries::PlayerEntry& player : players) {
    // Where the player's body is (in a vehicle, where the vehicle holds
    // it), not where its cursor points, which may be far off or nowhere.
    NetworkObject* const body = player.person.IsNull() ? nullptr : network.GetObject(player.person);
    const IReplicationView* const view = body != nullptr ? body->ReplicationView() : nullptr;
    if (view != nullptr) positions_.push_back(view->ReplicationPosition());
  }
}

bool AINetworkPlayerFinder::IsPlayerNear(const Vector3& point, float radius) {
  Refresh();
  // Compares squares to avoid a root: for radius 10 the limit is 100, and a player exactly 10 away
  // is not near.
  const float squaredRadius = radius * radius;
  return std::any_of(positions_.begin(), positions_.end(),
                     [&](const Vector3& position) { return (position - point).SquaredSize() < squaredRadius; });
}

AINetworkSoundOutput::AINetworkSoundOutput() = default;

// Defined here because the header only forward-declares PlayingSound, and unique_ptr needs the
// complete type to delete it.
AINetworkSoundOutput::~AINetworkSoundOutput() = default;

bool AINetworkSoundOutput::PlayLocal(const AISoundRequest& request) {
  SoundStart start;
  start.name = request.name;
  start.owner = request.owner;
  start.position = request.position;
  start.volume = request.volume;
  start.frequency = 1.0f;
  start.distance = request.distance;
  std::unique_ptr<PlayingSound> sound = CurrentSoundScene().Play(start);
  if (sound == nullptr) return false;
  // Finished sounds go first, so one still playing is dropped only when 256 remain. New ones are
  // appended, which makes the front the oldest.
  std::erase_if(playing_, [](const std::unique_ptr<PlayingSound>& playing) { return playing->IsFinished(); });
  if (playing_.size() >= kMaxPlayingSounds) playing_.erase(playing_.begin());
  playing_.push_back(std::move(sound));
  return true;
}

void AINetworkSoundOutput::SendToClients(const AISoundRequest& request) {
  NetworkServerHalf* const server = GetNetworkManager().Server();
  if (server == nullptr) return;
  Ref<NetworkMessagePlaySound> sound(new NetworkMessagePlaySound);
  sound->name = RString(request.name.c_str());
  sound->position = request.position;
  sound->speed = Vector3{};
  sound->volume = request.volume;
  sound->frequency = 1.0f;
  sound->distance = request.distance;
  // Incremented before use, so the first message carries id 1.
  sound->soundId = ++soundId_;
  server->OnLocalClientMessage(*sound, sound->GetNMType());
}

bool AINetworkSoundOutput::IsServer() const { return GetNetworkManager().Server() != nullptr; }

// Without the leading :: the call would find this member, convert the text back to a string and
// recurse without end.
bool AINetworkSoundOutput::FileExists(const std::string& name) const { return ::FileExists(name.c_str()); }

}  // namespace zrn
