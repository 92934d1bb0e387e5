#include "server/session_voice_listener.h"

#include "entities/voice_listener_link.h"
#include "network/transport/session/session_voice.h"

namespace {

class SessionVoiceListener final : public VoiceListenerLink {
 public:
  // The voice system keeps the listener's place only; the speed is not
  // part of its record.
  void SetListener(const Vector3& position, const Vector3& /*speed*/) override {
    if (const Ref<VoNSystem> voice = GetVoNSystem()) voice->SetListener(VoiceListener{position.x, position.y, position.z});
  }
  // The server's voice system relays voices without playing them, so a
  // player's loudness has nowhere to go.
  void SetPlayerVoiceParams(int32_t /*playerId*/, float /*first*/, float /*second*/) override {}
};

}  // namespace

void InstallSessionVoiceListener() {
  static SessionVoiceListener listener;
  InstallVoiceListenerLink(&listener);
}
