#pragma once
// The objects the world file writer takes from the Landscape's own grid:
// cell by cell, the static objects of the kinds the world file places, and
// the typed placements their models' vehicle classes ask for.

#include <string>
#include <vector>

#include "landscape/world_file/object_area.h"

class Landscape;
class Object;
class ParamEntry;

class LandscapeWorldObjects : public WorldObjectSource {
 public:
  explicit LandscapeWorldObjects(Landscape& landscape) : landscape_(landscape) {}

  // The cell's objects of kinds 1, 2 and 32 that have a model, the cell's
  // list taken in mode 0.
  std::vector<WorldObject> CellObjects(int x, int z) const override;
  // The records of the cell's map-object list.
  std::vector<uint8_t> CellMapObjects(int x, int z) const override;

 protected:
  // The simulation class the object is written under: its model's.
  virtual std::string SimulationClassOf(const Object& object) const;
  // Whether the object is of the road classes (roads and terrain decals).
  virtual bool IsRoadClass(const Object& object) const;

 private:
  Landscape& landscape_;
};

// One typed placement for each collected object whose model's class
// "Land_<model file name>" is a class of the vehicle classes (null: none)
// while its simulation class is neither empty nor a bush or a tree. A class
// without a simulation class, and a house, church, tower or vehicle
// without a class, are reported.
std::vector<TypedObjectPlacement> CollectTypedPlacements(const ObjectCells& cells, const ParamEntry* vehicleClasses);
