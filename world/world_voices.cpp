// The voice walks over the public-address receivers and the receiving
// transmitters the World keeps for the local listener.

#include "world/world_voices.h"

#include <vector>

#include "entities/entity.h"
#include "world/world.h"

namespace world_voices {
namespace {

// Walks the World's public-address receivers and receiving transmitters, asks the installed
// WorldVoices for each device's voice, and passes usable ones to a predicate until it returns
// true. The pointer is shared by both walks and nothing here deletes it, so an installed object
// must stay alive until it is replaced.
WorldVoices* installedVoices = nullptr;

}  // namespace
}  // namespace world_voices

WorldVoices& TheWorldVoices() {
  static WorldVoices none;
  return world_voices::installedVoices != nullptr ? *world_voices::installedVoices : none;
}

WorldVoices* InstallWorldVoices(WorldVoices* voices) {
  WorldVoices* const previous = world_voices::installedVoices;
  world_voices::installedVoices = voices;
  return previous;
}

// True means the predicate ended the walk early; false means it accepted no voice, or there was
// none to offer.
bool World::ForEachPublicAddress(const PublicAddressPredicate& predicate) const {
  WorldVoices& voices = TheWorldVoices();
  // A copy: the predicate may switch receivers on or off.
  const std::vector<Ref<Entity>> receivers = pasReceivers_;
  for (const Ref<Entity>& receiver : receivers) {
    const std::optional<PublicAddressVoice> voice = voices.OfPublicAddress(*receiver);
    // Both checks must precede the call, since the predicate takes the voice by reference.
    if (!voice || voice->voice == nullptr) continue;
    if (predicate(*voice->voice, voice->channel, voice->owner)) return true;
  }
  return false;
}

bool World::ForEachTransmitter(const TransmitterPredicate& predicate) const {
  WorldVoices& voices = TheWorldVoices();
  const std::vector<Ref<Entity>> transmitters = receivingTransmitters_.Transmitters();
  for (const Ref<Entity>& transmitter : transmitters) {
    const std::optional<TransmitterVoiceState> voice = voices.OfTransmitter(*transmitter);
    if (!voice || voice->voice == nullptr) continue;
    // A transmitter that is on and near the camera but has receiveEnabled false is still passed
    // over.
    if (!voice->on || !voice->receiveEnabled || !voice->nearCamera) continue;
    if (predicate(*voice->voice, voice->channel)) return true;
  }
  return false;
}

bool ForEachPublicAddress(const PublicAddressPredicate& predicate) {
  const World* const world = GetWorld();
  // True here doesn't prove that the predicate ran.
  return world == nullptr || world->ForEachPublicAddress(predicate);
}

bool ForEachTransmitter(const TransmitterPredicate& predicate) {
  const World* const world = GetWorld();
  return world == nullptr || world->ForEachTransmitter(predicate);
}
