#pragma once
// The five operations every inventory move goes through, by the kind of
// place a location names: whether the parent takes the item there, whether
// the item may leave it, putting it there and taking it out. Ground,
// attachment, cargo, hands (a person's), proxy cargo and a vehicle's crew
// position. None of them tests the location's completeness: callers do.

struct InventoryLocation;

bool LocationCanAddEntity(const InventoryLocation& location);
bool LocationCanRemoveEntity(const InventoryLocation& location);
bool LocationAddEntity(const InventoryLocation& location);
bool LocationRemoveEntity(const InventoryLocation& location);
// Valid, and its parent is the item's hierarchy parent (or neither has one).
bool LocationIsAtHierarchyParent(const InventoryLocation& location);
