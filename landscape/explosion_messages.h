#pragma once
// The Landscape's side of the explosion messages: 197, the explosion a
// client reported and the server's requests checked, applied through
// ExplosionDamage, and 28, the effects of an explosion the server applied,
// made through CreateHitEffects. A message with a number that is not
// finite is dropped whole.

#include <cstdint>

#include "network/manager/client_game.h"
#include "network/messages/network_bodies.h"

class Landscape;
class NetworkMessage;

// Whether the body was applied (false: a field is not finite).
bool ApplyExplosionDamage(Landscape& landscape, const ExplosionDamageMessage& body);
bool ApplyExplosionDamageEffects(Landscape& landscape, const ExplosionDamageEffectsMessage& body);

// The World part of the game for these two messages; every other message
// goes to the next game.
// They are applied to the running Landscape (none: dropped).
class LandscapeClientGame final : public IClientGame {
 public:
  explicit LandscapeClientGame(IClientGame& next) : next_(next) {}
  bool Apply(ClientGamePart part, int32_t type, NetworkMessage& message) override;

 private:
  IClientGame& next_;
};
