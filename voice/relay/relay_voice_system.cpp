/*
 * Ties the session's voice callbacks to a VoiceRouter. Joins and departures are only queued when
 * they are reported; the next member update drains the queue into the router, sets the member list
 * and logs a refusal report if one is due. MakeServerVoiceSystem builds the system with its own
 * client, and InstallServerVoiceSystem registers that maker.
 */
#include "voice/relay/relay_voice_system.h"

#include <string>
#include <utility>

#include "core/diagnostics.h"
#include "network/transport/session/session_control.h"
#include "voice/client/voice_client.h"

RelayVoiceSystem::RelayVoiceSystem(const NetClock& clock, VoiceRelayLimits limits)
    : router_(clock, kOwnPlayerId, limits) {}

Ref<VoNClient> RelayVoiceSystem::CreateClientPart(int32_t, int32_t ownPlayerId) {
  return Ref<VoNClient>(new VoiceClient(ownPlayerId, IsRelay()));
}

void RelayVoiceSystem::OnPlayerAdded(int32_t id) {
  std::lock_guard guard(changesLock_);
  changes_.push_back({id, true});
  changesPending_.store(true, std::memory_order_release);
}

void RelayVoiceSystem::OnPlayerRemoved(int32_t id) {
  std::lock_guard guard(changesLock_);
  changes_.push_back({id, false});
  changesPending_.store(true, std::memory_order_release);
}

void RelayVoiceSystem::ApplyPlayerChanges() {
  if (!changesPending_.load(std::memory_order_acquire)) return;
  std::vector<PlayerChange> changes;
  {
    std::lock_guard guard(changesLock_);
    changes.swap(changes_);
    // Cleared under the lock that guards the queue, so a change pushed after the swap sets the
    // flag again and is applied on the next call.
    changesPending_.store(false, std::memory_order_relaxed);
  }
  if (changes.empty()) return;
  const Ref<VoNServer> server = ServerPart();
  for (const PlayerChange& change : changes) {
    if (!change.added) {
      router_.RemovePlayer(change.id);
    } else if (server) {
      router_.Attach(change.id, server->GetPlayerChannel(change.id));
    }
  }
}

void RelayVoiceSystem::ReadChannelPlayers(int32_t id, std::vector<int32_t>& players) {
  router_.GetChannelMembers(id, players);
}

void RelayVoiceSystem::ReplaceChannelPlayers(int32_t id, const std::vector<int32_t>& players) {
  // Must come first: a listener with no speaker in the router is sent no stored announcements, and
  // setting the same list again would not send them later.
  ApplyPlayerChanges();
  router_.SetChannelMembers(id, players);
  if (const std::string report = router_.TakeReport(); !report.empty()) LstF("%s", report.c_str());
}

Ref<VoNSystemRetranslate> MakeServerVoiceSystem() {
  const Ref<RelayVoiceSystem> system(new RelayVoiceSystem(SystemNetClock()));
  system->SetClientPart(system->CreateClientPart(0, kOwnPlayerId));
  return Ref<VoNSystemRetranslate>(system.Get());
}

void InstallServerVoiceSystem() { SetRelayVoiceSystemMaker(&MakeServerVoiceSystem); }
