#pragma once
// The voice-over-network relay a character tells where its player speaks
// from; installed by the network layer, until then nothing is told.

#include <cstdint>

#include "core/math/vector3.h"

class ManVoiceRelay {
 public:
  virtual ~ManVoiceRelay() = default;
  virtual void SetVoicePosition(int32_t player, const Vector3& position, const Vector3& speed) {}
};
ManVoiceRelay& CurrentManVoiceRelay();
// Null goes back to the stand-in; the previous is returned.
ManVoiceRelay* InstallManVoiceRelay(ManVoiceRelay* relay);
