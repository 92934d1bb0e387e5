#pragma once
// The dedicated server's voice system: the relay that routes every voice
// message to the players it is for, with the server's own voice client
// (player 2) joined to it by the in-process channel pair. It records,
// decodes and plays nothing.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/ref_count.h"
#include "network/transport/net_clock.h"
#include "network/transport/session/session_voice.h"
#include "voice/relay/voice_router.h"

class RelayVoiceSystem : public VoNSystemRetranslate {
 public:
  explicit RelayVoiceSystem(const NetClock& clock, VoiceRelayLimits limits = {});

  // A voice client for the process's own player, replays disabled.
  Ref<VoNClient> CreateClientPart(int32_t value, int32_t ownPlayerId) override;
  // The session server tells of players with its lock held: they are
  // attached and removed on the next member update, from the main thread.
  void OnPlayerAdded(int32_t id) override;
  void OnPlayerRemoved(int32_t id) override;
  void ReadChannelPlayers(int32_t id, std::vector<int32_t>& players) override;
  void ReplaceChannelPlayers(int32_t id, const std::vector<int32_t>& players) override;

  VoiceRouter& Router() { return router_; }
  // Attaches and removes the players told of since the last call.
  void ApplyPlayerChanges();

 protected:
  ~RelayVoiceSystem() override = default;

 private:
  struct PlayerChange {
    int32_t id = 0;
    bool added = false;
  };

  VoiceRouter router_;
  std::mutex changesLock_;
  std::vector<PlayerChange> changes_;
  // Set with each change told: the member update of every player each
  // frame takes the lock only when there is something to apply.
  std::atomic<bool> changesPending_{false};
};

// The server's voice system with its own client, as the session server's
// EnsureVoiceSystem makes it.
Ref<VoNSystemRetranslate> MakeServerVoiceSystem();
// Installs MakeServerVoiceSystem as the relay the session makes.
void InstallServerVoiceSystem();
