// The placement step: on every change of an entity's location one action,
// chosen by the kind of place it left and the kind it entered, keeps its
// hierarchy parent, its hierarchy hooks and the economy's records of it and
// of both parents in line with the move.

#include <array>
#include <atomic>

#include "entities/entity_ai.h"
#include "entities/inventory_economy_records.h"

namespace entity_placement {

std::atomic<InventoryEconomyRecords*> gRecords{nullptr};

void UpdateRecord(EntityAI* entity) {
  InventoryEconomyRecords* const records = gRecords.load(std::memory_order_acquire);
  if (records != nullptr && entity != nullptr) records->UpdateEconomyRecord(*entity);
}

// Rows: the kind left (0 none to 6 crew position); columns: the kind
// entered (1 ground to 6 crew position).
constexpr std::array<std::array<char, 6>, 7> kActions = {{
    {'L', 'A', 'C', 'A', 'A', 'A'},
    {'I', 'B', 'E', 'B', 'B', 'E'},
    {'G', 'C', 'C', 'F', 'A', 'C'},
    {'H', 'C', 'C', 'C', 'C', 'C'},
    {'J', 'D', 'C', 'A', 'A', 'C'},
    {'J', 'A', 'C', 'A', 'A', 'C'},
    {'K', 'C', 'C', 'C', 'C', 'C'},
}};

}  // namespace entity_placement

InventoryEconomyRecords* CurrentInventoryEconomyRecords() {
  return entity_placement::gRecords.load(std::memory_order_acquire);
}

void InstallInventoryEconomyRecords(InventoryEconomyRecords* records) {
  entity_placement::gRecords.store(records, std::memory_order_release);
}

char EntityAI::PlacementAction(int32_t from, int32_t to) {
  if (from < 0 || from > 6 || to < 1 || to > 6) return '\0';
  return entity_placement::kActions[static_cast<size_t>(from)][static_cast<size_t>(to - 1)];
}

void EntityAI::UpdateLocationState(int32_t newType, EntityAI* previousParent, EntityAI* newParent) {
  using entity_placement::UpdateRecord;
  const auto setParent = [this](EntityAI* parent) { SetHierarchyParent(parent); };
  const auto left = [&] { UpdateRecord(previousParent); };
  const auto entered = [&] { UpdateRecord(newParent); };
  const auto detach = [&](bool hook, bool update) {
    setParent(nullptr);
    if (hook) OnHierarchyDetached();
    if (update) OnPlacementNetworkUpdate();
  };
  switch (PlacementAction(placementType_, newType)) {
    case 'A':
      setParent(newParent);
      break;
    case 'B':
      OnHierarchyAttached(newParent);
      setParent(newParent);
      break;
    case 'C':
      setParent(newParent);
      entered();
      left();
      break;
    case 'D':
      setParent(newParent);
      entered();
      break;
    case 'E':
      OnHierarchyAttached(newParent);
      setParent(newParent);
      entered();
      left();
      break;
    case 'F':
      setParent(newParent);
      left();
      break;
    case 'G':
      left();
      detach(true, true);
      UpdateRecord(this);
      break;
    case 'H':
      entered();
      left();
      detach(true, true);
      UpdateRecord(this);
      break;
    case 'I':
      detach(false, false);
      UpdateRecord(this);
      break;
    case 'J':
      detach(true, true);
      UpdateRecord(this);
      break;
    case 'K':
      entered();
      left();
      detach(false, true);
      UpdateRecord(this);
      break;
    case 'L':
      detach(true, false);
      break;
    default:
      break;
  }
  placementType_ = newType;
}
