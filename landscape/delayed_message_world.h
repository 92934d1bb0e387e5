#pragma once
// What the server's relay of delayed messages weighs them by, over the
// running server's own knowledge: an explosion's effects by its
// ammunition's explosive share and range (the configuration's ammunition
// values), an action by where the acting person stands.

#include <optional>

#include "network/server/server_records.h"

class LandscapeDelayedMessageWorld final : public DelayedMessageWorld {
 public:
  // None for a name no ammunition has.
  std::optional<Ammo> FindAmmo(const char* name) const override;
  // The object's network position; none for an object that is gone.
  std::optional<Vector3> ObjectPosition(const NetworkTrackerRef& object) const override;
};
