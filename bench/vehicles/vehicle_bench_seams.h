#pragma once
// The seams the vehicle benchmarks install: this process is the server, and
// every crew member has a living unit.

#include <cstdint>

#include "entities/person.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"

namespace vehicle_bench {

class ServerNetwork final : public ObjectNetwork {
 public:
  ServerNetwork() { InstallObjectNetwork(this); }
  ~ServerNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

class LivingUnits final : public CrewBrains {
 public:
  LivingUnits() : previous_(InstallCrewBrains(this)) {}
  ~LivingUnits() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  UnitLifeState LifeState(const Person&) override { return UnitLifeState::Alive; }
  int32_t UnitState(const Person&) override { return 0; }

 private:
  CrewBrains* previous_;
};

}  // namespace vehicle_bench
