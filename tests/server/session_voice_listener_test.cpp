// The entities' voice listener reaches the session's voice system: the
// place a player's steered view listens from is the system's listener.

#include "server/session_voice_listener.h"

#include <gtest/gtest.h>

#include "entities/voice_listener_link.h"
#include "network/transport/session/session_voice.h"
#include "network/transport/session_transport.h"

namespace {

TEST(SessionVoiceListener, TheListenerTheEntitiesTellIsTheVoiceSystemsAndNothingWithoutOne) {
  InstallSessionVoiceListener();
  // Without a voice system the call goes nowhere and fails nothing.
  ReleaseVoiceSystem();
  TheVoiceListenerLink().SetListener(Vector3{1.0f, 2.0f, 3.0f}, Vector3{0.0f, 0.0f, 0.0f});
  TheVoiceListenerLink().SetPlayerVoiceParams(7, 1.0f, 1.0f);

  const Ref<VoNSystem> voice(new VoNSystemRetranslate);
  SetVoiceSystem(Ref<NetVoiceSystem>(voice.Get()));
  TheVoiceListenerLink().SetListener(Vector3{120.0f, 15.5f, -40.25f}, Vector3{3.0f, 0.0f, 1.0f});
  const VoiceListener listener = voice->Listener();
  EXPECT_EQ(listener.x, 120.0f);
  EXPECT_EQ(listener.y, 15.5f);
  EXPECT_EQ(listener.z, -40.25f);
  ReleaseVoiceSystem();
  InstallVoiceListenerLink(nullptr);
}

}  // namespace
