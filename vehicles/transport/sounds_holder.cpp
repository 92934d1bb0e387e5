#include "vehicles/transport/sounds_holder.h"

#include <algorithm>

#include "vehicles/transport/transport.h"

AbstractSoundsHolder::AbstractSoundsHolder(int32_t entryCount) {
  if (!hasSubmix_) return;
  waves_.resize(static_cast<size_t>(entryCount));
  waves_.shrink_to_fit();
}

SoundsHolder::SoundsHolder(const AutoArray<SoundParsEx>& group, const Transport& vehicle)
    : AbstractSoundsHolder(group.Size()) {
  engineOnValue = vehicle.GetEngineOnValue();
  nextUpdateTime = 0;
  for (const SoundParsEx& entry : group) maxDistance = std::max(maxDistance, entry.pars.distance);
}
