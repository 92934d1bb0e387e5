#pragma once
// What an entity that carries a player's view tells the voice system: where
// the listener is and how fast it moves, and how loud one player's voice
// is heard. The session's voice system is installed at start-up; the
// stand-in, until then, takes neither.

#include <cstdint>

#include "core/math/vector3.h"

class VoiceListenerLink {
 public:
  virtual ~VoiceListenerLink() = default;
  virtual void SetListener(const Vector3& position, const Vector3& speed) {}
  // The two voice parameters of the player of that network id.
  virtual void SetPlayerVoiceParams(int32_t playerId, float first, float second) {}
};

// Never null.
VoiceListenerLink& TheVoiceListenerLink();
// Installs one (null: the stand-in) and returns the previous.
VoiceListenerLink* InstallVoiceListenerLink(VoiceListenerLink* link);
