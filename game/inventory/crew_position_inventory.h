#pragma once
// A person's seat in a crewed vehicle as an inventory place (kind 6):
// whether the person may take it or leave it, and the getting in and out.
// The vehicles install their answer; until then nobody is seated that way
// and the report log says so once.

class EntityAI;
struct InventoryLocation;

class CrewPositionInventory {
 public:
  virtual ~CrewPositionInventory() = default;
  // Row and column 0 name the driver; otherwise the crew position.
  virtual bool CanRemovePerson(const InventoryLocation& location);
  virtual bool GetIn(const InventoryLocation& location);
  virtual bool GetOut(const InventoryLocation& location);
};

// The installed seats, or the stand-in; never null.
CrewPositionInventory& CurrentCrewPositions();
// Installing null goes back to the stand-in.
void InstallCrewPositions(CrewPositionInventory* positions);
