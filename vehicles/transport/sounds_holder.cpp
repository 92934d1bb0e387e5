#include "vehicles/transport/sounds_holder.h"

#include <algorithm>

#include "vehicles/transport/transport.h"

namespace sounds_holder {
namespace {

constexpr int32_t kSubmixChannels = 2;
constexpr int32_t kSubmixSampleRate = 44100;

}  // namespace
}  // namespace sounds_holder

AbstractSoundsHolder::AbstractSoundsHolder(int32_t entryCount)
    : submix_(CurrentSoundScene().CreateSubmix(sounds_holder::kSubmixChannels, sounds_holder::kSubmixSampleRate)) {
  if (submix_ == nullptr) return;
  waves_.resize(static_cast<size_t>(entryCount));
  waves_.shrink_to_fit();
}

SoundsHolder::SoundsHolder(const AutoArray<SoundParsEx>& group, const Transport& vehicle)
    : AbstractSoundsHolder(group.Size()) {
  engineOnValue = vehicle.GetEngineOnValue();
  nextUpdateTime = 0;
  for (const SoundParsEx& entry : group) maxDistance = std::max(maxDistance, entry.pars.distance);
}
