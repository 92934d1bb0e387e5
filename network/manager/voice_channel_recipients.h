#pragma once
// To whom a client's voice goes on its channel, and who stands near enough
// to hear it directly whatever the channel. The world, the voice system and
// the game's chat state answer through IVoiceWorld; until they exist the
// stand-in knows nothing, so only the subscription channels find players.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/math/vector3.h"
#include "network/manager/voice_subscriptions.h"

class PlayerIdentity;

// A unit's life state as the world reports it.
inline constexpr int32_t kUnitDead = 1;
inline constexpr int32_t kUnitUnconscious = 3;

class IVoiceWorld {
 public:
  struct CrewMember {
    int32_t player = 1;
    int32_t lifeState = 0;
  };

  virtual ~IVoiceWorld() = default;
  // The local voice client's transmit frequency and broadcaster id.
  virtual float TransmitFrequency() = 0;
  virtual int32_t BroadcasterId() = 0;
  // The crew of the vehicle the local person sits in, the local person
  // left out; empty outside a vehicle.
  virtual std::vector<CrewMember> LocalVehicleCrew() = 0;
  // The player ids of the person units of a custom radio channel (0 to 9);
  // 1 for a unit no player controls.
  virtual std::vector<int32_t> CustomChannelPlayers(int32_t customChannel) = 0;
  virtual std::optional<Vector3> LocalPersonPosition() = 0;
  // The players whose voice positions lie within the radius.
  virtual std::vector<int32_t> PlayersNear(const Vector3& point, float radius) = 0;
  // The life state of the player's person or controlled entity; none when
  // the world has no entity of that player.
  virtual std::optional<int32_t> LifeStateOf(int32_t player) = 0;
  // The range of the megaphone being spoken through; none while none is.
  virtual std::optional<float> MegaphoneRange() = 0;
  virtual bool IsMuted(int32_t player) = 0;
};

IVoiceWorld& NoVoiceWorld();

class VoiceChannelRecipients {
 public:
  static constexpr float kSilencedRadius = 80.0f;
  static constexpr float kDefaultRadius = 50.0f;

  VoiceChannelRecipients(IVoiceWorld& world, const VoiceSubscriptions& subscriptions,
                         int32_t ownPlayer)
      : world_(world), subscriptions_(subscriptions), ownPlayer_(ownPlayer) {}

  // Empties `players` and fills it with the players on the channel.
  void GetChannelPlayers(std::vector<int32_t>& players, int32_t channel) const;
  // Appends the identities of the players near enough for direct speech.
  void GetDirectSpeechListeners(std::vector<const PlayerIdentity*>& listeners, int32_t channel,
                                const std::vector<PlayerIdentity>& identities) const;
  float DirectSpeechRadius(int32_t channel) const;

 private:
  IVoiceWorld& world_;
  const VoiceSubscriptions& subscriptions_;
  int32_t ownPlayer_;
};
