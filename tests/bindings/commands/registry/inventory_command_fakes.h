// The stand-ins the inventory command tests share: a slot table of named
// slots, a machine that is not the server, and a move network that records
// what the moves told it.

#pragma once

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "entities/proxy_types.h"
#include "entities/inventory_location.h"
#include "game/inventory/inventory_moves.h"
#include "world/world_network.h"

namespace vorn::test {

// Slots numbered in the order named, found without regard to case.
class NamedInventorySlots final : public InventorySlotTable {
 public:
  NamedInventorySlots(std::initializer_list<const char*> names) : names_(names.begin(), names.end()) {}
  int32_t FindSlot(const char* name) const override {
    const std::string wanted = Lower(name != nullptr ? name : "");
    for (size_t id = 0; id < names_.size(); ++id) {
      if (Lower(names_[id]) == wanted) return static_cast<int32_t>(id);
    }
    return -1;
  }
  const char* SlotName(int32_t id) const override {
    return id >= 0 && static_cast<size_t>(id) < names_.size() ? names_[static_cast<size_t>(id)].c_str() : "";
  }

 private:
  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  std::vector<std::string> names_;
};

class NotTheServerNetwork final : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
};

// What the moves told the network, in order.
class RecordingMoveNetwork final : public IInventoryMoveNetwork {
 public:
  bool IsServer() override { return true; }
  void OnLocationChange(const InventoryLocation&, const InventoryLocation&, const InventoryLocation&,
                        const InventoryLocation&) override {
    ++changes;
  }
  void SendCommand(int32_t type, const InventoryLocation&, const InventoryLocation& destination,
                   const InventoryLocation&, const InventoryLocation&) override {
    commands.push_back(type);
    destinations.push_back(destination.type);
  }
  int changes = 0;
  std::vector<int32_t> commands;
  std::vector<int32_t> destinations;
};

}  // namespace vorn::test
