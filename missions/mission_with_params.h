#pragma once
// What the scripted mission and the mission template share: the addons the
// mission declares (from its parameters file), its random seed and its
// intel.

#include <cstdint>

#include "world/world_mission.h"

class MissionWithParams : public IMission {
 public:
  // The seed is the nearest integer to r x 16777216, plus 3, for a uniform
  // r in [0, 1); the intel holds the current world's defaults.
  MissionWithParams();
  explicit MissionWithParams(float uniform);

  int32_t GetId() const override { return randomSeed_; }
  ArcadeIntel GetIntel() const override { return intel_; }
  // Parses the mission parameters file and adds each text of its "addons"
  // array once (letter case aside), then checks them against the addons
  // present: false when some are missing. A file without addons is
  // accepted unchecked.
  bool ReadAddons(const char* path, const AutoArray<RString>& definitions) override;

  const AutoArray<RString>& DeclaredAddons() const { return addOns_; }

 protected:
  const ArcadeIntel& Intel() const { return intel_; }
  AutoArray<RString>& MutableAddons() { return addOns_; }

 private:
  AutoArray<RString> addOns_;
  int32_t randomSeed_ = 0;
  ArcadeIntel intel_;
};
