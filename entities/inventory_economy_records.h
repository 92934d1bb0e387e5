#pragma once
// What the economy keeps in step when an entity changes place: the record
// of the entity, of the parent it left and of the parent it entered. The
// economy installs its answer; without an economy nothing is kept.

class EntityAI;

class InventoryEconomyRecords {
 public:
  virtual ~InventoryEconomyRecords() = default;
  virtual void UpdateEconomyRecord(EntityAI& entity) = 0;
};

// The installed records, or null.
InventoryEconomyRecords* CurrentInventoryEconomyRecords();
// Installing null leaves the records alone again.
void InstallInventoryEconomyRecords(InventoryEconomyRecords* records);
