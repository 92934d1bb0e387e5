#pragma once
// What the World's voice walks need of the voice system: the voice record
// a public-address receiver or a transmitter plays, with its channel. The
// voice system installs its answers; until then no device has a voice and
// the walks find nothing.

#include <cstdint>
#include <functional>
#include <optional>

class Entity;
// The voice system's record of a sound source; opaque to the World.
class VoiceRecord;

// A public-address receiver's voice: its channel and the number of the
// player that owns the device.
struct PublicAddressVoice {
  VoiceRecord* voice = nullptr;
  int32_t channel = 0;
  int32_t owner = 0;
};

// A transmitter's voice and the state it plays by.
struct TransmitterVoiceState {
  VoiceRecord* voice = nullptr;
  int32_t channel = 0;
  bool on = false;
  bool receiveEnabled = false;
  // The camera is near the device.
  bool nearCamera = false;
};

class WorldVoices {
 public:
  virtual ~WorldVoices() = default;
  virtual std::optional<PublicAddressVoice> OfPublicAddress(const Entity& receiver) { return std::nullopt; }
  // From the item transmitter, or from the static one's record.
  virtual std::optional<TransmitterVoiceState> OfTransmitter(const Entity& transmitter) {
    return std::nullopt;
  }
};

// The installed voices; never null.
WorldVoices& TheWorldVoices();
// Installs one (null: the stand-in again) and returns the previous.
WorldVoices* InstallWorldVoices(WorldVoices* voices);

using PublicAddressPredicate = std::function<bool(VoiceRecord& voice, int32_t channel, int32_t owner)>;
using TransmitterPredicate = std::function<bool(VoiceRecord& voice, int32_t channel)>;
// The process World's walks of World::ForEachPublicAddress and
// World::ForEachTransmitter; true without a World.
bool ForEachPublicAddress(const PublicAddressPredicate& predicate);
bool ForEachTransmitter(const TransmitterPredicate& predicate);
