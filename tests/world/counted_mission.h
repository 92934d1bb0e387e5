/*
 * Gives tests a mission that accepts every request without acting on it and raises the caller's
 * counter when it is destroyed, so a test can tell whether and how often its owner let it go.
 */
#pragma once
// A mission of id 7 with no content that counts its deletions.

#include "world/world_mission.h"

namespace vorn::test {

class CountedMission final : public IMission {
 public:
  explicit CountedMission(int& deleted) : deleted_(deleted) {}
  ~CountedMission() override { ++deleted_; }
  int32_t GetId() const override { return 7; }
  ArcadeIntel GetIntel() const override { return {}; }
  void CreateVehicles(AutoArray<VehicleInit>&, int32_t) override {}
  void PreloadAddons(RString) override {}
  void SetMode(int32_t) override {}
  void AddMarkers() override {}
  AutoArray<RString> GetAddons() const override { return {}; }
  bool Load(const char*, const char*) override { return true; }
  bool IsEmpty() const override { return false; }
  bool ReadAddons(const char*, const AutoArray<RString>&) override { return true; }

 private:
  // Held by reference, so the caller's counter must outlive the mission.
  int& deleted_;
};

}  // namespace vorn::test
