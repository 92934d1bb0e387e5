#include "objects/engine_switches.h"

#include <atomic>

#include "network/messages/network_object.h"

namespace engine_switches {
namespace {

MissingHookNotice gNotice{"The engine switches newchar and physDoors"};
EngineSwitches gStandIn;
std::atomic<EngineSwitches*> gInstalled{nullptr};

}  // namespace
}  // namespace engine_switches

bool EngineSwitches::UseNewChar() const {
  engine_switches::gNotice.Report();
  return false;
}

bool EngineSwitches::UsePhysDoors() const {
  engine_switches::gNotice.Report();
  return false;
}

EngineSwitches& CurrentEngineSwitches() {
  EngineSwitches* const installed = engine_switches::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : engine_switches::gStandIn;
}

void InstallEngineSwitches(EngineSwitches* switches) {
  // Release pairs with the acquire load, so a reader of the pointer also sees the switches fully
  // built.
  engine_switches::gInstalled.store(switches, std::memory_order_release);
}
