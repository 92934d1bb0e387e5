#pragma once
// The AI world's links on a running server: players found through the
// network manager's player list, and behaviour sounds handed to the network
// server as the local client's play-sound message, which the server passes
// to every playing player within the sound's distance. The server's own
// sound scene makes no sound, so without this no client would hear a
// creature.

#include <cstdint>
#include <string>
#include <vector>

#include "ai/agent/ai_sound_output.h"
#include "ai/agent/ai_world_links.h"

namespace zrn {

class AINetworkPlayerFinder final : public AIPlayerFinder {
 public:
  bool IsPlayerNear(const Vector3& point, float radius) override;
};

class AINetworkSoundOutput final : public AISoundOutput {
 public:
  void SendToClients(const AISoundRequest& request) override;
  bool IsServer() const override;
  bool FileExists(const std::string& name) const override;

 private:
  int32_t soundId_ = 0;
};

}  // namespace zrn
