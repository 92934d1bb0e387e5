#pragma once
// How sounds pass the crewed vehicles, as the World's sound queries ask
// it: a seated person is in its vehicle, which encloses it while it sits
// inside (hidden, or in a vehicle that hides nobody), and a vehicle
// muffles by its type's factors. A dedicated server has no camera, so
// there is no listener.

#include "world/environment_values.h"

class VehicleSoundEnclosures final : public SoundEnclosures {
 public:
  bool InVehicle(const Entity& entity) const override;
  const Entity* EnclosingTransport(const Entity& person) const override;
  void Muffle(const Entity& transport, const Entity& entity, int mode, float& obstruction,
              float& occlusion) const override;
};

// Installs the vehicles' answer (one for the program) and returns the
// previous one.
const SoundEnclosures* InstallVehicleSoundEnclosures();
