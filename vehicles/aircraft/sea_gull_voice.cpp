// The sea gull and the voice system: a bird a player steers as his view
// listens from the camera, moving at the bird's speed, and the voice of the
// player a bird belongs to is heard at full.

#include "entities/entity_world.h"
#include "entities/voice_listener_link.h"
#include "objects/object.h"
#include "vehicles/aircraft/sea_gull.h"

void SeaGullAuto::UpdateVoice() const {
  VoiceListenerLink& voice = TheVoiceListenerLink();
  if (Manual()) {
    const Object* const camera = CurrentEntityWorld().GetCameraObject();
    if (camera != nullptr) voice.SetListener(camera->GetVisualState().Position(), CurrentState().Speed());
  }
  if (playerId != kNoPlayer) voice.SetPlayerVoiceParams(playerId, 1.0f, 1.0f);
}
