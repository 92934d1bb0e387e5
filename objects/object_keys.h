#pragma once
// The fixed vocabularies world objects are classified by: the sides, the
// destruction types, the model class and simulation strings, the keys of an
// object's saved damage and placement, and the markers of empty and removed
// slots in name-keyed tables. Every text is interned once through the
// program-wide string bank, so that each is compared with the interned
// property values of models by identity, never by text.

#include <cstdint>

#include "core/strings/enum_name_table.h"
#include "core/strings/interned_string.h"

// The side an object or unit belongs to.
enum class Side : int32_t {
  East = 0,
  West = 1,
  Guerrila = 2,
  Civilian = 3,
  Unknown = 4,
  Enemy = 5,
  Friendly = 6,
  Logic = 7,
  Empty = 8,
  AmbientLife = 9,
};

// How an object is destroyed.
enum class DestructType : uint8_t {
  NoDestruct = 0,
  Building = 1,
  Engine = 2,
  Tree = 3,
  Tent = 4,
  Man = 5,
  Default = 6,
  Wreck = 7,
};

struct ObjectKeys {
  ObjectKeys();

  // The names of the geometry level's properties objects read.
  InternedString propertyClass;
  InternedString propertySimulation;

  // The model's "class" property.
  InternedString classNo;
  InternedString classEngine;
  InternedString classWreck;
  InternedString classBuilding;
  InternedString classTree;
  InternedString classTent;

  // The model's "simulation" property.
  InternedString simulationHouse;
  InternedString simulationRoad;
  InternedString simulationForest;
  InternedString simulationBushSoft;
  InternedString simulationBushHard;
  InternedString simulationTreeSoft;
  InternedString simulationTreeHard;

  // The entity type bank's own set: the simulations that need no type.
  InternedString typeBushHard;
  InternedString typeBushSoft;
  InternedString typeTreeHard;
  InternedString typeTreeSoft;
  InternedString typeScope;

  // An object's saved damage state.
  InternedString saveOid;
  InternedString saveCanSmoke;
  InternedString saveIsDestroyed;
  InternedString saveDestroyed;
  InternedString saveDammage;
  InternedString saveDestroyPhase;

  // The geometry level's "placement" property and its values.
  InternedString placement;
  InternedString placementSlope;
  InternedString placementSlopeLandContact;
  InternedString placementSlopeX;
  InternedString placementSlopeZ;

  // The keys that mark an empty and a removed slot of a name-keyed table.
  InternedString nullMarker;
  InternedString zombieMarker;
};

// Made on first use and kept for the whole run.
const ObjectKeys& GetObjectKeys();

// The side table, in its own order ("WEST" before "EAST"), closed by the
// value -1 without a name.
const EnumName* GetSideNames();
// The destruction type table, 0 "NO_DESTRUCT" to 7 "WRECK", closed the same way.
const EnumName* GetDestructTypeNames();
