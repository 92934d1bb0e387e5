#pragma once
// The AI world's links in the running process: players found through the
// network manager's player list; behaviour sounds played in the installed
// sound scene and, on the server, handed to the network server as the
// local client's play-sound message, which the server passes to every
// playing player within the sound's distance. The dedicated server's scene
// makes no sound, so without the message no client would hear a creature.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/agent/ai_sound_output.h"
#include "ai/agent/ai_world_links.h"

class PlayingSound;

namespace zrn {

// The playing players' bodies' positions are read once per game-clock
// tick: every agent asks each frame.
class AINetworkPlayerFinder final : public AIPlayerFinder {
 public:
  bool IsPlayerNear(const Vector3& point, float radius) override;

 private:
  void Refresh();

  std::vector<Vector3> positions_;
  int64_t readAtMs_ = -1;
};

class AINetworkSoundOutput final : public AISoundOutput {
 public:
  AINetworkSoundOutput();
  ~AINetworkSoundOutput() override;
  AINetworkSoundOutput(const AINetworkSoundOutput&) = delete;
  AINetworkSoundOutput& operator=(const AINetworkSoundOutput&) = delete;

  // Held while they play; at most this many, the oldest let go first.
  static constexpr size_t kMaxPlayingSounds = 256;

  bool PlayLocal(const AISoundRequest& request) override;
  void SendToClients(const AISoundRequest& request) override;
  bool IsServer() const override;
  bool FileExists(const std::string& name) const override;

 private:
  std::vector<std::unique_ptr<PlayingSound>> playing_;
  int32_t soundId_ = 0;
};

}  // namespace zrn
