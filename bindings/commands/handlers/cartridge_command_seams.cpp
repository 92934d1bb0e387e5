/*
 * Connects the cartridge commands to the weapons layer and the network through two replaceable
 * objects, each held in its own slot. The network object turns a cartridge list into runs of equal
 * ammunition and passes them to the network manager as a request. The weapon object here is a
 * default that reports a missing step and answers that there are no muzzles.
 */
#include "bindings/commands/handlers/cartridge_command_seams.h"

#include <string>
#include <vector>

#include "app/app_links.h"
#include "entities/entity_ai.h"
#include "bindings/commands/values/seam_slot.h"
#include "game/inventory/cartridge_list.h"
#include "game/inventory/magazine.h"
#include "network/manager/client_requests.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "objects/object_type.h"
#include "world/world_network.h"

namespace cartridge_command_seams {
namespace {

// Each seam type gets its own static slot, built on first use. The accessor and the installer of a
// seam must therefore name the same type, or they would work on different slots.
template <typename Seam>
SeamSlot<Seam>& CartridgeSeamSlot() {
  static SeamSlot<Seam> slot;
  return slot;
}

// The request's form: runs of one ammunition, bottom first; a cartridge
// without ammunition is a run of its own with no name.
std::vector<Cartridges> RunsOf(const AutoArray<Cartridge>& cartridges) {
  std::vector<Cartridges> runs;
  for (const Cartridge& cartridge : cartridges) {
    const std::string name = cartridge.ammo != nullptr ? cartridge.ammo->GetClassName().CStr() : "";
    // Only the last run is compared, so the order of the list survives: A, A, B, A becomes A 2, B
    // 1, A 1. The test for an empty vector must stay first, because back() needs an element.
    if (runs.empty() || runs.back().ammoType != name) runs.push_back(Cartridges{name, 0});
    ++runs.back().count;
  }
  return runs;
}

}  // namespace
}  // namespace cartridge_command_seams

int32_t ScriptWeaponChambers::MuzzleCount(EntityAI&) {
  ReportMissingStep("Read and fill a weapon's chambers from a script");
  // The other members expect a muzzle in range, and a count of 0 leaves none to ask about.
  return 0;
}

void ScriptCartridgeNetwork::AskForSetMagazineAmmo(Magazine& magazine) {
  const std::vector<Cartridges> runs = cartridge_command_seams::RunsOf(magazine.Cartridges().items);
  // The lambda refers to locals of this function, so it has to run before the function returns.
  NetworkManagerForwarding::Of(GetNetworkManager()).Request(
      [&](ClientRequests& requests) { return requests.AskForSetMagazineAmmo(&magazine, runs); });
}

void ScriptCartridgeNetwork::AskForSetChamberAmmo(EntityAI& weapon, int32_t muzzle, const CartridgeList& chamber) {
  const std::vector<Cartridges> runs = cartridge_command_seams::RunsOf(chamber.items);
  NetworkManagerForwarding::Of(GetNetworkManager()).Request([&](ClientRequests& requests) {
    return requests.AskForSetChamberAmmo(&weapon, muzzle, false, runs);
  });
}

void ScriptCartridgeNetwork::MarkObjectDirty(NetworkObject& object) { TheWorldNetwork().MarkObjectDirty(object, 0); }

ScriptWeaponChambers& TheScriptWeaponChambers() {
  return cartridge_command_seams::CartridgeSeamSlot<ScriptWeaponChambers>().Get();
}
ScriptWeaponChambers* InstallScriptWeaponChambers(ScriptWeaponChambers* chambers) {
  return cartridge_command_seams::CartridgeSeamSlot<ScriptWeaponChambers>().Install(chambers);
}
ScriptCartridgeNetwork& TheScriptCartridgeNetwork() {
  return cartridge_command_seams::CartridgeSeamSlot<ScriptCartridgeNetwork>().Get();
}
ScriptCartridgeNetwork* InstallScriptCartridgeNetwork(ScriptCartridgeNetwork* network) {
  return cartridge_command_seams::CartridgeSeamSlot<ScriptCartridgeNetwork>().Install(network);
}
